// The item lists the two recorder records travel in: each item is one
// character whose code is the item's length (1 to 127), then "name=value".
// Lengths count UTF-16 units; the whole text is at most 65535 of them.
#pragma once

#include "src/foundation/text/TCFString.h"

#include <string>

namespace RecorderItemList {

// The value of the first item named name (exactly, case and all); false when
// there is none. A truncated last item is not read.
bool FindItem(const TCFString& encoded, const char* name, TCFString& value);
// The value of the first item named name read as a whole C integer; the
// default when the item is absent, empty or not entirely a number.
long ExtractInt(const TCFString& encoded, const char* name, long defaultValue);

// Builds a list item by item.
class Writer {
public:
    // Throws -50 for an item of 128 units or more, or a list past 65535.
    void Append(const char* name, long value);
    void Append(const char* name, unsigned long value);
    TCFString Text() const;

private:
    void AppendItem(const TCFString& item);
    std::u16string fUnits;
};

} // namespace RecorderItemList

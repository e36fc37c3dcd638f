// Text as the network recording service carries it: UTF-8 bytes on the wire,
// TCFString in the item lists, and numbers in C integer syntax.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

#include <string>

class USizzlevoireText {
public:
    static std::string ToUTF8(const TCFString& text);
    // Bytes that are no UTF-8 become U+FFFD, so a peer's bytes always make a
    // text.
    static TCFString FromUTF8(const std::string& bytes);
    static bool IsValidUTF8(const std::string& bytes);
    // A number in C integer syntax (an optional sign and base prefix);
    // whole is set when every byte was part of it. Too long a text is no
    // number.
    static SInt64 ToLong(const std::string& text, bool* whole);
};

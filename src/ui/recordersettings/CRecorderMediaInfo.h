// What a recorder's medium looked like at the last check, as the settings
// sheet compares it and as a serving machine reports it to a sender.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

struct tMediaInfo;

class CRecorderMediaInfo {
public:
    // No medium known: unit status 1, medium type 255.
    CRecorderMediaInfo() = default;
    // Decodes an item list; missing or unreadable items keep the defaults.
    explicit CRecorderMediaInfo(const TCFString& encoded);
    // The recorder's own answer.
    explicit CRecorderMediaInfo(const tMediaInfo& info);

    // The six items in their fixed order, the medium type unsigned.
    TCFString Serialize() const;

    bool operator==(const CRecorderMediaInfo& other) const;
    bool operator!=(const CRecorderMediaInfo& other) const { return !(*this == other); }

    SInt32 TestUnitReadyResult = 1;
    UInt8 MediaType = 255;
    Boolean IsBlank = false;
    Boolean IsWritable = false;
    Boolean IsErasable = false;
    SInt32 FreeSectors = 0;
};

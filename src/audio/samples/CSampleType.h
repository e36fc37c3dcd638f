// The sample type of interleaved sound: a code from 1 to 7 naming one of the
// layouts of TSampleTraits.h; 0 means no type. Multi-byte types other than
// Packed24 are in the host's byte order.
#pragma once

#include "base/MacTypes.h"

class CSampleType {
public:
    enum : SInt32 { kChar = 1, kShort = 2, kPacked24 = 3, kWide24 = 4, kLong = 5, kFloat = 6, kDouble = 7 };

    // Bytes per sample by code; entry 0 is no type.
    static const SInt32 sSizes[8];

    constexpr CSampleType(SInt32 code = 0) : fCode(code) {}

    SInt32 GetCode() const { return fCode; }
    bool IsValid() const { return fCode >= kChar && fCode <= kDouble; }
    // 0 for a code outside 1 to 7.
    SInt32 GetSize() const { return IsValid() ? sSizes[fCode] : 0; }

    bool operator==(const CSampleType& other) const { return fCode == other.fCode; }

private:
    SInt32 fCode;
};

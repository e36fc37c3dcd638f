// How a disc wants its image file stored: compression 1 none, 3 UDIF zlib
// chunks, any other value UDIF ADC chunks; encryption 1 none, any other
// value encrypted under a pass phrase.
#pragma once

#include "base/MacTypes.h"

struct DiskImageOptions {
    static constexpr SInt32 kNone = 1;
    static constexpr SInt32 kZlib = 3;

    SInt32 compression = kNone;
    SInt32 encryption = kNone;

    bool IsCompressed() const { return compression != kNone; }
    bool IsEncrypted() const { return encryption != kNone; }
};

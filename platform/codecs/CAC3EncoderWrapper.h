// The AC-3 encoder library ("AC3Enc.bundle" beside the program), bound by
// its entry points.
#pragma once

#include "codecs/AC3Entries.h"

class CAC3EncoderWrapper {
public:
    // The library is there, binds, and can encode.
    static bool IsAvailable();
    // Binds the library; the caller answers -4960 when it is not bound.
    CAC3EncoderWrapper();
    bool IsBound() const { return fBound; }

    MAC3_InitProc Init = nullptr;
    MAC3_EncodeProc Encode = nullptr;

private:
    bool fBound = false;
};

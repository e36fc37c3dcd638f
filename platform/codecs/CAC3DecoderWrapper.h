// The AC-3 decoder library ("AC3Dec.bundle" beside the program), bound by
// its entry points.
#pragma once

#include "codecs/AC3Entries.h"

class CAC3DecoderWrapper {
public:
    // The library is there, binds, and can decode.
    static bool IsAvailable();
    // Binds the library; the caller answers -4960 when it is not bound.
    CAC3DecoderWrapper();
    bool IsBound() const { return fBound; }

    MAC3_InitProc Init = nullptr;
    MAC3_FrameInfoProc FrameInfo = nullptr;
    MAC3_DecodeProc Decode = nullptr;

private:
    bool fBound = false;
};

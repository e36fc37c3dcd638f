// The parameter block of the MPEG encoder library: the numbers of a run are
// 32-bit big-endian words at fixed offsets of a 280-byte block; the owner,
// the memory hooks and the mode's two callbacks are pointers, which do not fit
// a 32-bit word on this platform and so sit in fields of their own beside the
// words.
#pragma once

#include "base/MacTypes.h"

struct VemoParams;

using VemoAllocProc = void* (*)(void* context, long size, long flags);
using VemoFreeProc = void (*)(void* context, void* block);
// Mode 0: the picture of a frame (counted from 1) as three plane pointers,
// which the library fills with planes of its own and the callback may point
// elsewhere; answers 0 or an error.
using VemoVideoReadProc = long (*)(VemoParams* block, long frame, void** y, void** cb, void** cr);
// Mode 0: encoded bytes; answers the length, or -1 to stop.
using VemoVideoWriteProc = long (*)(VemoParams* block, const void* data, long length);
// Mode 1: up to count 16-bit big-endian samples (all channels interleaved);
// answers the samples delivered, 0 at the end.
using VemoAudioReadProc = long (*)(VemoParams* block, void* buffer, long count);
// Mode 1: encoded bytes; answers 0 or an error.
using VemoAudioWriteProc = long (*)(VemoParams* block, const void* data, long length);
// Modes 2 and 3: up to maximum bytes of the stream; answers the count, 0 at
// the end.
using VemoDecodeReadProc = long (*)(VemoParams* block, void* buffer, long maximum);
// Mode 2: one decoded picture: its width and height, its display order
// number, its picture structure (1 top field, 2 bottom field, 3 frame), the
// repeat-first-field flag, the progressive-frame flag, the top-field-first
// flag, then packed 8-bit planes (luma width × height, each chroma a quarter).
using VemoVideoDecodeWriteProc = long (*)(VemoParams* block, long width, long height, long number, long structure,
                                          long repeatFirstField, long progressive, long topFieldFirst, const UInt8* y,
                                          const UInt8* cb, const UInt8* cr);
// Mode 3: decoded sound: its sample rate and channel count, then 16-bit
// big-endian interleaved samples; answers the byte count taken.
using VemoAudioDecodeWriteProc = long (*)(VemoParams* block, long rate, long channels, const void* data,
                                          long length);

struct VemoParams {
    static constexpr int kSize = 280;

    enum Mode : SInt32 { kVideoEncoding = 0, kAudioEncoding = 1, kVideoDecoding = 2, kAudioDecoding = 3 };

    enum Offset : int {
        kMode = 0,
        kVectorUnit = 8,
        kPrivate = 12,
        // Video encoding.
        kIsMPEG2 = 32,
        kFrameCount = 36,
        kWidth = 40,
        kHeight = 44,
        kFrameRate = 48,
        kAspectCode = 52,
        kFrameRateCode = 56,
        kVBVBufferSize = 60,
        kGOPLength = 64,
        kAnchorDistance = 68,
        kBitRate = 72,
        kQuality = 76,
        kFieldOrder = 80,
        kMaxBitRate = 84,
        kMinBitRate = 88,
        kOption1 = 92,
        kOption3 = 96,
        kOption2 = 100,
        kStillFactor = 104,
        kOption5 = 108,
        // Audio encoding.
        kLayer = 32,
        kSampleRate = 36,
        kChannels = 40,
        kAudioBitRate = 44,
        kAudioReserved = 48,
        kAudioOption = 52,
    };

    UInt8 words[kSize];
    void* owner;
    VemoAllocProc alloc;
    VemoFreeProc free;
    void* read;
    void* write;
    // The library's own state for the run.
    void* state;

    void Clear();
    void SetWord(int offset, SInt32 value);
    SInt32 GetWord(int offset) const;
};

inline void VemoParams::Clear() {
    *this = VemoParams{};
}

inline void VemoParams::SetWord(int offset, SInt32 value) {
    UInt32 v = UInt32(value);
    words[offset] = UInt8(v >> 24);
    words[offset + 1] = UInt8(v >> 16);
    words[offset + 2] = UInt8(v >> 8);
    words[offset + 3] = UInt8(v);
}

inline SInt32 VemoParams::GetWord(int offset) const {
    return SInt32(UInt32(words[offset]) << 24 | UInt32(words[offset + 1]) << 16 | UInt32(words[offset + 2]) << 8 |
                  UInt32(words[offset + 3]));
}

// The library's three entry points, exported by name.
extern "C" {
using VemoEntryProc = long (*)(VemoParams* block);
}

// The MPEG video encoder stage over the encoder library. Moving pictures are
// handed to the library in place, in the source's buffers, of which the four
// most recent are held; a still picture is encoded again with a coarser
// factor until it fits its buffer.
#pragma once

#include "codecs/VemoParams.h"
#include "src/media/conversion/CMPEGVideoMediaEncoder.h"

#include <vector>

class CMPEGVideoMediaEncoderVemo : public CMPEGVideoMediaEncoder {
public:
    static constexpr long kStillBufferSize = 300000;
    static constexpr int kHeldBuffers = 4;
    static constexpr SInt32 kLargestStillFactor = 32;

    explicit CMPEGVideoMediaEncoderVemo(const TMediaSettingsVideo& settings);
    ~CMPEGVideoMediaEncoderVemo() override;

    OSStatus Initialize() override;
    OSStatus InitializeFrameStores() override;
    OSStatus EncodeSelf() override;
    void Finalize() override;

    long DoVideoRead(long frame, void** y, void** cb, void** cr);
    long DoVideoWrite(const void* data, long length);

    SInt64 GetBytesWritten() const { return fBytesWritten; }

private:
    void FillBlock();
    long RunLibrary();
    void ReturnHeldBuffers();

    std::vector<UInt8> fWork;
    std::vector<UInt8> fStill;
    VemoParams fBlock{};
    bool fStillMode = false;
    long fStillLimit = 0;
    long fStillBytes = 0;
    long fLastFrame = -1;
    SInt64 fBytesWritten = 0;
    CMediaEncoderBuffer* fHeld[kHeldBuffers] = {};
    int fHeldCount = 0;
};

// MPEG video decoded by the encoder library, its pictures repeated or dropped
// to the target's frame rate (honouring 3:2 pulldown), a wide-screen picture
// letterboxed, each scaled to the target size as planar 4:2:0. The leading
// pictures of an open group of pictures become copies of its I picture.
#pragma once

#include "codecs/VemoParams.h"
#include "src/media/pipeline/CMediaEncoder.h"
#include "src/media/pipeline/MediaEncoderBufferType.h"

class CMPEGVideoMediaDecoder : public CMediaEncoder {
public:
    CMPEGVideoMediaDecoder(long width, long height, long inputDuration, long outputDuration,
                           MediaEncoderBufferType type, SInt32* frameCounter);

    void SetIsWideScreen(bool wide) { fWideScreen = wide; }
    long GetWidth() const { return fWidth; }
    long GetHeight() const { return fHeight; }
    OSStatus EncodeSelf() override;

    long DecoderRead(void* buffer, long count);
    long DecoderPreWrite(long sourceWidth, long sourceHeight, long structure, long repeatFirstField,
                         long topFieldFirst, const UInt8* y, const UInt8* cb, const UInt8* cr);
    long DecoderWrite(long sourceWidth, long sourceHeight, long structure, long repeatFirstField, long topFieldFirst,
                      const UInt8* y, const UInt8* cb, const UInt8* cr);
    void SimpleScaler(const UInt8* y, const UInt8* cb, const UInt8* cr, void* destination, long sourceWidth,
                      long sourceHeight, long activeHeight);

private:
    void ScanFirstRead(const UInt8* data, long count);
    void AdvanceInputClock(long structure, long repeatFirstField, long topFieldFirst);

    MediaEncoderBufferType fType;
    long fInputDuration, fOutputDuration;
    long fWidth, fHeight;
    SInt32* fFrameCounter;
    SInt64 fInputClock = 0, fOutputClock = 0;
    long fPicturesWritten = 0;
    long fSkip = 0;
    bool fFirstRead = true;
    bool fWideScreen = false;
    VemoParams fBlock{};
};

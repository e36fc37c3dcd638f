// The base of the stages that encode pictures: the number of frames to take
// and how many were read. Frame stores are not used by this system's
// encoders.
#pragma once

#include "src/media/pipeline/CMediaEncoder.h"

class CMediaEncoderBuffer;

class CVideoMediaEncoder : public CMediaEncoder {
public:
    virtual void SetNumberOfFrames(SInt32 count) { fNumberOfFrames = count; }
    SInt32 GetNumberOfFrames() const { return fNumberOfFrames; }
    virtual OSStatus InitializeFrameStores() { return 0; }
    virtual SInt32 GetFrameSize() const = 0;
    virtual void RefillFrameStores() {}
    // The next picture, GetFrameSize bytes, read from the source into data;
    // false at the end of the data.
    virtual bool ReadFrame(void* data);
    // The next full source buffer (the caller gives it back), or null at the
    // end of the data.
    virtual CMediaEncoderBuffer* GetNextFrameBuffer();

protected:
    SInt32 fNumberOfFrames = 0;
    SInt32 fFramesRead = 0;
};

// One access unit of an elementary stream as the multiplexer sends it: its
// bytes, decoding and presentation times and the marks that steer packets.
#pragma once

#include "src/media/streams/MPEGTypes.h"

#include <vector>

class CMuxerDataStream;

// A derived Fill loads the buffer and sets size, times and marks; GetData then hands the bytes out
// in pieces, moving fBytesRead towards fFrameSize. The object is reused for one frame after
// another, so the buffer is allocated once.
class CMuxerFrame {
public:
    explicit CMuxerFrame(long capacity);
    virtual ~CMuxerFrame() = default;

    // Leaves the buffer and its size alone, as well as what derived classes carry from frame to
    // frame, such as a fraction of a tick.
    virtual void Reset();
    // Cuts the next frame from the stream; -39 at the end of the data.
    virtual long Fill(CMuxerDataStream* stream, SInt64 nextDTS, SInt64 nextPTS, long previousDuration);
    virtual bool IsVirgin() const { return fVirgin; }
    virtual bool IsKeyFrame() const { return fKeyFrame; }
    virtual long GetIPBFrameType() const { return fPictureType; }
    virtual bool HasSceneChange() const { return fSceneChange; }
    virtual bool HasSequenceEnd() const { return fSequenceEnd; }
    virtual void SetFrameNeedsNewSector(bool needs) { fNeedsNewSector = needs; }
    virtual bool NeedsNewSector() const { return fNeedsNewSector; }
    virtual bool NeedsDTS() const { return fNeedsDTS; }
    virtual bool NeedsPTS() const { return fNeedsPTS; }
    virtual SInt64 GetDTS() const { return fDTS; }
    virtual SInt64 GetPTS() const { return fPTS; }
    virtual long GetDuration() const { return fDuration; }
    virtual long GetBaseDuration() const { return fDuration; }
    virtual long GetFrameSize() const { return fFrameSize; }
    virtual long GetTemporalReference() const { return fTemporalReference; }
    virtual long GetFrameStartOffset() const { return fFrameStartOffset; }
    // Also true for an empty frame, such as one that was just reset.
    virtual bool IsFinished() const { return fBytesRead >= fFrameSize; }
    virtual long GetBytesRead() const { return fBytesRead; }
    virtual long GetBytesLeft() const { return fFrameSize - fBytesRead; }
    virtual long GetData(void* destination, long n);
    virtual void AdjustTimeStamps(SInt64 delta) {
        fDTS += delta;
        fPTS += delta;
    }
    // The same frame goes out again.
    virtual void Repeat() {
        // Rewinding is enough, because GetData copies and leaves the buffer as it was; times and
        // marks stay too.
        fVirgin = true;
        fBytesRead = 0;
    }

protected:
    long Capacity() const { return static_cast<long>(fData.size()); }
    unsigned char* Data() { return fData.data(); }

    SInt64 fDTS = 0;
    SInt64 fPTS = 0;
    long fDuration = 0;
    bool fNeedsDTS = false;
    bool fNeedsPTS = false;
    bool fNeedsNewSector = false;
    long fFrameSize = 0;
    long fBytesRead = 0;
    long fPictureType = 0;
    bool fKeyFrame = false;
    // True until the first GetData call, even if that call copies nothing.
    bool fVirgin = true;
    bool fSceneChange = false;
    bool fSequenceEnd = false;
    // Offset of the picture's start code within a video frame; above 0 when headers precede it.
    long fFrameStartOffset = 0;
    long fTemporalReference = 0;

private:
    std::vector<unsigned char> fData;
};

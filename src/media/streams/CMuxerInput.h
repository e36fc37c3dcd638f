// One elementary stream as the multiplexer sees it: frames with their times,
// handed out in pieces, and a model of the decoder's input buffer (the STD
// buffer) that tells when the stream needs data and when data is late.
#pragma once

#include "src/media/streams/CMuxerFrame.h"
#include "src/media/streams/MPEGTypes.h"

#include <deque>
#include <memory>

class CMuxerDataStream;

// Subclasses supply the stream's kind and, through CreateFrameSelf, the frame that parses it.
// Prepare must run before data is requested: without a frame, GetNextData sets count to 0 and
// IsFinished is true.
class CMuxerInput {
public:
    // stdBufferSize counts units of 128 bytes, or of 1024 when stdBufferScale is not 0: scale 1
    // with size 58 gives 59392 bytes.
    CMuxerInput(CMuxerDataStream* stream, long streamID, long stdBufferScale, long stdBufferSize, long sectorSize,
                long paddingSize);
    virtual ~CMuxerInput();

    virtual long GetInputType() const { return 0; }
    virtual long GetSectorSize() const { return fSectorSize; }
    virtual long GetPaddingSize() const { return fPaddingSize; }
    virtual long GetMaxPacketDataLength() const { return fSectorSize; }
    virtual bool IsAudio() const = 0;
    virtual bool IsVideo() const { return !IsAudio(); }
    virtual long GetStreamID() const { return fStreamID; }
    virtual long GetSTDBufferScale() const { return fSTDBufferScale; }
    virtual long GetSTDBufferSize() const { return fSTDBufferSize; }
    // Takes effect on the expected times when Prepare runs; AdjustTimeStamps also moves those
    // times and the frame in hand.
    virtual void AddSCRDelay(SInt64 delta) { fSCRDelay += delta; }
    virtual long Prepare();
    virtual void CleanupStdBuffer(SInt64 now);
    virtual void AddToStdBuffer(long bytes, SInt64 dts);
    virtual long GetBytesAvailableInStdBuffer() const { return fSTDAvailable; }
    virtual bool GetStdBufferNeedsData();
    // True from Prepare until GetNextData first runs with a frame, even if it hands out no bytes.
    virtual bool GetNeedsStdBuffer() const { return fNeedsStdBuffer; }

    virtual bool FrameIsVirgin();
    virtual bool FrameIsKeyFrame();
    virtual long GetIPBFrameType();
    virtual long GetTemporalReference();
    virtual bool FrameHasSceneChange();
    virtual bool FrameHasSequenceEnd();
    virtual bool FrameNeedsNewSector();
    virtual bool FrameNeedsDTS();
    virtual bool FrameNeedsPTS();
    virtual long GetDistanceToFrameStartOffset();
    virtual long GetFrameSize();
    virtual long GetFrameCount() const { return fFrameCount; }
    virtual SInt64 GetNextDataDTS();
    virtual SInt64 GetNextDataPTS();
    virtual long GetNextData(void* buffer, long& count);
    virtual SInt64 GetCurrentDTS();
    virtual SInt64 GetCurrentPTS();
    virtual long GetCurrentDuration();
    virtual SInt64 GetEndDTS() { return fMaxDTS + GetCurrentDuration(); }
    virtual SInt64 GetEndPTS() { return fMaxPTS + GetCurrentDuration(); }
    virtual bool IsFinished();
    virtual void AdjustTimeStamps(SInt64 delta);
    virtual long CheckNextFrame(bool first);

protected:
    // Returns a newly allocated frame, which fFrame then owns and deletes.
    virtual CMuxerFrame* CreateFrameSelf();
    CMuxerFrame* Frame() { return fFrame.get(); }
    SInt64 SCRDelay() const { return fSCRDelay; }
    // The modelled buffer is smaller than the declared one for LPCM.
    void SetModelledBufferBytes(long bytes) { fSTDBufferBytes = fSTDAvailable = bytes; }
    long ModelledBufferBytes() const { return fSTDBufferBytes; }

private:
    struct STDEntry {
        SInt64 dts;
        long bytes;
    };

    // Not deleted by this class; it must stay alive as long as frames are requested, since they
    // are read on demand.
    CMuxerDataStream* fDataStream;
    SInt64 fSCRDelay = 0;
    long fSectorSize, fPaddingSize;
    long fStreamID, fSTDBufferScale, fSTDBufferSize;
    // Declared before fSTDAvailable, whose initial value is taken from it.
    long fSTDBufferBytes;
    // Highest times so far, kept because PTS can step back in decoding order, for example from
    // 9009 to 3003 at a B-picture.
    SInt64 fMaxDTS = 0, fMaxPTS = 0;
    std::deque<STDEntry> fSTDEntries;
    // Modelled size minus the bytes of the queued entries; AddToStdBuffer does not check the room,
    // so it can fall below 0.
    long fSTDAvailable;
    bool fNeedsStdBuffer = true;
    std::unique_ptr<CMuxerFrame> fFrame;
    SInt64 fNextDTS = 0, fNextPTS = 0;
    long fLastDuration = 0;
    long fFrameCount = 0;
    // The first nonzero result of Fill; it stays and stops further reading.
    long fLastResult = 0;
};

// An MPEG-1/2 video access unit: one picture with the sequence, GOP and
// extension headers in front of it. Decoding times follow from the GOP's
// pictures, presentation times from the temporal references.
#pragma once

#include "src/media/streams/CMuxerFrame.h"

#include <array>

class CMuxerFrameMPEG1Video : public CMuxerFrame {
public:
    CMuxerFrameMPEG1Video(long capacity, bool ignoreUserTimeStamps, bool sequenceHeaderStartsSector);

    long Fill(CMuxerDataStream* stream, SInt64 nextDTS, SInt64 nextPTS, long previousDuration) override;
    long GetBaseDuration() const override { return fBaseDuration; }

    virtual SInt64 GetGOPStartTime() const { return fGOPStartTime; }
    virtual long GetGOPDuration() const { return fGOPDuration; }
    virtual void AddSCRDelay(SInt64 delta) {
        fSCRDelay += delta;
        AdjustTimeStamps(delta);
    }
    virtual void ResetStatistics();

private:
    struct Scan;
    // Reads more of the stream behind what is held; false when nothing came.
    bool ReadMore(CMuxerDataStream* stream, long& held, long& result);
    // Handles the start code at offset p; false when the frame ends before it.
    bool HandleStartCode(Scan& scan, long p, long held);
    void CheckGOP();
    void UpdateDurationFromExtension(long structure, bool topFieldFirst, bool repeatFirstField);

    bool fSyncing = true;
    bool fSequenceHeaderStartsSector;
    bool fIgnoreUserTimeStamps;
    std::array<long, 129> fPictureCounts{};
    long fGOPPictureCount = 0;
    long fFrameCount = 0;
    SInt64 fGOPStartTime = 0;
    long fGOPDuration = 0;
    long fBaseDuration = 3003;
    SInt64 fSCRDelay = 0;
};

// The recording of what a playing camcorder sends: it becomes the reader's
// receiver, starts the tape, appends every frame to one file, cuts the
// recording into scenes where the camera's clocks jump, notes where the sound
// format changes, and decides when the import is over.
#pragma once

#include "src/assets/dv/FWDV_DVStore.h"
#include "src/assets/dv/FWDV_FileStore.h"
#include "src/assets/dv/FWDV_Reader.h"
#include "src/assets/dv/FWDV_SceneDetector.h"
#include "src/assets/dv/FWDV_StoreArray.h"
#include "src/assets/dv/SVideoSegment.h"
#include "src/foundation/threads/LXErrorMutex.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <mutex>
#include <vector>

class FWDV_SequenceImporter : public FWDV_Reader::Receiver {
public:
    // The normal end of an import, set like an error: the first one wins.
    static constexpr SInt32 kEndCode = SInt32(0xBEABABE2);
    static constexpr int kMostScenes = 200;

    // A null file records into a temporary file; a frame limit of -1 is none.
    FWDV_SequenceImporter(FWDV_Reader& reader, bool splitScenes, const TFSSpec* file, int frameLimit);
    ~FWDV_SequenceImporter() override;

    bool ReceiveData(const unsigned char* data, int length) override;
    void IdleLoop();
    void Stop();

    TRackPtr<FWDV_StoreArray> GetOutput();
    // After a failure, the scenes recorded until then still make the output.
    void KeepAfterFailure() { fKeepAfterFailure = true; }
    void MarkSuccess();
    void GetSegments(std::vector<SVideoSegment>& segments) const;
    TRackPtr<FWDV_FileStore> GetBackingFile() const { return fBacking; }
    bool SeemsToBeEndOfTape();
    SInt32 GetError() { return fError.GetError(); }
    long GetFrameCount() const { return fFrames; }

private:
    void CloseCurrentScene();
    void MarkAudioSplit();
    bool Quiet(SInt64 nanos);
    bool Ended() { return fError.GetError() != 0; }

    LXErrorMutex fError;
    // What the error mutex's own lock guards in the design: the receiver's
    // work against the import's checks.
    std::recursive_mutex fLock;
    FWDV_Reader& fReader;
    FWDV_SceneDetector fDetector;
    TRackPtr<FWDV_FileStore> fBacking;
    TRackPtr<FWDV_StoreArray> fOutput;
    TRackPtr<FWDV_DVStore> fScene;
    LXTimeStamp fLastFrame;
    LXTimeStamp fNextPoll;
    FWDV_Reader::Receiver* fPreviousReceiver;
    long fFrames = 0;
    int fFrameLimit;
    bool fSplitScenes;
    bool fKeepAfterFailure = false;
    std::vector<SVideoSegment> fSplits;
};

// The import of a whole camcorder tape in one call on the main thread, the
// event loop running meanwhile: the camera check, an optional rewind, the
// recording through a sequence importer until the tape ends or the user
// stops, and the scenes and sound segments as the result.
#pragma once

#include "src/assets/dv/FWDV_Reader.h"
#include "src/assets/dv/FWDV_StoreArray.h"
#include "src/assets/dv/SVideoSegment.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <memory>
#include <vector>

class CProgressIndicator;
class FWDV_SequenceImporter;
class FWDV_FileStore;
class TFSSpec;

using FWDV_StopTest = bool (*)(void*);
// The stop test that makes the progress indicator's cancel the stop request.
inline const FWDV_StopTest kFWDV_StopByCancel = reinterpret_cast<FWDV_StopTest>(-1);

class FWDV_AutomaticImport {
public:
    enum State : int { kChecking = 1, kRewinding = 2, kImporting = 3, kFinishing = 4, kAtEnd = 5 };

    FWDV_AutomaticImport(CProgressIndicator* indicator, const TFSSpec* file, bool rewind, FWDV_StopTest shouldStop,
                         void* argument, FWDV_Reader::Receiver* receiver, int frameLimit, bool pal);
    ~FWDV_AutomaticImport();

    // 0, 1 for a silent stop, or the failure's code. `endedEarly` becomes
    // the code of a failure after which the frames so far were kept (the
    // camcorder went away), else 0.
    int DoIt(TRackPtr<FWDV_StoreArray>& scenes, std::vector<SVideoSegment>& segments, int* endedEarly);
    void PollTermination(int sleepMilliseconds);
    bool ShouldStop();

private:
    void EnterState(State state);
    void Rewind();
    void Record(TRackPtr<FWDV_StoreArray>& scenes, std::vector<SVideoSegment>& segments, bool& userStopped,
                int& endedEarly);
    void Fail(int code);
    double Fraction();

    FWDV_Reader::Receiver* fReceiver;
    FWDV_Reader fReader;
    std::unique_ptr<FWDV_SequenceImporter> fImporter;
    TRackPtr<FWDV_FileStore> fBacking;
    State fState = kChecking;
    int fShownState = 0;
    LXTimeStamp fStateBegan;
    CProgressIndicator* fIndicator;
    const TFSSpec* fFile;
    bool fRewind;
    FWDV_StopTest fShouldStop;
    void* fArgument;
    bool fStopRequested = false;
    int fFrameLimit;
    double fExpected;
    double fRewindShare = 0;
    bool fPAL;
};

int FWDV_DoAutomaticImport(CProgressIndicator* indicator, TRackPtr<FWDV_StoreArray>& scenes,
                           std::vector<SVideoSegment>& segments, const TFSSpec* file, bool rewind,
                           FWDV_StopTest shouldStop, void* argument, FWDV_Reader::Receiver* receiver, int frameLimit,
                           bool pal, int* endedEarly = nullptr);

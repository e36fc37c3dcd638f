// The camera check before a camcorder is driven: it opens the reader and asks
// the tape to stop. While no camera answers, or the camera refuses tape
// commands (it is in camera mode), a window says why and waits, looking
// again every half second, until the camera is ready, an error comes up or
// the user cancels. Where nobody can answer, the wait gives up after a while
// as if the user had cancelled.
#pragma once

#include "src/foundation/threads/LXErrorMutex.h"
#include "src/foundation/threads/LXTimeStamp.h"
#include "src/hiview/nib/CNibDialogDirector.h"

class FWDV_Reader;

class FWDV_CameraDLOG : public CNibDialogDirector {
public:
    enum State : int { kUnknown = 0, kError = 1, kNoCamera = 2, kRefusesTape = 3, kReady = 4 };

    FWDV_CameraDLOG(FWDV_Reader& reader, LXErrorMutex& error) : fReader(reader), fError(error) {}

    // True when the camera is ready; a failure is left in the error mutex.
    static bool Check(FWDV_Reader& reader, LXErrorMutex& error);
    void ComputeState();
    bool DoIt();
    State GetState() const { return fState; }

    void Dawdle(long* maxSleep) override;

    // How long the check waits for a camera where nobody can answer.
    static void SetPatience(SInt64 milliseconds);

private:
    bool Waiting() const { return fState == kNoCamera || fState == kRefusesTape; }
    bool NobodyAnswers() const;
    void RunWindow();
    void WaitWithoutWindow();
    void ShowState();
    void LookAgain();

    State fState = kUnknown;
    State fShownState = kUnknown;
    FWDV_Reader& fReader;
    LXErrorMutex& fError;
    LXTimeStamp fNextCheck;
    LXTimeStamp fGiveUp;
};

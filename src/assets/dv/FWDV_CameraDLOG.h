// The camera check before a camcorder is driven: it opens the reader and asks
// the tape to stop. While no camera answers, or the camera refuses tape
// commands (it is in camera mode), it waits for the camera, telling the user,
// and gives up after a while as if the user had cancelled.
#pragma once

#include "src/foundation/threads/LXErrorMutex.h"
#include "src/foundation/threads/LXTimeStamp.h"

class FWDV_Reader;

class FWDV_CameraDLOG {
public:
    enum State : int { kUnknown = 0, kError = 1, kNoCamera = 2, kRefusesTape = 3, kReady = 4 };

    FWDV_CameraDLOG(FWDV_Reader& reader, LXErrorMutex& error) : fReader(reader), fError(error) {}

    // True when the camera is ready; a failure is left in the error mutex.
    static bool Check(FWDV_Reader& reader, LXErrorMutex& error);
    void ComputeState();
    bool DoIt();
    State GetState() const { return fState; }

    // How long the check waits for a camera before it gives up.
    static void SetPatience(SInt64 milliseconds);

private:
    void Dawdle();

    State fState = kUnknown;
    FWDV_Reader& fReader;
    LXErrorMutex& fError;
    LXTimeStamp fNextCheck;
};

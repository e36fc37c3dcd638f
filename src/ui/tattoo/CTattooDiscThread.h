// The worker of one tattoo: it asks the recorder for the free radius range,
// publishes the estimate and hands the rings to the recorder.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/CThread.h"

class CTattooDiscThread : public CThread {
public:
    // Group 2 (task level), for the default controller, suspended.
    CTattooDiscThread(UInt8* polar, long* estimate);

    // The recorder's answer, or the code of a refusal, is the thread's error.
    void RunExceptionSafe() override;

private:
    UInt8* fPolar;
    long* fEstimate;
};

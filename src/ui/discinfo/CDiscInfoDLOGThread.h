// The worker of the disc information window: it gathers the slow facts
// while the window shows, then watches the recorder and gathers again when
// the disc changes, until the window goes.
#pragma once

#include "src/foundation/threads/CThread.h"

class CDiscInfoDLOG;

class CDiscInfoDLOGThread : public CThread {
public:
    // Creates the thread under the director's controller, resumes it and
    // yields once.
    static void GatherDiscInfo(CDiscInfoDLOG& director);

    explicit CDiscInfoDLOGThread(CDiscInfoDLOG& director);

    void RunExceptionSafe() override;

private:
    CDiscInfoDLOG& fDirector;
};

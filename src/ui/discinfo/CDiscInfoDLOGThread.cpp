/*
 * Runs the director's slow work on a separate thread: GatherDiscInfo creates and resumes the
 * worker, whose run gathers the facts once and only then enters the watch for disc changes.
 */
#include "src/ui/discinfo/CDiscInfoDLOGThread.h"

#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/threads/LXThread.h"
#include "src/ui/discinfo/CDiscInfoDLOG.h"

void CDiscInfoDLOGThread::GatherDiscInfo(CDiscInfoDLOG& director) {
    auto* thread = new CDiscInfoDLOGThread(director);
    thread->Resume();
    LXThreadYield();
}

CDiscInfoDLOGThread::CDiscInfoDLOGThread(CDiscInfoDLOG& director)
    : CThread(LXThread::Group::kFreeLevel, director.GetThreadController(), true, false), fDirector(director) {}

void CDiscInfoDLOGThread::RunExceptionSafe() {
    fDirector.GatherInfoInThread();
    fDirector.WatchDisc();
}

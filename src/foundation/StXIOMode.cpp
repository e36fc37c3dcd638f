#include "src/foundation/StXIOMode.h"

#include "src/foundation/StXNoKill.h"

StXIOMode::StXIOMode() : StXGroupLevel(LXThread::Group::kFreeLevel) {
    if (LXThread* thread = LXThread::GetCurrentThread())
        thread->EnterIOMode();
}

StXIOMode::~StXIOMode() {
    StXNoKill noKill;
    if (LXThread* thread = LXThread::GetCurrentThread())
        thread->ExitIOMode();
}

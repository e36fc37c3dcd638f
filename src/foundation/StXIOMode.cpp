#include "src/foundation/StXIOMode.h"

#include "src/foundation/StXNoThrow.h"

StXIOMode::StXIOMode() : StXGroupLevel(LXThread::Group::kFreeLevel) {
    if (LXThread* thread = LXThread::GetCurrentThread()) thread->EnterIOMode();
}

StXIOMode::~StXIOMode() {
    StXNoThrow noThrow;
    if (LXThread* thread = LXThread::GetCurrentThread()) thread->ExitIOMode();
}

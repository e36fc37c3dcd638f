/*
 * Nests I/O mode inside a free-level scope.
 */
#include "src/foundation/threads/StXIOMode.h"

#include "src/foundation/threads/StXNoThrow.h"

StXIOMode::StXIOMode() : StXGroupLevel(LXThread::Group::kFreeLevel) {
    if (LXThread* thread = LXThread::GetCurrentThread()) thread->EnterIOMode();
}

// The base destructor, which pops the group, runs after this body.
StXIOMode::~StXIOMode() {
    StXNoThrow noThrow;
    if (LXThread* thread = LXThread::GetCurrentThread()) thread->ExitIOMode();
}

#include "src/foundation/threads/StXGroupLevel.h"

#include "src/foundation/threads/StXNoThrow.h"

StXGroupLevel::StXGroupLevel(LXThread::Group::Code code) {
    LXThread* thread = LXThread::GetCurrentThread();
    if (!thread) return;
    try {
        fPushed = thread->PushGroup(code) != LXThread::kMisuseErr;
    } catch (...) {
        // The push was made; the kill came in the yield that followed it.
        StXNoThrow noThrow;
        thread->PopGroup();
        throw;
    }
}

StXGroupLevel::~StXGroupLevel() {
    if (!fPushed) return;
    StXNoThrow noThrow;
    // Looked up again: a thread that ended inside the scope is gone.
    if (LXThread* thread = LXThread::GetCurrentThread()) thread->PopGroup();
}

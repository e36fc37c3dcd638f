#include "src/media/pipeline/CMediaThread.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXNoThrow.h"

#include <pthread.h>
#include <sched.h>

#include <thread>

CMediaThread::CMediaThread() : LXThread::Runner(LXThread::Group::kFreeLevel) {}

void CMediaThread::Run() {
    SInt32 error = 0;
    ApplyPriorityLevel();
    try {
        OSStatus status = DoWork();
        if (status != 0) LException::Throw(status);
    } catch (const LException& failure) {
        FinalizeQuietly();
        error = failure.GetErrorCode();
    } catch (...) {
        FinalizeQuietly();
        error = kOtherFailure;
    }
    FinalizeQuietly();
    if (fCallbackError != 0) error = fCallbackError;
    SetError(error);
}

// A kill that arrives while the stage lets go of its resources waits until
// they are gone.
void CMediaThread::FinalizeQuietly() {
    StXNoThrow noThrow;
    try {
        Finalize();
    } catch (...) {
    }
}

// Only a machine with several processors gives stages their own scheduling;
// where the system refuses a policy the thread keeps the one it has.
void CMediaThread::ApplyPriorityLevel() {
    if (std::thread::hardware_concurrency() <= 1 || fPriorityLevel < 33) return;
    int policy = fPriorityLevel >= 66 ? SCHED_RR : SCHED_OTHER;
    int low = sched_get_priority_min(policy), high = sched_get_priority_max(policy);
    sched_param parameters{};
    parameters.sched_priority = policy == SCHED_RR ? high : low + (high - low) / 2;
    pthread_setschedparam(pthread_self(), policy, &parameters);
}

SInt32 CMediaThread::UpdateCallbackError(SInt32 code) {
    if (fCallbackError == 0) fCallbackError = code;
    return GetAdjustedCallbackError();
}

SInt32 CMediaThread::GetAdjustedCallbackError() const {
    return fCallbackError > 0 ? -1 : fCallbackError;
}

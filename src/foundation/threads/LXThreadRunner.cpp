#include "src/foundation/threads/LXThreadRunner.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

#include <new>

LXThread::Runner::Runner(Group::Code code, Function function, void* argument)
    : fFunction(function), fArgument(argument), fThread(nullptr) {
    if (!sGlo || code < Group::kFreeLevel || code > Group::kLastGroup) LException::Throw(kMisuseErr);
    fThread = new (std::nothrow) LXThread(this, code);
    if (!fThread) LException::Throw(memFullErr);
    EnterCritical();
    try {
        fThread->Register();
    } catch (...) {
        ExitCritical();
        delete fThread;
        throw;
    }
    ExitCritical();
    try {
        fThread->Start();
    } catch (...) {
        delete fThread;
        throw;
    }
}

// A runner destroyed before its thread ran it (a thread class whose
// constructor failed) lets its thread go on without a body: it ends at once
// instead of calling into a body that is gone.
LXThread::Runner::~Runner() {
    if (!fThread) return;
    EnterCritical();
    if (fThread->fRunner == this) {
        fThread->fRunner = nullptr;
        fThread->OuterControl(kRunning, 0, LXTimeStamp::sForever);
    }
    ExitCritical();
}

void LXThread::Runner::Run() {
    if (fFunction) fFunction(fArgument);
}

OSStatus LXThread::Runner::Resume() {
    return fThread->Resume();
}

void LXThread::Runner::SetError(SInt32 code) {
    fThread->SetError(code);
}

OSStatus LXThread::Runner::SetPriority(const Priority& priority) {
    return fThread->SetPriority(priority);
}

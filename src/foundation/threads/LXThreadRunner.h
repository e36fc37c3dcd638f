// The body of a thread and the base of every thread class of the program.
// Its constructor makes the thread, which waits suspended until resumed; the
// thread owns the runner and deletes it when it exits.
#pragma once

#include "src/foundation/threads/LXThread.h"

class LXThread::Runner {
public:
    using Function = void (*)(void*);

    Runner(Group::Code code, Function function = nullptr, void* argument = nullptr);
    virtual ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Calls the function with the argument when there is one.
    virtual void Run();
    // Breaks a blocking call of the thread; called, under the critical lock,
    // by a thread that deletes this one while it is in I/O mode.
    virtual void CancelPendingIO() {}

    OSStatus Resume();
    void SetError(SInt32 code);
    OSStatus SetPriority(const Priority& priority);
    LXThread* GetThread() const { return fThread; }

protected:
    Function fFunction;
    void* fArgument;
    LXThread* fThread;
};

// The program's thread body: it joins a crew (its controller, else the default
// controller), may run at high priority, and turns a failure escaping its work
// into an error alert and the thread's error, which its controller learns
// when the thread ends. Thread classes put their work in RunExceptionSafe.
//
// A subclass is not complete while this constructor runs: thread classes are
// created suspended and resumed once made.
#pragma once

#include "src/foundation/threads/LXThread.h"

class CThreadController;

class CThread : public LXThread::Runner {
public:
    // Group 0: the controller's group, else the default controller's, else the
    // free level.
    CThread(LXThread::Group::Code code, CThreadController* controller, bool suspended, bool highPriority);

    void Run() override;
    virtual CThreadController* GetController() const { return fController; }
    virtual void RunExceptionSafe() {}

private:
    static LXThread::Group::Code GroupFor(LXThread::Group::Code code, CThreadController* controller);
    void JoinController();

    bool fHighPriority;
    CThreadController* fController;
    // Started while its crew was being killed: the body does not run.
    bool fRefused = false;
};

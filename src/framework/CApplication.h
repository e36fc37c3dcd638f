// The one application object: the run phase of its event loop and the memory
// reserve that lets the program recover from running out of memory. The
// reserve is a block held back at start-up; when an allocation fails, the
// Memory Manager's grow zone gives up part of it, keeping a floor for the
// program's own recovery unless the request must not fail.
#pragma once

#include "base/MacTypes.h"

#include <atomic>
#include <mutex>

class CApplication {
public:
    // Becomes gApplication.
    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // 0 until the event loop starts, 1 while it runs, 2 once it has ended.
    virtual short GetPhase() const { return fPhase; }

    // Whether the pending memory requests may fail rather than spend the
    // reserve below its floor.
    virtual void RequestMemory(bool mayFail) { fMayFail = mayFail; }
    bool MayFail() const { return fMayFail; }
    // During a critical operation the reserve keeps the larger floor.
    virtual void SetCriticalOperation(bool critical) { fCriticalOperation = critical; }

    // The grow zone: gives up part of the reserve for a request of
    // bytesNeeded; answers non-zero when it freed something, 0 when the
    // request may fail, and otherwise raises OutOfMemory.
    virtual long GrowMemory(long bytesNeeded);
    // Told before the reserve is touched; nothing here.
    virtual void MemoryShortage(long /*bytesNeeded*/) {}
    // Raises Failure(-108).
    virtual void OutOfMemory(long bytesNeeded);

    // One pass of the event loop: worker threads get their turn, the next
    // event is awaited for at most gSleepTime ticks, and the periodicals run.
    virtual void Process1Event();

    // The application's own clean-up before the process ends; subclasses
    // extend it.
    virtual void Exit() {}

    // Whether part of the reserve was given up since it was last full, and
    // what is left of it.
    bool ReserveUsed() const { return fReserveUsed; }
    long ReserveSize() const;

protected:
    // Holds the reserve and installs the grow zone. creditLimit is the floor
    // of ordinary requests that may fail, criticalBalance that of requests
    // during a critical operation.
    void InitMemory(long reserveSize, long creditLimit, long criticalBalance);

    short fPhase = 0;

private:
    bool GiveUpReserve(long shortfall);
    void ShrinkReserve(long newSize);

    // Allocations, and so the grow zone, happen on any thread.
    mutable std::mutex fReserveLock;
    Handle fReserve = nullptr;
    long fReserveNow = 0;
    long fReserveSize = 0;
    long fCreditLimit = 0;
    long fCriticalBalance = 0;
    std::atomic<bool> fReserveUsed{false};
    std::atomic<bool> fMayFail{false};
    std::atomic<bool> fCriticalOperation{false};
};

// The application object; null until it is built. Defined with the
// foundation, which reads it, so that the foundation links on its own.
extern CApplication* gApplication;
// Ticks the next event wait may sleep.
extern long gSleepTime;

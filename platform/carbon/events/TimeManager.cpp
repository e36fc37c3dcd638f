/*
 * Runs timer routines on one background thread, each when its deadline passes. A task must be
 * installed before it can be primed; priming records a deadline and wakes the thread, which sleeps
 * until the earliest one. One mutex guards the installed set, the deadlines and the running task,
 * but is released while a routine runs. Routines run one at a time, so a slow one delays the rest.
 */
#include "carbon/events/TimeManager.h"

#include "base/MacErrors.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

// One thread serves every task; it lives to the end of the program.
class TimerService {
public:
    // Allocated and never deleted, so the detached thread cannot outlive the mutex and conditions
    // it uses.
    static TimerService& Shared() {
        static TimerService* sService = new TimerService;
        return *sService;
    }

    void Install(TMTaskPtr task) {
        std::lock_guard<std::mutex> lock(fLock);
        fInstalled.insert(task);
    }

    // Priming again replaces the old deadline. The thread is woken because the new deadline may be
    // earlier than the one it is waiting for.
    bool Prime(TMTaskPtr task, Steady::duration delay) {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fInstalled.count(task)) return false;
        fPrimed[task] = Steady::now() + delay;
        fWake.notify_all();
        return true;
    }

    void Remove(TMTaskPtr task) {
        std::unique_lock<std::mutex> lock(fLock);
        fInstalled.erase(task);
        fPrimed.erase(task);
        // A routine running now must end before the task may go away; a
        // routine that removes its own task does not wait for itself.
        if (std::this_thread::get_id() == fThread.get_id()) return;
        fIdle.wait(lock, [&] { return fRunning != task; });
    }

private:
    // The thread starts here, so fThread must stay the last member: the others have to be built
    // before Serve uses them.
    TimerService() : fThread([this] { Serve(); }) { fThread.detach(); }

    void Serve() {
        std::unique_lock<std::mutex> lock(fLock);
        for (;;) {
            if (fPrimed.empty()) {
                fWake.wait(lock);
                continue;
            }
            auto next = fPrimed.begin();
            for (auto it = fPrimed.begin(); it != fPrimed.end(); ++it)
                if (it->second < next->second) next = it;
            // A copy: the task may be removed while this thread waits.
            Steady::time_point deadline = next->second;
            if (Steady::now() < deadline) {
                // Whatever ends the wait, the loop chooses again, since tasks may have been primed
                // or removed meanwhile.
                fWake.wait_until(lock, deadline);
                continue;
            }
            TMTaskPtr task = next->first;
            // Erased before the call, so one priming gives one run and the routine can prime its
            // own task again.
            fPrimed.erase(next);
            fRunning = task;
            lock.unlock();
            if (task->tmAddr) task->tmAddr(task);
            lock.lock();
            fRunning = nullptr;
            fIdle.notify_all();
        }
    }

    std::mutex fLock;
    std::condition_variable fWake;
    std::condition_variable fIdle;
    std::set<TMTaskPtr> fInstalled;
    std::map<TMTaskPtr, Steady::time_point> fPrimed;
    TMTaskPtr fRunning = nullptr;
    std::thread fThread;
};

} // namespace

OSErr InsTime(TMTaskPtr tmTaskPtr) {
    if (!tmTaskPtr) return paramErr;
    TimerService::Shared().Install(tmTaskPtr);
    return noErr;
}

OSErr InsXTime(TMTaskPtr tmTaskPtr) {
    return InsTime(tmTaskPtr);
}

OSErr PrimeTime(TMTaskPtr tmTaskPtr, long count) {
    if (!tmTaskPtr) return paramErr;
    // 20 means 20 milliseconds, -500 means 500 microseconds, and 0 is due at once.
    auto delay = count >= 0 ? Steady::duration(std::chrono::milliseconds(count))
                            : Steady::duration(std::chrono::microseconds(-count));
    return TimerService::Shared().Prime(tmTaskPtr, delay) ? noErr : paramErr;
}

// Answers noErr even for a task that was never installed.
OSErr RmvTime(TMTaskPtr tmTaskPtr) {
    if (!tmTaskPtr) return paramErr;
    TimerService::Shared().Remove(tmTaskPtr);
    return noErr;
}

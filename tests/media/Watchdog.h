// Ends the test process when a step outlives its patience, so that a stage
// that never ends fails the run instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    // complaint: the line written to stderr before the process ends.
    Watchdog(int seconds, std::string complaint) : fComplaint(std::move(complaint)) {
        fThread = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(fMutex);
            if (!fDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return fStopped; })) {
                std::fprintf(stderr, "%s\n", fComplaint.c_str());
                std::abort();
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fStopped = true;
        }
        fDone.notify_all();
        fThread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string fComplaint;
    std::mutex fMutex;
    std::condition_variable fDone;
    bool fStopped = false;
    std::thread fThread;
};

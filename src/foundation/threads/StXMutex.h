// Holds an LXMutex for its scope when it could be locked before the deadline.
#pragma once

#include "src/foundation/threads/LXMutex.h"

class StXMutex {
public:
    explicit StXMutex(LXMutex& mutex, const LXTimeStamp& deadline = LXTimeStamp::sForever)
        : fMutex(mutex), fHeld(mutex.Lock(deadline)) {}
    ~StXMutex() {
        if (fHeld) fMutex.Unlock();
    }
    StXMutex(const StXMutex&) = delete;
    StXMutex& operator=(const StXMutex&) = delete;

    bool IsHeld() const { return fHeld; }

private:
    LXMutex& fMutex;
    bool fHeld;
};

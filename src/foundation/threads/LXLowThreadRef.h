// One POSIX thread handle, or none.
#pragma once

#include <pthread.h>

// Pairs a pthread_t with a flag, because POSIX reserves no pthread_t value for "no thread". Two
// empty refs are equal, an empty and a filled one are not, and only two filled ones reach
// pthread_equal.
class LXLowThreadRef {
public:
    LXLowThreadRef() = default;
    explicit LXLowThreadRef(pthread_t handle) : fHandle(handle), fValid(true) {}

    static LXLowThreadRef Self() { return LXLowThreadRef(pthread_self()); }
    static LXLowThreadRef None() { return LXLowThreadRef(); }

    bool IsNull() const { return !fValid; }
    pthread_t Handle() const { return fHandle; }

    bool operator==(const LXLowThreadRef& other) const {
        if (!fValid || !other.fValid) return fValid == other.fValid;
        return pthread_equal(fHandle, other.fHandle) != 0;
    }

private:
    pthread_t fHandle{};
    bool fValid = false;
};

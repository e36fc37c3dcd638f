// One POSIX mutex with default attributes.
#pragma once

#include <pthread.h>

// Owns one pthread mutex from construction to destruction; copying is deleted because POSIX gives
// a copied mutex no meaning, and Lock and Unlock hand back the pthread error number.
class LXLowMutex {
public:
    LXLowMutex() { pthread_mutex_init(&fMutex, nullptr); }
    ~LXLowMutex() { pthread_mutex_destroy(&fMutex); }
    LXLowMutex(const LXLowMutex&) = delete;
    LXLowMutex& operator=(const LXLowMutex&) = delete;

    int Lock() { return pthread_mutex_lock(&fMutex); }
    int Unlock() { return pthread_mutex_unlock(&fMutex); }
    pthread_mutex_t* Native() { return &fMutex; }

private:
    pthread_mutex_t fMutex;
};

// One POSIX thread-specific key, created without a destructor: each thread
// sees its own value, null until it sets one.
#pragma once

#include <pthread.h>

class LXSpecific {
public:
    LXSpecific() { pthread_key_create(&fKey, nullptr); }
    ~LXSpecific() { pthread_key_delete(fKey); }
    LXSpecific(const LXSpecific&) = delete;
    LXSpecific& operator=(const LXSpecific&) = delete;

    void* Get() const { return pthread_getspecific(fKey); }
    int Set(void* value) { return pthread_setspecific(fKey, value); }

private:
    pthread_key_t fKey;
};

// The typed form of a thread-specific key.
#pragma once

#include "src/foundation/threads/LXSpecific.h"

template <typename T> class TXSpecific : public LXSpecific {
public:
    T* Get() const { return static_cast<T*>(LXSpecific::Get()); }
    int Set(T* value) { return LXSpecific::Set(value); }
};

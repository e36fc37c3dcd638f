// Pins a block array's storage while a caller walks its raw items, and puts
// the storage's state back afterwards.
#pragma once

#include "src/builders/ArrayStorage.h"

class ISOHandleLocker {
public:
    explicit ISOHandleLocker(ArrayStorage& storage) : fStorage(storage), fState(storage.GetState()) {
        fStorage.Lock();
    }
    ~ISOHandleLocker() { fStorage.SetState(fState); }
    ISOHandleLocker(const ISOHandleLocker&) = delete;
    ISOHandleLocker& operator=(const ISOHandleLocker&) = delete;

    UInt8* GetItems() const { return fStorage.Storage(); }

private:
    ArrayStorage& fStorage;
    SInt8 fState;
};

// The one block of plain memory behind a block array. It moves only when it is
// resized, so the state and lock calls that relocatable blocks need have
// nothing to do here; they exist so that callers can pin it the same way.
// Block arrays grow a few slots at a time, so the block keeps room in reserve
// and grows by half its size: a folder of n items costs n copies, not n².
#pragma once

#include "base/MacTypes.h"

class ArrayStorage {
public:
    // Raises 'nilP' when the block cannot be had.
    explicit ArrayStorage(long size);
    ~ArrayStorage();
    ArrayStorage(const ArrayStorage&) = delete;
    ArrayStorage& operator=(const ArrayStorage&) = delete;

    // Keeps the contents up to the smaller size; the block may move. Raises
    // 'nilP' and keeps the old block when the new one cannot be had.
    void Resize(long size);
    // As Resize, and the reserve beyond size goes back: for a block that is
    // done growing.
    void Fit(long size);

    UInt8* Storage() const { return fStorage; }
    SInt8 GetState() const { return 0; }
    void SetState(SInt8) {}
    void Lock() {}

private:
    UInt8* fStorage;
    size_t fReserved; // bytes the block really has, at least the size asked for
};

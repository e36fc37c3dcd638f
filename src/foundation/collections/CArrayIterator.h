// Walks a CArray and stays valid while the array changes under it: the array
// tells its registered iterators about insertions and deletions, which shift
// the position so that the next item returned is the one that followed the
// item last returned, and about its own end, which detaches the iterator.
#pragma once

#include "src/foundation/collections/CCollaborator.h"

class CArray;

class CArrayIterator : public CCollaborator {
public:
    // Starts before the item at start + 1 (0: before the first).
    CArrayIterator(CArray* array, long start);
    CArrayIterator(const CArrayIterator&) = delete;
    ~CArrayIterator() override;

    // -1 places the iterator after the last item.
    void MoveTo(long index);
    // Copies the next item into item; false at the end or once detached.
    bool Next(void* item);
    // Adjusts for a change of the array, then passes it on down the list.
    void ArrayChanged(ChangeReason reason, void* info);

    void AddToList(CArrayIterator*& head);
    void RemoveFromList(CArrayIterator*& head);

    CArray* GetArray() const { return fArray; }
    // The index of the item last returned; 0 before the first.
    long GetPosition() const { return fPosition; }

private:
    long ArrayCount() const;

    CArray* fArray;
    long fPosition = 0;
    CArrayIterator* fNext = nullptr;
};

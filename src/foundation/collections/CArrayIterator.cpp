/*
 * Keeps a walker's place in an array that may change during the walk. Construction links the
 * iterator into the array's list, and a change notice travels down that list, shifting positions
 * as it goes. Once the array goes away, the iterator is detached and sees a count of zero, so the
 * walk ends.
 */
#include "src/foundation/collections/CArrayIterator.h"

#include "src/foundation/collections/CArray.h"

CArrayIterator::CArrayIterator(CArray* array, long start) : fArray(array) {
    AddToList(fArray->fIterators);
    MoveTo(start);
}

CArrayIterator::~CArrayIterator() {
    if (fArray) RemoveFromList(fArray->fIterators);
}

void CArrayIterator::MoveTo(long index) {
    fPosition = index == -1 ? ArrayCount() : index;
}

bool CArrayIterator::Next(void* item) {
    if (!fArray || fPosition >= ArrayCount()) return false;
    ++fPosition;
    fArray->GetArrayItem(item, fPosition);
    return true;
}

void CArrayIterator::ArrayChanged(ChangeReason reason, void* info) {
    // Taken first, because detaching clears fNext and the rest of the list would miss the notice.
    CArrayIterator* next = fNext;
    switch (reason) {
    case CArray::kInserted:
        if (fPosition >= *static_cast<long*>(info)) ++fPosition;
        break;
    case CArray::kDeleted:
        // With position 3, deleting item 2 gives 2, so Next goes on with the old item 4, now at 3.
        if (fPosition >= *static_cast<long*>(info)) --fPosition;
        break;
    case CArray::kGoingAway:
        RemoveFromList(fArray->fIterators);
        fArray = nullptr;
        fPosition = 0;
        break;
    default:
        break;
    }
    if (next) next->ArrayChanged(reason, info);
}

void CArrayIterator::AddToList(CArrayIterator*& head) {
    fNext = head;
    head = this;
}

void CArrayIterator::RemoveFromList(CArrayIterator*& head) {
    for (CArrayIterator** link = &head; *link; link = &(*link)->fNext) {
        if (*link == this) {
            *link = fNext;
            fNext = nullptr;
            return;
        }
    }
}

// The count of elements the array holds, whatever GetNumItems of a subclass
// counts (a run array counts values, not runs).
long CArrayIterator::ArrayCount() const {
    return fArray ? fArray->fNumItems : 0;
}

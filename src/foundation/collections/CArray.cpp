#include "src/foundation/collections/CArray.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/foundation/collections/CArrayIterator.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/collections/qsortplusplus.h"

#include <cstring>

CArray* CArray::cSortArray = nullptr;
CArray::CompareFunc CArray::cSortCompare = nullptr;

namespace {

// A block size below one would never make room.
short SaneBlockSize(short blockSize) {
    return blockSize < 1 ? 1 : blockSize;
}

// Locks a block for a scope and puts its previous state back, also when the
// scope is left by an exception.
class StHandleLocked {
public:
    explicit StHandleLocked(Handle h) : fHandle(h), fState(HGetState(h)) { HLock(h); }
    ~StHandleLocked() { HSetState(fHandle, fState); }
    StHandleLocked(const StHandleLocked&) = delete;
    StHandleLocked& operator=(const StHandleLocked&) = delete;

private:
    Handle fHandle;
    SInt8 fState;
};

} // namespace

CArray::CArray(long elementSize, short blockSize)
    : fBlockSize(SaneBlockSize(blockSize)), fElementSize(elementSize) {
    if (elementSize != 0) AllocateBlock();
}

CArray::CArray(const CArray& other)
    : CCollection(other), fBlockSize(other.fBlockSize), fSlots(other.fSlots),
      fElementSize(other.fElementSize) {
    if (!other.fItems) return;
    Handle copy = other.fItems;
    Boolean previous = SetAllocation(true);
    OSErr err = HandToHand(&copy);
    SetAllocation(previous);
    if (err != noErr) Fail(err);
    fItems = copy;
}

CArray::~CArray() {
    BroadcastChange(kGoingAway, nullptr);
    TellIterators(kGoingAway, nullptr);
    if (fItems) DisposeHandle(fItems);
    fItems = nullptr;
}

// For an array made with element size 0; a block made for another size
// holds nothing yet and is replaced.
void CArray::IArray(long elementSize) {
    if (fItems) {
        DisposeHandle(fItems);
        fItems = nullptr;
    }
    fElementSize = elementSize;
    fSlots = 0;
    fNumItems = 0;
    AllocateBlock();
}

// Room for the temporary slot only: the array starts with no slots.
void CArray::AllocateBlock() {
    fItems = NewHandleCanFail(fElementSize);
    FailNIL(fItems);
}

CArray* CArray::Copy() {
    return new CArray(*this);
}

void CArray::SetBlockSize(short blockSize) {
    fBlockSize = SaneBlockSize(blockSize);
}

// Indexes below 1 would move memory in front of the block.
void CArray::InsertItem(long& index) {
    if (ChangesLocked()) return;
    if (index < 1) Fail(paramErr);
    if (fNumItems >= fSlots) MoreSlots();
    if (index > fNumItems)
        index = fNumItems + 1;
    else
        MoveSlots(index, index + 1, fNumItems - index + 1);
    ++fNumItems;
}

// A locked array keeps its shape, so there is nothing to store into: the
// item would land on a neighbour, or past the block.
void CArray::InsertAtIndex(void* item, long index) {
    if (ChangesLocked()) return;
    InsertItem(index);
    Store(item, index);
    BroadcastChange(kInserted, &index);
    TellIterators(kInserted, &index);
}

void CArray::Add(void* item) {
    InsertAtIndex(item, fNumItems + 1);
}

void CArray::DeleteItem(long index) {
    if (ChangesLocked()) return;
    --fNumItems;
    if (index <= fNumItems) MoveSlots(index + 1, index, fNumItems - index + 1);
    if (fBlockSize + fNumItems < fSlots) Resize(fSlots - fBlockSize);
    BroadcastChange(kDeleted, &index);
    TellIterators(kDeleted, &index);
}

// Iterators are not told: a move keeps the count and every other position.
void CArray::MoveItemToIndex(long fromIndex, long toIndex) {
    if (fromIndex == toIndex) return;
    CopyToTemporary(fromIndex);
    if (fromIndex < toIndex)
        MoveSlots(fromIndex + 1, fromIndex, toIndex - fromIndex);
    else
        MoveSlots(toIndex, toIndex + 1, fromIndex - toIndex);
    CopyFromTemporary(toIndex);
    long fromTo[2] = {fromIndex, toIndex};
    BroadcastChange(kMoved, fromTo);
}

void CArray::SetArrayItem(void* item, long index) {
    Store(item, index);
    BroadcastChange(kChanged, &index);
}

void CArray::GetArrayItem(void* item, long index) {
    Retrieve(item, index);
}

void CArray::Swap(long index1, long index2) {
    CopyToTemporary(index1);
    std::memmove(*fItems + ItemOffset(index1), *fItems + ItemOffset(index2), fElementSize);
    CopyFromTemporary(index2);
    BroadcastChange(kChanged, &index1);
    BroadcastChange(kChanged, &index2);
}

long CArray::Search(void* item, CompareFunc compare) {
    if (!fItems) return -1;
    StHandleLocked locked(fItems);
    for (long index = 1; index <= fNumItems; ++index) {
        if (compare(item, *fItems + ItemOffset(index)) == 0) return index;
    }
    return -1;
}

Boolean CArray::SetLockChanges(Boolean locked) {
    Boolean previous = fLockChanges;
    fLockChanges = locked;
    return previous;
}

// The sort runs on 0-based indexes; each exchange is a Swap, so dependents
// hear two 'ARR4' notices per exchange.
void CArray::SortArray(CompareFunc compare) {
    if (!fItems || fNumItems < 2) return;
    StHandleLocked locked(fItems);
    cSortArray = this;
    cSortCompare = compare;
    qsortplusplus(static_cast<unsigned long>(fNumItems), CompareByIndex, SwapByIndex);
}

int CArray::CompareByIndex(unsigned long i, unsigned long j) {
    CArray* array = cSortArray;
    return cSortCompare(*array->fItems + array->ItemOffset(long(i) + 1),
                        *array->fItems + array->ItemOffset(long(j) + 1));
}

void CArray::SwapByIndex(unsigned long i, unsigned long j) {
    cSortArray->Swap(long(i) + 1, long(j) + 1);
}

// The array keeps its old slots and contents when the block cannot grow.
void CArray::Resize(long slots) {
    ResizeHandleCanFail(fItems, (slots + 1) * fElementSize);
    FailMemError();
    fSlots = slots;
    if (fNumItems > fSlots) fNumItems = fSlots;
}

void CArray::MoreSlots() {
    Resize(fSlots + fBlockSize);
}

void CArray::Store(void* item, long index) {
    std::memcpy(*fItems + ItemOffset(index), item, fElementSize);
}

void CArray::Retrieve(void* item, long index) {
    std::memcpy(item, *fItems + ItemOffset(index), fElementSize);
}

void CArray::CopyToTemporary(long index) {
    std::memcpy(*fItems + ItemOffset(fNumItems + 1), *fItems + ItemOffset(index), fElementSize);
    fUsingTemporary = true;
}

void CArray::CopyFromTemporary(long index) {
    std::memcpy(*fItems + ItemOffset(index), *fItems + ItemOffset(fNumItems + 1), fElementSize);
    fUsingTemporary = false;
}

long CArray::ItemOffset(long index) {
    return (index - 1) * fElementSize;
}

void CArray::MoveSlots(long fromIndex, long toIndex, long count) {
    if (count > 0)
        std::memmove(*fItems + ItemOffset(toIndex), *fItems + ItemOffset(fromIndex), count * fElementSize);
}

void CArray::TellIterators(ChangeReason reason, void* info) {
    if (fIterators) fIterators->ArrayChanged(reason, info);
}

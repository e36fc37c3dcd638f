/*
 * Stores untyped pointers as the elements of a CArray, passing the address of the pointer where
 * the base expects an element. Lookups compare pointer values from the front, and removal,
 * reordering and relative insertion build on them. The walks that call back hold a lock on the
 * array's shape, while the list functions at the end go through the ordinary indexed calls.
 */
#include "src/foundation/collections/CVoidPtrArray.h"

#include <cstring>

namespace {

// Locks the array's shape for a walk and restores the previous lock, also
// when the walk is left by an exception.
class StLockChanges {
public:
    // The earlier setting is kept, so an inner walk that ends leaves an outer walk's lock in
    // place.
    explicit StLockChanges(CArray* array) : fArray(array), fPrevious(array->SetLockChanges(true)) {}
    ~StLockChanges() { fArray->SetLockChanges(fPrevious); }
    StLockChanges(const StLockChanges&) = delete;
    StLockChanges& operator=(const StLockChanges&) = delete;

private:
    CArray* fArray;
    Boolean fPrevious;
};

} // namespace

CVoidPtrArray::CVoidPtrArray(short blockSize) : CArray(sizeof(void*), blockSize) {}

CVoidPtrArray* CVoidPtrArray::Copy() {
    return new CVoidPtrArray(*this);
}

void CVoidPtrArray::Add(void* item) {
    CArray::Add(&item);
}

void CVoidPtrArray::SetArrayItem(void* item, long index) {
    CArray::SetArrayItem(&item, index);
}

void CVoidPtrArray::InsertAt(void* item, long index) {
    InsertAtIndex(&item, index);
}

void CVoidPtrArray::InsertAfter(void* item, void* after) {
    long index = FindIndex(after);
    // An item that is not found gives index 0, and the new one then goes to place 2.
    InsertAt(item, index > 0 ? index + 1 : 2);
}

void CVoidPtrArray::Remove(void* item) {
    long index = FindIndex(item);
    if (index > 0) DeleteItem(index);
}

bool CVoidPtrArray::Includes(void* item) const {
    return Offset(item) >= 0;
}

long CVoidPtrArray::Offset(void* item) const {
    for (long index = 1; index <= fNumItems; ++index) {
        if (ItemAt(index) == item) return index - 1;
    }
    return -1;
}

// Turns the 0-based offset into a 1-based index, and the -1 for a missing item into 0.
long CVoidPtrArray::FindIndex(void* item) const {
    return Offset(item) + 1;
}

void CVoidPtrArray::BringFront(void* item) {
    long index = FindIndex(item);
    if (index >= 2) MoveItemToIndex(index, 1);
}

void* CVoidPtrArray::FirstItem() const {
    return NthItem(1);
}

void* CVoidPtrArray::LastItem() const {
    return NthItem(fNumItems);
}

void* CVoidPtrArray::NthItem(long index) const {
    if (index < 1 || index > fNumItems) return nullptr;
    return ItemAt(index);
}

// The count is read afresh before each call.
void CVoidPtrArray::DoForEach(Action action) {
    StLockChanges lock(this);
    for (long index = 1; index <= fNumItems; ++index)
        action(ItemAt(index));
}

void CVoidPtrArray::DoForEach1(Action1 action, void* data) {
    StLockChanges lock(this);
    for (long index = 1; index <= fNumItems; ++index)
        action(ItemAt(index), data);
}

void* CVoidPtrArray::FindItem(Test test) {
    StLockChanges lock(this);
    for (long index = 1; index <= fNumItems; ++index) {
        void* item = ItemAt(index);
        if (test(item)) return item;
    }
    return nullptr;
}

void* CVoidPtrArray::FindItem1(Test1 test, void* data) {
    StLockChanges lock(this);
    for (long index = 1; index <= fNumItems; ++index) {
        void* item = ItemAt(index);
        if (test(item, data)) return item;
    }
    return nullptr;
}

void* CVoidPtrArray::LastSuccess1(Test1 test, void* data) {
    StLockChanges lock(this);
    // Runs from the end, so the first success met is the last one in the list.
    for (long index = fNumItems; index >= 1; --index) {
        void* item = ItemAt(index);
        if (test(item, data)) return item;
    }
    return nullptr;
}

// No range check here: callers keep index within 1..fNumItems. The address is worked out from the
// handle at each call, since the block is relocatable and may have moved since the last one.
void* CVoidPtrArray::ItemAt(long index) const {
    void* item;
    std::memcpy(&item, *GetItemsHandle() + (index - 1) * long(sizeof(void*)), sizeof(void*));
    return item;
}

CVoidPtrArray* CopyList(CVoidPtrArray* list) {
    auto* copy = new CVoidPtrArray(3);
    try {
        ConcatLists(copy, list);
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

void ConcatLists(CVoidPtrArray* dst, CVoidPtrArray* src) {
    // Fixed before the loop, so appending a list to itself ends after doubling it instead of
    // chasing its own growing end.
    long count = src->GetNumItems();
    for (long index = 1; index <= count; ++index)
        dst->Add(src->NthItem(index));
}

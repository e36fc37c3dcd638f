/*
 * Stores fixed-size records back to back and shifts them with memmove as they are inserted,
 * deleted or moved. Insertion goes through InsertItem, which makes the gap, and then Store, which
 * fills it. Resize, FitToItems and the two temporary-slot methods share one rule: the block has
 * room for one record more than fCapacity.
 */
#include "src/builders/CBBArray.h"

#include <cstring>

CBBArray::CBBArray(long itemSize, short blockSize)
    : fBlockSize(blockSize), fStorage(itemSize), fItemSize(itemSize) {}

CBBArray::~CBBArray() = default;

long CBBArray::GetNumItems() const { return fCount; }

void CBBArray::SetBlockSize(short blockSize) { fBlockSize = blockSize; }

void CBBArray::InsertAtIndex(const void* item, long index) {
    // While changes are locked no room is made: storing would overwrite an
    // item or write past the count.
    if (fLockChanges) return;
    // InsertItem takes index by reference and may lower it, so Store must use the value it hands
    // back: with 3 items, index 9 becomes 4.
    InsertItem(index);
    Store(item, index);
}

void CBBArray::Add(const void* item) { InsertAtIndex(item, GetNumItems() + 1); }

void CBBArray::DeleteItem(long index) {
    if (fLockChanges) return;
    --fCount;
    // fCount is already reduced here, so it equals the number of the last slot to fill; deleting
    // the last item moves nothing.
    if (index <= fCount) std::memmove(ItemPtr(index), ItemPtr(index + 1), size_t(fCount - index + 1) * fItemSize);
    // Gives back one block of slots only when more than a block is free, so that alternating adds
    // and deletes don't resize each time.
    if (fCapacity > fCount + fBlockSize) Resize(fCapacity - fBlockSize);
}

void CBBArray::MoveItemToIndex(long from, long to) {
    if (from == to) return;
    CopyToTemporary(from);
    // Moving 2 to 4 slides items 3 and 4 down to 2 and 3, then puts the saved item in 4.
    if (from < to)
        std::memmove(ItemPtr(from), ItemPtr(from + 1), size_t(to - from) * fItemSize);
    else
        std::memmove(ItemPtr(to + 1), ItemPtr(to), size_t(from - to) * fItemSize);
    CopyFromTemporary(to);
}

void CBBArray::SetArrayItem(const void* item, long index) { Store(item, index); }

void CBBArray::GetArrayItem(void* out, long index) const { Retrieve(out, index); }

void CBBArray::Swap(long a, long b) {
    CopyToTemporary(a);
    std::memmove(ItemPtr(a), ItemPtr(b), size_t(fItemSize));
    CopyFromTemporary(b);
}

unsigned char CBBArray::SetLockChanges(unsigned char locked) {
    unsigned char previous = fLockChanges;
    fLockChanges = locked;
    return previous;
}

void CBBArray::Resize(long slots) {
    // The extra slot keeps ItemPtr(fCount + 1) inside the block even when the array is full.
    fStorage.Resize((slots + 1) * fItemSize);
    fCapacity = slots;
    if (fCount > slots) fCount = slots;
}

void CBBArray::FitToItems() {
    fStorage.Fit((fCount + 1) * fItemSize);
    fCapacity = fCount;
}

void CBBArray::MoreSlots() { Resize(fCapacity + fBlockSize); }

void CBBArray::Store(const void* item, long index) { std::memcpy(ItemPtr(index), item, size_t(fItemSize)); }

void CBBArray::Retrieve(void* out, long index) const {
    if (fItemSize == 4) {
        UInt32 word;
        std::memcpy(&word, ItemPtr(index), 4);
        std::memcpy(out, &word, 4);
        return;
    }
    std::memcpy(out, ItemPtr(index), size_t(fItemSize));
}

void CBBArray::CopyToTemporary(long index) {
    fTemporaryInUse = 1;
    std::memcpy(ItemPtr(fCount + 1), ItemPtr(index), size_t(fItemSize));
}

void CBBArray::CopyFromTemporary(long index) {
    fTemporaryInUse = 0;
    std::memcpy(ItemPtr(index), ItemPtr(fCount + 1), size_t(fItemSize));
}

long CBBArray::ItemOffset(long index) const { return (index - 1) * fItemSize; }

void CBBArray::InsertItem(long& index) {
    if (fLockChanges) return;
    if (fCount >= fCapacity) MoreSlots();
    if (index > fCount)
        index = fCount + 1;
    else
        std::memmove(ItemPtr(index + 1), ItemPtr(index), size_t(fCount - index + 1) * fItemSize);
    ++fCount;
}

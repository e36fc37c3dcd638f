// A growable array of fixed-size elements in one relocatable block.
//
// The block grows and shrinks a block of slots at a time, never element by
// element, and always keeps one spare slot behind the last allocated one (the
// temporary slot) so that moves and swaps need no allocation. Every change is
// broadcast to the array's dependents after it is made:
//   'ARR0' insertion      info: the new item's index
//   'ARR1' deletion       info: the index the item had
//   'ARR2' move           info: two longs, from and to
//   'ARR3' going away     info: zero (sent by the destructor before anything is freed)
//   'ARR4' contents set   info: the index whose contents changed
// Iterators registered with the array (CArrayIterator) are told about
// insertions, deletions and the array's end, so they survive all three.
//
// While changes are locked (SetLockChanges, used by the locked walks of
// pointer arrays) insertions and deletions do nothing at all.
//
// Indexes are 1-based; a search answers -1 for none.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/collections/CCollection.h"

class CArrayIterator;

class CArray : public CCollection {
public:
    // Compare functions answer negative, zero or positive, as strcmp does.
    using CompareFunc = int (*)(void* item, void* element);

    static constexpr ChangeReason kInserted = 'ARR0';
    static constexpr ChangeReason kDeleted = 'ARR1';
    static constexpr ChangeReason kMoved = 'ARR2';
    static constexpr ChangeReason kGoingAway = 'ARR3';
    static constexpr ChangeReason kChanged = 'ARR4';

    // An element size of 0 leaves the array without a block until IArray.
    // Raises -108 when the block cannot be allocated.
    CArray(long elementSize, short blockSize);
    // Same elements, no links, no iterators, both flags clear.
    CArray(const CArray& other);
    ~CArray() override;

    void IArray(long elementSize);

    CArray* Copy() override;

    virtual void SetBlockSize(short blockSize);
    virtual void InsertAtIndex(void* item, long index);
    virtual void Add(void* item);
    virtual void DeleteItem(long index);
    virtual void MoveItemToIndex(long fromIndex, long toIndex);
    virtual void SetArrayItem(void* item, long index);
    virtual void GetArrayItem(void* item, long index);
    virtual void Swap(long index1, long index2);
    virtual long Search(void* item, CompareFunc compare);
    // Returns the previous setting.
    virtual Boolean SetLockChanges(Boolean locked);
    // Not reentrant: one sort at a time, program-wide.
    virtual void SortArray(CompareFunc compare);
    virtual void Resize(long slots);
    virtual void MoreSlots();
    virtual void Store(void* item, long index);
    virtual void Retrieve(void* item, long index);
    virtual void CopyToTemporary(long index);
    virtual void CopyFromTemporary(long index);
    virtual long ItemOffset(long index);
    // Makes room for one item at index (past the end: at count + 1).
    virtual void InsertItem(long& index);

    short GetBlockSize() const { return fBlockSize; }
    long GetSlots() const { return fSlots; }
    long GetElementSize() const { return fElementSize; }
    Handle GetItemsHandle() const { return fItems; }

protected:
    void TellIterators(ChangeReason reason, void* info);
    void AllocateBlock();
    bool ChangesLocked() const { return fLockChanges != 0; }

private:
    friend class CArrayIterator;

    static int CompareByIndex(unsigned long i, unsigned long j);
    static void SwapByIndex(unsigned long i, unsigned long j);
    void MoveSlots(long fromIndex, long toIndex, long count);
    char* SlotAddress(long index) const { return *fItems + (index - 1) * fElementSize; }

    static CArray* cSortArray;
    static CompareFunc cSortCompare;

    short fBlockSize;
    long fSlots = 0;
    Handle fItems = nullptr;
    long fElementSize;
    Boolean fLockChanges = false;
    Boolean fUsingTemporary = false;
    CArrayIterator* fIterators = nullptr;
};

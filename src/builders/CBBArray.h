// An array of fixed-size records in one block of plain memory, the table on
// which the volume builders keep directory entries and layouts. The block
// grows and shrinks a whole block of slots at a time and always keeps one
// spare slot behind the last item (the temporary slot), through which moves
// and swaps pass without allocating. Indexes are 1-based.
//
// Indexes outside 1..count are not checked here: the subclasses check the
// indexes that come from outside before they reach the table.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/ArrayStorage.h"

class CBBArray {
public:
    // Allocates room for the temporary slot only; raises 'nilP' on failure.
    CBBArray(long itemSize, short blockSize);
    virtual ~CBBArray();
    CBBArray(const CBBArray&) = delete;
    CBBArray& operator=(const CBBArray&) = delete;

    virtual long GetNumItems() const;
    virtual void SetBlockSize(short blockSize);
    virtual void InsertAtIndex(const void* item, long index);
    virtual void Add(const void* item);
    virtual void DeleteItem(long index);
    virtual void MoveItemToIndex(long from, long to);
    virtual void SetArrayItem(const void* item, long index);
    virtual void GetArrayItem(void* out, long index) const;
    virtual void Swap(long a, long b);
    // Returns the previous setting. While set, insertions and deletions do
    // nothing.
    virtual unsigned char SetLockChanges(unsigned char locked);
    // Room for slots items (plus the temporary slot); a smaller count than
    // the items held cuts the count.
    virtual void Resize(long slots);
    // Keeps exactly the items held, for an array that is done growing.
    void FitToItems();
    virtual void MoreSlots();
    virtual void Store(const void* item, long index);
    virtual void Retrieve(void* out, long index) const;
    virtual void CopyToTemporary(long index);
    virtual void CopyFromTemporary(long index);
    virtual long ItemOffset(long index) const;
    // Makes room for one item at index (past the end: at count + 1, which is
    // then handed back through index).
    virtual void InsertItem(long& index);

    long GetCapacity() const { return fCapacity; }
    short GetBlockSize() const { return fBlockSize; }
    long GetItemSize() const { return fItemSize; }

protected:
    UInt8* ItemPtr(long index) const { return fStorage.Storage() + ItemOffset(index); }

    short fBlockSize;
    long fCapacity = 0;
    ArrayStorage fStorage;
    long fItemSize;
    unsigned char fLockChanges = 0;
    unsigned char fTemporaryInUse = 0;
    long fCount = 0;
};

// The order in which the data of the files of an ISO tree lies on the volume,
// with runs of empty sectors (padding) between them. The layout is made from
// the tree, reordered by the user or by program, stored back into the tree's
// nodes and finally gives every file its start blocks.
#pragma once

#include "src/builders/iso/tLayoutInfo.h"
#include "src/foundation/collections/CArray.h"

class CISOBuilder;

class CISOLayout : public CArray {
public:
    explicit CISOLayout(CISOBuilder* builder);

    // Rebuilds the items from the tree, in stored-position order.
    void CreateLayout();
    // Moves the file at the path (":"-separated, relative to dirID; a
    // length-prefixed string) to item index; raises the path's failure.
    void SetFilePosition(UInt32 dirID, const unsigned char* path, long index);
    // Raises -43 when the file is not in the layout.
    void SetFilePosition(UInt32 dirID, long entry, long index);
    // At index 1 when index is 0 or less.
    void InsertPaddingSectors(long index, long count, long position);
    // Writes the current order into the nodes' positions.
    void StoreLayout();
    // Gives every file its start blocks from firstBlock on.
    void ApplyLayout(long firstBlock, short flags);
    long CountPaddingSectors();
    // A position of 0 becomes the item's place (handed back).
    void AddNode(UInt32 dirID, long entry, long& position);
    void GetNode(long index, UInt32* dirID, long* entry);
    tLayoutInfo* GetItemPtr(long index);
    // By ascending position.
    void Sort();

    void Store(void* item, long index) override;
    void Retrieve(void* item, long index) override;
    CISOBuilder* GetBuilder() const { return fBuilder; }

private:
    CISOBuilder* fBuilder;
};

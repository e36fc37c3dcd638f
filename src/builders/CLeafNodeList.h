// The leaf records of a catalog to be built, in the order they will be
// written: each names a folder and an item in it, and the subclasses make the
// HFS or HFS Plus key and record from what the folder tells of the item.
#pragma once

#include "src/builders/CBBArray.h"
#include "src/builders/tLeafNodeInfo.h"

class CBTree;

class CLeafNodeList : public CBBArray {
public:
    explicit CLeafNodeList(CBTree* tree);

    void Store(const void* item, long index) override;
    void Retrieve(void* out, long index) const override;

    void AddItem(CDir* dir, long index, bool thread);
    tLeafNodeInfo GetItem(long index) const;

    // The longest key the records have (without its length field).
    virtual short GetKeyLen();
    // The record's whole length, key included; the key's length (with its
    // length field and padding) goes to keyLength when given.
    virtual short GetCatalogRecordLength(tLeafNodeInfo* item, short* keyLength);
    // Writes the record, key first, and its length.
    virtual void GetCatalogRecord(tLeafNodeInfo* item, UInt8* out, short* length);

    // Catalog order: by the key's parent ID (a thread record is keyed by the
    // item's own ID), then by name in the tree's order; a thread record has
    // no name, so it comes first among its parent's records.
    void Sort();
    int CompareLeafNodeInfo(tLeafNodeInfo& a, tLeafNodeInfo& b);

    CBTree* GetTree() const { return fTree; }

protected:
    // The parent ID of the item's key.
    static UInt32 KeyParentID(const tLeafNodeInfo& item);

    CBTree* fTree;
};

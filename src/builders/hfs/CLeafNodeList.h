// The leaf records of a catalog to be built, in the order they will be
// written: each names a folder and an item in it, and the subclasses make the
// HFS or HFS Plus key and record from what the folder tells of the item.
#pragma once

#include "src/builders/CBBArray.h"
#include "src/builders/hfs/tLeafNodeInfo.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CBTree;
class CCatalogFileNames;
struct HFSUniStr255;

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
    // Notes in the tree what writing the record would (the text encodings of
    // HFS Plus names), without making the record.
    virtual void NoteRecord(tLeafNodeInfo* item);

    // Catalog order: by the key's parent ID (a thread record is keyed by the
    // item's own ID), then by name in the tree's order; a thread record has
    // no name, so it comes first among its parent's records.
    void Sort();
    int CompareLeafNodeInfo(tLeafNodeInfo& a, tLeafNodeInfo& b);

    // The names the items are stored under, made for every item when first
    // asked for and made again once items were added; the catalog keeps
    // them for placing the forks.
    const CCatalogFileNames& StoredNames();
    std::shared_ptr<const CCatalogFileNames> ShareStoredNames();

    CBTree* GetTree() const { return fTree; }

protected:
    // The parent ID of the item's key.
    static UInt32 KeyParentID(const tLeafNodeInfo& item);
    // Which names the records are stored under: the tree's own, or names
    // made for HFS or HFS Plus.
    enum class NameForm { kTree, kHFS, kHFSPlus };
    virtual NameForm StoredNameForm() const { return NameForm::kTree; }
    // The order of two items of one folder by name; the tree's own order of
    // the items' names unless the list stores names of its own.
    virtual int CompareNames(tLeafNodeInfo& a, tLeafNodeInfo& b);
    // The item's stored name, empty for a thread record.
    void GetStoredName(const tLeafNodeInfo& item, HFSUniStr255& name);
    std::u16string_view StoredHFSPlusName(const tLeafNodeInfo& item);
    // The catalog order of two HFS Plus names.
    static int CompareHFSPlusNames(std::u16string_view a, std::u16string_view b);
    void GetStoredName(const tLeafNodeInfo& item, unsigned char* name);

    CBTree* fTree;
    std::shared_ptr<const CCatalogFileNames> fNames;
    long fNamedItems = -1;

private:
    bool SortUniqueKeys(std::vector<tLeafNodeInfo>& items, const std::vector<UInt32>& parents);
    // qsortplusplus's functions over the list being sorted.
    static int CompareSorted(unsigned long i, unsigned long j);
    static void SwapSorted(unsigned long i, unsigned long j);
};

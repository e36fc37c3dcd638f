// The catalog file of an HFS or HFS Plus volume: a B-tree built whole in one
// block of memory, sized to whole allocation blocks, and the placement of
// each file's forks. CCatalogFileHFSStd and CCatalogFileHFSExt give the key
// order and the record layouts of the two formats.
#pragma once

#include "src/builders/hfs/COptimizedBTree.h"
#include "src/foundation/core/Int64.h"

#include <memory>

class CCatalogFileNames;
struct HFSUniStr255;

class CCatalogFile : public COptimizedBTree {
public:
    CCatalogFile();
    ~CCatalogFile() override;

    int CompareName(tLeafNodeInfo* a, tLeafNodeInfo* b) override;
    UInt8* GetNodePtr(long node) override;
    void AllocateNodes(long nodes) override;
    int CompareKey(const void* a, const void* b) override;
    void Resize(long nodes) override;
    void ReadTreeIntoMemory() override;
    void ReleaseTree() override;

    // Fork operations by parent folder and HFS name: start block and logical
    // length of a fork, and the placement of both forks of a file from block
    // start (advanced past them). -43 when there is no such file; the base
    // class has no records and answers -1.
    virtual OSErr GetDataForkInfo(long parentID, const unsigned char* name, long* start, Int64* length);
    virtual OSErr GetResForkInfo(long parentID, const unsigned char* name, long* start, long* length);
    virtual OSErr SetFileStart(long parentID, const unsigned char* name, long* start, long blockSize);
    // The same by HFS Plus name.
    virtual OSErr GetDataForkInfo(long parentID, HFSUniStr255& name, long* start, Int64* length);
    virtual OSErr GetResForkInfo(long parentID, HFSUniStr255& name, long* start, long* length);
    virtual OSErr SetFileStart(long parentID, HFSUniStr255& name, long* start, long blockSize);

    // The names the records were made with, which the forks are found by.
    void KeepStoredNames(std::shared_ptr<const CCatalogFileNames> names) { fNames = std::move(names); }
    const CCatalogFileNames* GetStoredNames() const { return fNames.get(); }

    Handle GetHandle() const { return fNodes; }
    long GetNodesHeld() const { return fNodesHeld; }
    long GetCatalogFileSize() { return GetSize(); }
    // Sets the file's size; nodes added are free (and cleared).
    void SetCatalogFileSize(long bytes);
    // Rounds the file up to whole allocation blocks; the nodes added are free
    // and exist only as zeros on disc.
    void AdjustAllocationBlocksize(long blockSize);

protected:
    // FindData, trying first the records just after the one found last: a
    // build looks its files up mostly in catalog order.
    UInt8* FindDataNearLast(const void* key);

    Handle fNodes = nullptr;
    long fNodesHeld = 0;
    std::shared_ptr<const CCatalogFileNames> fNames;

private:
    static constexpr int kRecordsTriedAhead = 2;

    UInt8* FindAfterLast(const void* key);

    long fLastLeaf = 0; // 0: none yet
    int fLastRecord = 0;
};

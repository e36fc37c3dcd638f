// The catalog file of an HFS or HFS Plus volume: a B-tree built in one block
// of memory, sized to whole allocation blocks, and the placement of each
// file's forks. CCatalogFileHFSStd and CCatalogFileHFSExt give the key order
// and the record layouts of the two formats.
//
// A catalog that is only to be written keeps its leaves out of memory: it
// keeps the sorted list and, for each placed file, where its forks start,
// and makes each leaf again when it is written. One built whole also answers
// lookups by name.
#pragma once

#include "src/builders/hfs/COptimizedBTree.h"
#include "src/foundation/core/Int64.h"

#include <memory>
#include <vector>

class CCatalogFileNames;
class CLeafNodeList;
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

    // Builds the catalog from the sorted list, which it keeps; its leaves are
    // made by MakeLeafNode and their files placed by NoteFileStart.
    void CreateForWriting(std::unique_ptr<CLeafNodeList> list, bool isHFSPlus);
    // The forks of the file with the catalog ID start at allocation block
    // start, the resource fork first, in blocks of blockSize. A file noted
    // twice lies where it was noted last; ForgetFileStarts forgets them all
    // and makes room for the files about to be noted.
    void NoteFileStart(UInt32 catalogID, long start, long blockSize);
    void ForgetFileStarts(long files = 0);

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
    void FinishMadeRecord(const tLeafNodeInfo& item, UInt8* record) override;
    // Gives both forks of a file record's data their extents from block
    // start (advanced past them), the resource fork first.
    virtual void PlaceForks(UInt8* data, long* start, long blockSize);

    // FindData, trying first the records just after the one found last: a
    // build looks its files up mostly in catalog order.
    UInt8* FindDataNearLast(const void* key);

    Handle fNodes = nullptr;
    long fNodesHeld = 0;
    std::shared_ptr<const CCatalogFileNames> fNames;

private:
    static constexpr int kRecordsTriedAhead = 2;
    struct FileStart {
        UInt32 catalogID;
        UInt32 start;
    };
    // The start noted last for the ID; false when it has none.
    bool FindFileStart(UInt32 catalogID, long* start);

    UInt8* FindAfterLast(const void* key);

    long fLastLeaf = 0; // 0: none yet
    int fLastRecord = 0;
    std::unique_ptr<CLeafNodeList> fLeafList;
    std::vector<FileStart> fFileStarts;
    bool fFileStartsSorted = true;
    long fFileBlockSize = 0;
};

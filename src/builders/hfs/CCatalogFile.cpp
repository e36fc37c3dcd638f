// The nodes live in one block of ordinary memory: the platform has no
// separate temporary memory and no reserve to keep free, so a block that
// cannot be had is simply a memory failure.
#include "src/builders/hfs/CCatalogFile.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/builders/hfs/CLeafNodeList.h"
#include "src/builders/hfs/CDir.h"
#include "src/builders/hfs/tLeafNodeInfo.h"
#include "src/foundation/core/Fail.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Clears count bytes. The fresh pages of a big block cost a fault each when
// first touched, and several threads take their faults side by side.
void ClearBytes(char* at, size_t count) {
    constexpr size_t kShare = 2 << 20;
    // A thread needs 2 MiB or more to clear: 5 MiB allows two, 3 MiB just one, and then the caller
    // clears it all. hardware_concurrency may answer 0 where the count is unknown, which leads to
    // the same plain clear.
    const size_t threads = std::min<size_t>({count / kShare, std::thread::hardware_concurrency(), 4});
    if (threads < 2) {
        std::memset(at, 0, count);
        return;
    }
    const size_t share = count / threads;
    std::vector<std::thread> helpers;
    size_t done = share;
    try {
        for (; done + share < count; done += share)
            helpers.emplace_back([=] { std::memset(at + done, 0, share); });
    } catch (const std::system_error&) {
        // No thread to be had: this one clears the rest.
    }
    std::memset(at, 0, share);
    // done moves on only once a helper has started, so this begins at the first share that no
    // helper took.
    std::memset(at + done, 0, count - done);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

CCatalogFile::CCatalogFile() = default;

CCatalogFile::~CCatalogFile() {
    if (fNodes) DisposeHandle(fNodes);
}

int CCatalogFile::CompareName(tLeafNodeInfo*, tLeafNodeInfo*) {
    return 0;
}
int CCatalogFile::CompareKey(const void*, const void*) {
    return 0;
}

// The limit is the nodes held in memory, which AdjustAllocationBlocksize can leave below the
// header's total. The pointer leads into the handle's block, so fetch it again after Resize, which
// may move the block.
UInt8* CCatalogFile::GetNodePtr(long node) {
    if (!fNodes || node < 0 || node >= fNodesHeld) Fail(kBadTreeErr);
    return reinterpret_cast<UInt8*>(*fNodes) + node * long(fNodeSize);
}

void CCatalogFile::AllocateNodes(long nodes) {
    if (fNodes) {
        DisposeHandle(fNodes);
        fNodes = nullptr;
        fNodesHeld = 0;
    }
    fNodes = NewHandleClear(Size(nodes) * fNodeSize);
    if (!fNodes) Fail(kNilObjectErr);
    fNodesHeld = nodes;
}

void CCatalogFile::Resize(long nodes) {
    const long held = NodesToHold(nodes);
    SetHandleSize(fNodes, Size(held) * fNodeSize);
    FailOSErr(MemError());
    // SetHandleSize leaves the bytes it adds undefined, and added nodes have to read as zeros.
    // fNodesHeld still has the old count here, which marks where they begin.
    if (held > fNodesHeld)
        ClearBytes(*fNodes + fNodesHeld * long(fNodeSize), size_t(held - fNodesHeld) * fNodeSize);
    fNodesHeld = held;
}

void CCatalogFile::CreateForWriting(std::unique_ptr<CLeafNodeList> list, bool isHFSPlus) {
    fLeafList.reset();
    // Starts noted earlier are dropped here, so NoteFileStart has to come after this call.
    ForgetFileStarts();
    CreateFromLeafNodeList(list.get(), isHFSPlus, Leaves::kMadeOnWrite);
    fLeafList = std::move(list);
}

void CCatalogFile::NoteFileStart(UInt32 catalogID, long start, long blockSize) {
    // Only a falling ID breaks the order; files noted by rising catalog ID cost no sort.
    if (!fFileStarts.empty() && fFileStarts.back().catalogID > catalogID) fFileStartsSorted = false;
    fFileStarts.push_back({catalogID, UInt32(start)});
    fFileBlockSize = blockSize;
}

void CCatalogFile::ForgetFileStarts(long files) {
    fFileStarts.clear();
    if (size_t(files) != fFileStarts.capacity()) {
        fFileStarts.shrink_to_fit();
        fFileStarts.reserve(size_t(files));
    }
    fFileStartsSorted = true;
}

bool CCatalogFile::FindFileStart(UInt32 catalogID, long* start) {
    if (!fFileStartsSorted) {
        // The sort must be stable, because the last of equal IDs is the one that counts. Notes of
        // 20 at 5, 18 at 9 and 20 at 30 become 18:9, 20:5, 20:30; upper_bound for 20 then gives
        // the end, and the entry before it answers 30.
        std::stable_sort(fFileStarts.begin(), fFileStarts.end(),
                         [](const FileStart& a, const FileStart& b) { return a.catalogID < b.catalogID; });
        fFileStartsSorted = true;
    }
    auto after = std::upper_bound(fFileStarts.begin(), fFileStarts.end(), catalogID,
                                  [](UInt32 id, const FileStart& item) { return id < item.catalogID; });
    if (after == fFileStarts.begin() || (after - 1)->catalogID != catalogID) return false;
    *start = long((after - 1)->start);
    return true;
}

void CCatalogFile::FinishMadeRecord(const tLeafNodeInfo& item, UInt8* record) {
    long start = 0;
    // start is a local copy: PlaceForks moves it on while the noted start stays, so a leaf made
    // again gets the same extents. A file with no start noted keeps its record as made.
    if (item.IsThread() || item.IsFolder() || !FindFileStart(item.dir->GetCatalogID(item.Index()), &start)) return;
    PlaceForks(RecordData(record), &start, fFileBlockSize);
}

void CCatalogFile::PlaceForks(UInt8*, long*, long) {}

void CCatalogFile::ReadTreeIntoMemory() {
    HLock(fNodes);
}
void CCatalogFile::ReleaseTree() {
    HUnlock(fNodes);
}

void CCatalogFile::SetCatalogFileSize(long bytes) {
    long total = bytes / fNodeSize;
    long added = total - GetNumNodes();
    WriteBE32(GetBTreeHeader() + kHeaderTotalNodes, UInt32(total));
    AddFreeNodes(added);
    Resize(total);
    CheckMapNodes();
}

void CCatalogFile::AdjustAllocationBlocksize(long blockSize) {
    long bytes = long(fNodeSize) * GetNumNodes();
    // With nodes of 4096 bytes and blocks of 16384, 5 nodes are 20480 bytes, rounded to 32768, so
    // total is 8 and 3 free nodes are added. The memory block is not resized for them.
    long rounded = (bytes + blockSize - 1) / blockSize * blockSize;
    long total = rounded / fNodeSize;
    AddFreeNodes(total - GetNumNodes());
    WriteBE32(GetBTreeHeader() + kHeaderTotalNodes, UInt32(total));
    CheckMapNodes();
}

OSErr CCatalogFile::GetDataForkInfo(long, const unsigned char*, long*, Int64*) {
    return -1;
}
OSErr CCatalogFile::GetResForkInfo(long, const unsigned char*, long*, long*) {
    return -1;
}
OSErr CCatalogFile::SetFileStart(long, const unsigned char*, long*, long) {
    return -1;
}
OSErr CCatalogFile::GetDataForkInfo(long, HFSUniStr255&, long*, Int64*) {
    return -1;
}
OSErr CCatalogFile::GetResForkInfo(long, HFSUniStr255&, long*, long*) {
    return -1;
}
OSErr CCatalogFile::SetFileStart(long, HFSUniStr255&, long*, long) {
    return -1;
}

UInt8* CCatalogFile::FindDataNearLast(const void* key) {
    if (UInt8* near = FindAfterLast(key)) return near;
    UInt8* data = FindData(key);
    // The end of the path FindData has just left is the leaf. A miss stores 0, which makes the
    // next FindAfterLast give up at once.
    fLastLeaf = data && fPathDepth > 0 ? fPath[fPathDepth - 1] : 0;
    fLastRecord = fLeafRecord;
    return data;
}

// The next few records in key order, following the leaves' forward links;
// null when none of them has the key, or when the last place is no longer a
// leaf in memory.
UInt8* CCatalogFile::FindAfterLast(const void* key) {
    long node = fLastLeaf;
    int record = fLastRecord;
    // Past the tenth record of a full leaf of ten, the search hops to the next leaf and tries its
    // records 0 and 1. Hops have a limit of their own because empty leaves add nothing to tried.
    for (int tried = 0, hops = 0; tried < kRecordsTriedAhead && hops <= kRecordsTriedAhead;) {
        // A forward link of 0 ends the chain. Leaves not held are refused here because GetNodePtr
        // would fail, where null still lets the caller do a full search.
        if (node <= 0 || node >= fNodesHeld) return nullptr;
        UInt8* leaf = GetNodePtr(node);
        if (SInt8(leaf[kNodeKind]) != kLeafNode) return nullptr;
        if (++record >= ReadBE16(leaf + kNodeRecords)) {
            node = long(ReadBE32(leaf + kNodeForward));
            record = -1;
            ++hops;
            continue;
        }
        ++tried;
        UInt8* found = GetRecord(node, record);
        if (CompareKey(found, key) == 0) {
            fLastLeaf = node;
            fLastRecord = record;
            return RecordData(found);
        }
    }
    return nullptr;
}

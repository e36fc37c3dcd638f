/*
 * Rebuilds a mounted Mac volume as a compact HFS volume with no free blocks and its files in a
 * chosen order. PrepareToBuild reads the folder tree and catalog, settles the allocation block
 * size, orders the files and composes the header and bitmap in memory; Build then writes these and
 * the forks in one pass. The size methods and DoDiskCache work from the same tree and layout. The
 * layout, catalog and tree are owned here and replaced together, and fPrepared tells whether they
 * match the header composed last.
 */
#include "src/builders/hfs/CHFSOptimizer.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "files/volumes/FSVolumeDevice.h"
#include "src/builders/CCachingSlices.h"
#include "src/builders/hfs/CBTree.h"
#include "src/builders/hfs/CCatalogFileHFSStd.h"
#include "src/builders/hfs/CHFSLayout.h"
#include "src/builders/hfs/CHFSOptimizerResolver.h"
#include "src/builders/hfs/CHFSRootDir.h"
#include "src/builders/hfs/CLeafNodeListHFSStd.h"
#include "src/builders/hfs/UHFS.h"
#include "src/builders/hfs/UMountUtils.h"
#include "src/builders/iso/CCacheCounter.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/images/sectors/CSectorizer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr long kBlock = 512;
// One bit per allocation block, so a 512-byte bitmap block covers 512 * 8 of them.
constexpr long kBitsPerBitmapBlock = 4096;
// Master directory block fields.
constexpr int kMDBSignature = 0, kMDBCreated = 2, kMDBModified = 6, kMDBAttributes = 10, kMDBRootFiles = 12,
              kMDBBitmapStart = 14, kMDBAllocPtr = 16, kMDBBlocks = 18, kMDBBlockSize = 20, kMDBClumpSize = 24,
              kMDBFirstBlock = 28, kMDBNextCatalogID = 30, kMDBFreeBlocks = 34, kMDBVolumeName = 36,
              kMDBBackup = 64, kMDBSequence = 68, kMDBWriteCount = 70, kMDBExtentsClump = 74,
              kMDBCatalogClump = 78, kMDBRootFolders = 82, kMDBFileCount = 84, kMDBFolderCount = 88,
              kMDBFinderInfo = 92, kMDBEmbedSignature = 124, kMDBEmbedStart = 126, kMDBCacheSizes = 124,
              kMDBExtentsSize = 130, kMDBExtentsExtents = 134, kMDBCatalogSize = 146, kMDBCatalogExtents = 150;
// HFS Plus volume header fields.
constexpr int kVHFreeBlocks = 48, kVHCreated = 16, kVHModified = 20, kVHBackup = 28, kVHWriteCount = 68,
              kVHNextCatalogID = 64, kVHFinderInfo = 80;
constexpr int kMaxVolumeName = 27;
constexpr UInt16 kUnmountedAttribute = 0x100;
constexpr long kBlockSizeStep = 2048;
// Progress texts of string list 230.
constexpr short kReadingItem = 1, kCatalogItem = 2, kOrderItem = 3, kHeaderItem = 5, kSortItem = 6;

const unsigned char kOptimizerTag[] = "\026Kavor ^0 HFS Optimizer";
const int kAutoStartMarker = 106, kAutoStartName = 110, kAutoStartField = 12;
const UInt8 kAutoStartMarkerBytes[4] = {0x00, 0x6A, 0x70, 0x68};

// Rounds up for values of zero or more: 5000 by 4096 gives 9095 / 4096 = 2, and 0 gives 0.
long Ceil(long value, long unit) { return (value + unit - 1) / unit; }

void MaxCatalogID(CHFSDir* folder, UInt32& highest) {
    // Index 0 stands for the folder itself, which brings in the root's ID as well; no parent
    // record in the tree would supply that one.
    highest = std::max(highest, folder->GetCatalogID(0));
    for (long i = 1; i <= folder->GetNumItems(); ++i) {
        highest = std::max(highest, folder->GetCatalogID(i));
        if (CHFSDir* sub = folder->GetNodePtr(i)->subfolder) MaxCatalogID(sub, highest);
    }
}

} // namespace

CHFSOptimizer::CHFSOptimizer(short volume) : CMacVolume(volume) {
    std::memset(fNewHeader, 0, sizeof fNewHeader);
    std::memset(fBitmap, 0, sizeof fBitmap);
    // The source is only read.
    fReadOnly = true;
}

CHFSOptimizer::~CHFSOptimizer() {
    DeleteTree();
}

// The layout goes before the tree because its items point at the tree's folders. The block count
// depends on the tree, so the cached one is dropped too. Repeated calls do no harm, as each
// pointer is cleared after its delete.
void CHFSOptimizer::DeleteTree() {
    delete fLayout;
    fLayout = nullptr;
    delete fCatalog;
    fCatalog = nullptr;
    delete fRoot;
    fRoot = nullptr;
    fPrepared = false;
    fCachedBlocks = -1;
}

const unsigned char* CHFSOptimizer::GetPartitionMapTag() {
    return kOptimizerTag;
}

void CHFSOptimizer::SetOptimizeOption(unsigned char option) {
    // A new option can lead to another block size, so the composed header no longer counts;
    // setting the same option again keeps it.
    if (option != fOption) fPrepared = false;
    fOption = option;
}

// A null folder means the whole tree and a block size of 0 the current one. Before a tree exists
// the result is all zeros.
void CHFSOptimizer::GetInfo(tHFSTreeInfo& info, CHFSDir* folder, long blockSize) {
    info = tHFSTreeInfo{};
    if (!folder) folder = fRoot;
    if (folder) folder->GetTreeInfo(info, blockSize ? blockSize : fBlockSize);
}

long CHFSOptimizer::CalcNumAllocationBlocks(long blockSize) {
    if (blockSize == 0) blockSize = fBlockSize;
    // Without a tree the answer is the source's used blocks, total less free, and the requested
    // block size has no influence on it.
    if (!fRoot || !fCatalog) {
        const UInt8* header = fHeader + 1024;
        const long free = fHFSPlus ? long(ReadBE32(header + kVHFreeBlocks)) : long(ReadBE16(header + kMDBFreeBlocks));
        return std::max(0L, fAllocationBlocks - free);
    }
    if (blockSize <= 0) return 0;
    tHFSTreeInfo info;
    GetInfo(info, nullptr, blockSize);
    // The forks, the catalog and one block for the extents file. A catalog of 6,144 bytes at a
    // block size of 4,096 adds 2 + 1 blocks.
    return info.allocationBlocks + Ceil(fCatalog->GetCatalogFileSize(), blockSize) + 1;
}

long CHFSOptimizer::SetAllocationBlocksize(long blockSize) {
    const long blocks = CalcNumAllocationBlocks(blockSize);
    // HFS keeps its block count in 16 bits. A size that needs too many blocks is refused with 0,
    // and the current size and count stay untouched.
    if (blocks > kMaxAllocationBlocks) return 0;
    fBlockSize = blockSize;
    fAllocationBlocks = blocks;
    fCachedBlocks = -1;
    return blocks;
}

// Option 1 takes the smallest multiple of 2,048 bytes that needs no more
// than 65,535 blocks; otherwise the source's size stays.
void CHFSOptimizer::OptimizeAllocationBlocksize() {
    if (fOption == 1) {
        // A size that needs 70,000 blocks is refused and the next multiple tried. This relies on
        // the tree and catalog being read, since only then does the count fall as the size grows.
        for (long size = kBlockSizeStep;; size += kBlockSizeStep)
            if (SetAllocationBlocksize(size)) return;
    }
    // A size of 0 marks that the source's own size does not fit; PrepareVolumeHeader later fails
    // on it with paramErr.
    if (!SetAllocationBlocksize(fBlockSize)) fBlockSize = 0;
}

long CHFSOptimizer::GetNum512Blocks(long blockSize, long* allocationBlocks) {
    if (blockSize == 0) blockSize = fBlockSize;
    if (blockSize <= 0) return 0;
    // The result is kept for one block size at a time; -1 marks it stale, and code that changes
    // the tree or the block count has to set that.
    if (fCachedBlocks < 0 || fCachedBlockSize != blockSize) {
        const long n = CalcNumAllocationBlocks(blockSize);
        fCachedBlockSize = blockSize;
        fCachedAllocationBlocks = n;
        // The 5 are two boot blocks, the master directory block, its alternate and the final zero
        // block. 5,000 allocation blocks of 2,048 bytes give 20,000 + 2 + 5 = 20,007. Too many
        // allocation blocks give 0.
        fCachedBlocks = n > kMaxAllocationBlocks ? 0 : n * (blockSize / kBlock) + Ceil(n, kBitsPerBitmapBlock) + 5;
    }
    if (allocationBlocks) *allocationBlocks = fCachedAllocationBlocks;
    return fCachedBlocks;
}

long CHFSOptimizer::GetNum512Blocks() {
    if (fPrepared) return GetNum512Blocks(0, nullptr);
    // Until the volume is prepared this is an estimate with the source's geometry. The 2 cover the
    // blocks at the volume's end; on plain HFS the area ahead of allocation block 0 is added,
    // while HFS Plus counts its blocks from the start of the volume.
    long blocks = CalcNumAllocationBlocks(fBlockSize) * (fBlockSize / kBlock) + 2;
    if (!fHFSPlus) blocks += fFirstAllocationBlock;
    return blocks;
}

long CHFSOptimizer::GetNumSectors() {
    long n = 0;
    const long blocks = GetNum512Blocks(0, &n);
    const long pad = CalcOptimizedPadBlocks(Ceil(n, kBitsPerBitmapBlock));
    // Four 512-byte blocks make a 2,048-byte sector, and the 3 rounds up: 20,007 blocks with 3 of
    // padding become 20,013 / 4 = 5,003 sectors.
    long sectors = (blocks + pad + 3) / 4 + long(fBootCode.totalSectors);
    if (fCreatePartitionMap) sectors += UPartitionMap::kMapAreaSize / 2048;
    return sectors;
}

bool CHFSOptimizer::IsPrepared() {
    if (!fPrepared || !fRoot || !fLayout || !fCatalog) return false;
    try {
        // The volume is compared with the state saved at the end of PrepareToBuild. If it cannot
        // be queried, the preparation counts as lost instead of the error reaching the caller.
        return !UHFS::VolumeWasChanged(fVolume, fState);
    } catch (...) {
        return false;
    }
}

CHFSResolver* CHFSOptimizer::CreateResolver(long firstSector) {
    // The sector of allocation block 0 on the disc, with padding, boot blocks and bitmap converted
    // from 512-byte blocks. Only a prepared volume has the new values of these fields.
    const long block0 = (fPadBlocks + fFirstAllocationBlock) / 4 + long(fBootCode.totalSectors) + firstSector;
    auto* resolver = new CHFSOptimizerResolver(this, firstSector, GetNumSectors(), block0);
    fCachedBlocks = -1;
    return resolver;
}

void CHFSOptimizer::Dump(short refNum) {
    if (fRoot) fRoot->Dump(refNum);
}

void CHFSOptimizer::CreateTree() {
    DeleteTree();
    if (fProgress) {
        fProgress->SetIndString(kProgressStrings, kReadingItem);
        fProgress->StartCounting(0, 20);
    }
    try {
        // Stored in the member before parsing, so that DeleteTree frees the partly read tree when
        // a read fails.
        fRoot = new CHFSRootDir(fVolume);
        FailOSErr(fRoot->ParseAll(fProgress));
        if (fProgress) fProgress->StopCounting();
        ReadCatalogFile();
    } catch (...) {
        DeleteTree();
        throw;
    }
}

void CHFSOptimizer::ReadCatalogFile() {
    if (fProgress) fProgress->SetIndString(kProgressStrings, kCatalogItem);
    tHFSTreeInfo info;
    // Only the file and folder counts are used here, so any valid block size would do.
    GetInfo(info, nullptr, kBlock);
    // Declared ahead of the list, which holds a pointer to it and is therefore destroyed first.
    auto catalog = std::make_unique<CCatalogFileHFSStd>();
    CLeafNodeListHFSStd list(catalog.get());
    // A record per file, a record and a thread per folder, and some room for file threads: 200
    // files and 10 folders reserve 200 + 20 + 20 + 4 = 244 entries.
    list.Resize(info.files + 2 * info.folders + info.files / 10 + 4);
    if (fProgress) fProgress->SetTotalToDo(info.files + info.folders);
    fRoot->CreateLeafNodeListAll(&list, fProgress);
    if (fProgress) fProgress->SetIndString(kProgressStrings, kSortItem);
    list.Sort();
    catalog->CreateFromLeafNodeList(&list, false);
    // ApplyLayout looks files up by these names and fails without them; they are shared because
    // the list ends with this method.
    catalog->KeepStoredNames(list.ShareStoredNames());
    fCatalog = catalog.release();
}

void CHFSOptimizer::CreateLayout() {
    tHFSTreeInfo info;
    GetInfo(info, nullptr, kBlock);
    if (fProgress) {
        // The sorting text of a small volume would otherwise only flash.
        fProgress->WaitUntilStringWasVisible();
        // Optimize takes one step per item and the layout another per file.
        fProgress->SetTotalToDo(info.folders + 2 * info.files);
        fProgress->SetIndString(kProgressStrings, kOrderItem);
    }
    // Starts at 1 because a position of 0 means that an item has no key yet. The keys must exist
    // before the layout, which sorts by them.
    long counter = 1;
    fRoot->Optimize(counter, fProgress);
    delete fLayout;
    fLayout = new CHFSLayout;
    try {
        fLayout->CreateLayout(fRoot, info.files, fProgress);
    } catch (...) {
        delete fLayout;
        fLayout = nullptr;
        throw;
    }
}

// The catalog IDs are the source's; the next one must lie above every one
// of them.
UInt32 CHFSOptimizer::NextCatalogID() {
    // HFS reserves the IDs below 16 for itself, so the answer is never less than 16.
    UInt32 highest = 15;
    if (fRoot) MaxCatalogID(fRoot, highest);
    return highest + 1;
}

// Dates, write count, Finder information, the next catalog ID and the name
// stay the source's.
void CHFSOptimizer::TakeSourceFields(UInt8* mdb) {
    std::memcpy(fNewHeader, fHeader, kHeaderSize);
    const UInt8* source = fHeader + 1024;
    std::vector<UInt8> embedded;
    if (!fHFSPlus && ReadBE16(source + kMDBEmbedSignature) == 0x482B) {
        embedded.assign(kBlock, 0);
        const long at = fFirstAllocationBlock + long(ReadBE16(source + kMDBEmbedStart)) * (fBlockSize / kBlock) + 2;
        ReadBlocks(at, 1, embedded.data());
    }
    // Null for a plain HFS source, whose master directory block already lies in mdb through the
    // copy above.
    const UInt8* header = fHFSPlus ? source : embedded.empty() ? nullptr : embedded.data();
    UInt32 nextID = NextCatalogID();
    if (header) {
        // An HFS Plus header has its fields at other offsets, so the copied bytes are cleared and
        // the values moved over one at a time.
        std::memset(mdb, 0, kBlock);
        WriteBE32(mdb + kMDBCreated, ReadBE32(header + kVHCreated));
        WriteBE32(mdb + kMDBModified, ReadBE32(header + kVHModified));
        WriteBE32(mdb + kMDBBackup, ReadBE32(header + kVHBackup));
        WriteBE32(mdb + kMDBWriteCount, ReadBE32(header + kVHWriteCount));
        std::memcpy(mdb + kMDBFinderInfo, header + kVHFinderInfo, 32);
        nextID = std::max(nextID, ReadBE32(header + kVHNextCatalogID));
        unsigned char name[256];
        // 27 characters and the length byte fill the 28 bytes from offset 36 up to the backup date
        // at 64.
        fVolumeName.PString(name, kMaxVolumeName);
        std::memcpy(mdb + kMDBVolumeName, name, size_t(name[0]) + 1);
    } else {
        nextID = std::max(nextID, ReadBE32(mdb + kMDBNextCatalogID));
    }
    WriteBE32(mdb + kMDBNextCatalogID, nextID);
}

void CHFSOptimizer::PrepareVolumeHeader() {
    if (fProgress) fProgress->SetIndString(kProgressStrings, kHeaderItem);
    const long bs = fBlockSize;
    if (bs < kBlock || bs % kBlock) Fail(paramErr);
    // Comes first because the catalog's size in blocks and the starts of the forks are both worked
    // out for this block size.
    fCatalog->AdjustAllocationBlocksize(bs);
    const long catalogBlocks = Ceil(fCatalog->GetCatalogFileSize(), bs);
    // Block 0 is the extents file and the catalog follows from block 1, so a catalog of 10 blocks
    // puts the first fork at 11. Numbering from 0 makes the first block after the last fork the
    // total as well.
    const long total = fLayout->ApplyLayout(fCatalog, catalogBlocks + 1, bs);
    if (total > kMaxAllocationBlocks) Fail(paramErr);
    const long bitmapBlocks = Ceil(total, kBitsPerBitmapBlock);
    fAllocationBlocks = total;
    fBlocksToCopy = bitmapBlocks + total * (bs / kBlock) + 5;
    // The bitmap starts at block 3, after the boot blocks and the master directory block. For
    // 5,000 allocation blocks it takes blocks 3 and 4, and allocation block 0 begins at 5.
    fFirstAllocationBlock = bitmapBlocks + 3;
    fPadBlocks = CalcOptimizedPadBlocks(bitmapBlocks);

    UInt8* mdb = fNewHeader + 1024;
    TakeSourceFields(mdb);
    // Clears the boot block signature taken over from the source, so that the Mac does not try to
    // start from these boot blocks.
    if (!IsBootable()) fNewHeader[0] = fNewHeader[1] = 0;
    const long nameLength = fAutoStartFile.Length();
    // An empty or overlong name leaves these bytes as they came from the source.
    if (nameLength >= 1 && nameLength <= kMaxAutoStartLength) {
        std::memcpy(fNewHeader + kAutoStartMarker, kAutoStartMarkerBytes, sizeof kAutoStartMarkerBytes);
        // The whole field is cleared first so that a short name leaves no rest of an earlier one
        // behind it.
        std::memset(fNewHeader + kAutoStartName, 0, kAutoStartField);
        fAutoStartFile.PString(fNewHeader + kAutoStartName, kMaxAutoStartLength);
    }
    tHFSTreeInfo info;
    GetInfo(info, nullptr, bs);
    WriteBE16(mdb + kMDBSignature, 0x4244);
    WriteBE16(mdb + kMDBAttributes, kUnmountedAttribute);
    WriteBE16(mdb + kMDBRootFiles, UInt16(fRoot->GetNumFiles()));
    WriteBE16(mdb + kMDBBitmapStart, 3);
    WriteBE16(mdb + kMDBAllocPtr, 1);
    WriteBE16(mdb + kMDBBlocks, UInt16(total));
    WriteBE32(mdb + kMDBBlockSize, UInt32(bs));
    WriteBE32(mdb + kMDBClumpSize, UInt32(bs));
    WriteBE16(mdb + kMDBFirstBlock, UInt16(fFirstAllocationBlock));
    // The volume is exactly as large as its contents, which matches the bitmap below with a bit
    // set for every block.
    WriteBE16(mdb + kMDBFreeBlocks, 0);
    WriteBE16(mdb + kMDBSequence, 0);
    WriteBE32(mdb + kMDBExtentsClump, UInt32(bs));
    WriteBE32(mdb + kMDBCatalogClump, UInt32(bs));
    WriteBE16(mdb + kMDBRootFolders, UInt16(fRoot->GetNumSubDirectories()));
    WriteBE32(mdb + kMDBFileCount, UInt32(info.files));
    WriteBE32(mdb + kMDBFolderCount, UInt32(info.folders));
    WriteBE32(mdb + kMDBFinderInfo, IsBootable() ? fBootCode.systemFolderID : 0);
    // These bytes also hold the signature and extent of an embedded HFS Plus volume; left in
    // place, they would make the new volume look like a wrapper.
    std::memset(mdb + kMDBCacheSizes, 0, 6);
    WriteBE32(mdb + kMDBExtentsSize, UInt32(bs));
    std::memset(mdb + kMDBExtentsExtents, 0, 12);
    // The first extent is block 0, from the zeros above, with a length of 1; the other two stay
    // empty.
    WriteBE16(mdb + kMDBExtentsExtents + 2, 1);
    WriteBE32(mdb + kMDBCatalogSize, UInt32(fCatalog->GetCatalogFileSize()));
    std::memset(mdb + kMDBCatalogExtents, 0, 12);
    WriteBE16(mdb + kMDBCatalogExtents, 1);
    WriteBE16(mdb + kMDBCatalogExtents + 2, UInt16(catalogBlocks));

    std::memset(fBitmap, 0, sizeof fBitmap);
    // The highest bit of a byte is its first block: a total of 10 gives 0xFF, 0xC0.
    for (long bit = 0; bit < total; ++bit)
        fBitmap[bit / 8] |= UInt8(0x80 >> (bit % 8));
    fPrepared = true;
    fCachedBlocks = -1;
    if (fProgress) fProgress->SetProgress(0);
    // An indicator serves one phase only; the next step reports progress only if it has been given
    // one again.
    fProgress = nullptr;
}

// The order is fixed: the block size can be chosen only once tree and catalog are known, and the
// header needs the final size and the layout. The saved volume state is what IsPrepared compares
// with later.
void CHFSOptimizer::PrepareToBuild() {
    StVolumeRetainer keep(fVolume);
    ReadVolumeHeader();
    CreateTree();
    OptimizeAllocationBlocksize();
    CreateLayout();
    PrepareVolumeHeader();
    UHFS::GetVolumeInfo(fVolume, fState);
}

// The extents file: only its header node, the file holding one allocation
// block of 512-byte nodes.
void CHFSOptimizer::WriteExtentsFile(CSectorizer* sectorizer) {
    std::vector<UInt8> node(kBlock, 0);
    UInt8* p = node.data();
    p[CBTree::kNodeKind] = UInt8(CBTree::kHeaderNode);
    WriteBE16(p + CBTree::kNodeRecords, 3);
    UInt8* header = p + CBTree::kNodeDescriptorSize;
    const UInt32 totalNodes = UInt32(fBlockSize / kBlock);
    WriteBE16(header + CBTree::kHeaderNodeSize, UInt16(kBlock));
    WriteBE16(header + CBTree::kHeaderMaxKeyLength, 7);
    WriteBE32(header + CBTree::kHeaderTotalNodes, totalNodes);
    // One node is in use, the header itself, and the first bit of the map record marks it. A
    // 2,048-byte allocation block thus has 4 nodes, 3 of them free.
    WriteBE32(header + CBTree::kHeaderFreeNodes, totalNodes - 1);
    p[CBTree::kMapRecordOffset] = 0x80;
    // Record offsets run backwards from the end of the node; the fourth marks the end of the map
    // record, which reaches up to this table at byte 504.
    WriteBE16(p + kBlock - 2, CBTree::kNodeDescriptorSize);
    WriteBE16(p + kBlock - 4, CBTree::kUserDataRecordOffset);
    WriteBE16(p + kBlock - 6, CBTree::kMapRecordOffset);
    WriteBE16(p + kBlock - 8, UInt16(kBlock - 8));
    sectorizer->CopyPtr(reinterpret_cast<const char*>(p), kBlock, false);
}

// [partition map] [boot code] [pad] boot blocks and master directory block,
// bitmap, extents file, catalog, the forks in layout order, the alternate
// master directory block and one zero block.
OSErr CHFSOptimizer::Build(CSectorizer* sectorizer) {
    // Nothing has been written when an unprepared volume is refused.
    if (!fPrepared || !fCatalog || !fLayout) return paramErr;
    StVolumeRetainer keep(fVolume);
    sectorizer->SetProgressIndicator(fProgress);
    fProgress = nullptr;
    if (fCreatePartitionMap) BuildPartitionMap(sectorizer);
    BuildBootCode(sectorizer);
    // Each region sets its own input block size, because the counts that follow are in different
    // units: 512-byte blocks here, allocation blocks for the empty runs among the forks.
    sectorizer->SetInputBlocksize(kBlock);
    sectorizer->WriteNullBlocks(fPadBlocks, 0);
    sectorizer->CopyPtr(reinterpret_cast<const char*>(fNewHeader), kHeaderSize, false);
    // The length follows from the first allocation block, less the three blocks ahead of the
    // bitmap.
    sectorizer->CopyPtr(reinterpret_cast<const char*>(fBitmap), (fFirstAllocationBlock - 3) * kBlock, false);
    sectorizer->SetInputBlocksize(fBlockSize);
    WriteExtentsFile(sectorizer);
    const long catalogSize = fCatalog->GetCatalogFileSize();
    sectorizer->SetInputBlocksize(catalogSize);
    // The catalog file can be larger than the nodes kept in memory, and the copy must not read
    // past those.
    const long held = std::min(catalogSize, fCatalog->GetNodesHeld() * long(fCatalog->NodeSize()));
    sectorizer->CopyPtr(reinterpret_cast<const char*>(*fCatalog->GetHandle()), held, false);
    sectorizer->SetInputBlocksize(fBlockSize);
    // ApplyLayout gave out the blocks in this same item order, so writing in any other would make
    // the catalog point at the wrong data.
    for (long i = 1; i <= fLayout->GetNumItems(); ++i) {
        const tHFSLayoutItem item = fLayout->GetItem(i);
        if (item.folder)
            item.folder->WriteFileData(item.index, sectorizer);
        else
            sectorizer->WriteNullBlocks(item.index, 0);
    }
    sectorizer->SetInputBlocksize(kBlock);
    // The alternate is the same bytes as the main master directory block and sits second to last,
    // where HFS looks for it.
    sectorizer->CopyPtr(reinterpret_cast<const char*>(fNewHeader + 1024), kBlock, false);
    sectorizer->WriteNullBlocks(1, 0);
    sectorizer->FlushBuffer();
    return noErr;
}

// Decides fork by fork, in writing order, which ones to copy to the hard disk before a write. With
// countOnly set nothing is copied, but the totals are the ones a real run would choose.
void CHFSOptimizer::DoDiskCache(long limit, unsigned char countOnly, long* bytes, long* items) {
    long cachedBytes = 0, cachedForks = 0;
    CCacheCounter counter;
    CCachingSlices slices(countOnly ? nullptr : fProgress);
    // Without a layout the loop does not run and both totals are 0.
    for (long i = 1; fLayout && i <= fLayout->GetNumItems(); ++i) {
        const tHFSLayoutItem item = fLayout->GetItem(i);
        if (!item.folder) continue;
        const tHFSNode* node = item.folder->GetNodePtr(item.index);
        long cachedHere = 0;
        if (!countOnly) slices.BeginFile();
        // The resource fork comes first, as in WriteFileData, so the counter meets the forks in
        // the order they are written.
        for (bool resource : {true, false}) {
            const SInt64 length = resource ? node->resourceLength : node->dataLength;
            if (length <= 0) continue;
            // With a limit of 20,000 a fork of 12,000 bytes is cached outright, while for one of
            // 50,000 the counter decides.
            const bool cache = length <= limit || counter.CacheNextItem(Int64(length));
            if (cache) {
                if (!countOnly) {
                    if (resource)
                        item.folder->CacheResourceFork(item.index);
                    else
                        item.folder->CacheDataFork(item.index);
                }
                cachedBytes += long(length);
                ++cachedHere;
            }
            // Forks left uncached are reported too, since the counter's next decision builds on
            // all that came before.
            counter.AddItem(Int64(length), cache);
        }
        cachedForks += cachedHere;
        slices.EndFile(cachedHere);
    }
    slices.Finish();
    if (bytes) *bytes = cachedBytes;
    if (items) *items = cachedForks;
    fProgress = nullptr;
}

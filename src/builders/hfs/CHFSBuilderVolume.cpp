// The volume header (HFS Plus) or master directory block (HFS), the volume
// bitmap, the empty extents file, and the production of the whole volume.
#include "src/builders/hfs/CHFSBuilder.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/builders/hfs/CCatalogFile.h"
#include "src/builders/hfs/CCatalogFileHFSExt.h"
#include "src/builders/hfs/CCatalogFileNames.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/builders/hfs/StHFSNameSwitcher.h"
#include "src/builders/iso/tLayoutInfo.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/text/TCFString.h"
#include "src/images/sectors/CSectorizer.h"
#include "src/builders/iso/CISOLayoutReadPlan.h"
#include "src/images/sectors/CForkReadAhead.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// HFS Plus volume header fields.
constexpr int kVHSignature = 0, kVHVersion = 2, kVHAttributes = 4, kVHLastMounted = 8, kVHCreateDate = 16,
              kVHModifyDate = 20, kVHFileCount = 32, kVHFolderCount = 36, kVHBlockSize = 40,
              kVHTotalBlocks = 44, kVHFreeBlocks = 48, kVHResourceClump = 56, kVHDataClump = 60,
              kVHNextCatalogID = 64, kVHWriteCount = 68, kVHEncodings = 72, kVHFinderInfo = 80, kVHAllocationFile = 112,
              kVHExtentsFile = 192, kVHCatalogFile = 272;
// Both formats use the same bit for an unmounted volume, so PrepareMasterDirectoryBlock writes
// this constant too, cut to 16 bits. The lock bit goes into the HFS Plus header only.
constexpr UInt32 kUnmountedAttribute = 0x100, kSoftwareLockAttribute = 0x8000;

// HFS master directory block fields.
constexpr int kMDBSignature = 0, kMDBCreated = 2, kMDBModified = 6, kMDBAttributes = 10, kMDBRootFiles = 12,
              kMDBBitmapStart = 14, kMDBAllocPtr = 16, kMDBBlocks = 18, kMDBBlockSize = 20,
              kMDBClumpSize = 24, kMDBFirstBlock = 28, kMDBNextCatalogID = 30, kMDBFreeBlocks = 34,
              kMDBVolumeName = 36, kMDBWriteCount = 70, kMDBExtentsClump = 74, kMDBCatalogClump = 78,
              kMDBRootFolders = 82, kMDBFileCount = 84, kMDBFolderCount = 88, kMDBFinderInfo = 92, kMDBExtentsSize = 130,
              kMDBExtentsExtents = 134, kMDBCatalogSize = 146, kMDBCatalogExtents = 150;
constexpr int kMaxVolumeNameLength = 27;

// The clump size repeats the low 32 bits of the logical size, read back from the same record, so
// the extent has to be made first.
void PutForkRecord(UInt8* at, UInt32 start, UInt32 count, UInt32 blockSize) {
    HFSPlusMakeExtent(start, count, blockSize, at);
    WriteBE32(at + kHFSPlusForkClumpSize, UInt32(ReadBE64(at + kHFSPlusForkLogicalSize)));
}

} // namespace

// Marks all blocks of the volume as used, which matches the free count of 0 in both headers, and
// leaves the rest of the buffer clear. The buffer has to cover at least blocks / 8 bytes, rounded
// up.
void CHFSBuilder::SetBitmap(long blocks, long bytes) {
    if (bytes != fBitmapSize) {
        delete[] fBitmap;
        fBitmap = nullptr;
        fBitmap = new UInt8[size_t(bytes)];
        fBitmapSize = bytes;
    }
    std::memset(fBitmap, 0, size_t(fBitmapSize));
    std::memset(fBitmap, 0xFF, size_t(blocks / 8));
    // The first block is the highest bit of a byte. With 21 blocks, two bytes are 0xFF and 5
    // blocks are left: 0xFF00 >> 5 is 0x7F8, whose low byte 0xF8 has its top 5 bits set.
    if (blocks % 8) fBitmap[blocks / 8] = UInt8(0xFF00 >> (blocks % 8));
}

void CHFSBuilder::PrepareVolumeHeader() {
    if (fMacOSExtended)
        PrepareHFSPlusHeader();
    else
        PrepareMasterDirectoryBlock();
    if (fProgress) fProgress->SetProgress(0);
    // Build passes on whatever fProgress holds by then, so progress during the writing needs an
    // indicator set after this call.
    fProgress = nullptr;
}

// The bitmap needs a bit for each block of the volume, its own blocks included, so its size and
// the total depend on each other and are found by repetition. The header fields are filled in once
// both are fixed.
void CHFSBuilder::PrepareHFSPlusHeader() {
    const long bs = fBlockSize;
    const long catalogBlocks = BytesToBlocks(Int64(fCatalog->GetCatalogFileSize()), bs) + 2;
    CCatalogFile* catalog = fCatalog;
    catalog->SetCatalogFileSize(catalogBlocks * bs);
    catalog->AdjustAllocationBlocksize(bs);

    const long headerBlocks = BytesToBlocks(Int64(kHeaderBufferSize), bs);
    const long extentsBlocks = BytesToBlocks(Int64(4096), bs);
    long bitmapBlocks = BytesToBlocks(Int64((fAllocationBlocks + 7) / 8), bs);
    // The forks take the same blocks wherever they start: the bitmap's size
    // is settled from their count first, so that they are placed once.
    const long layoutBlocks = CountLayoutBlocks(bs);
    // Take 4096-byte blocks, one header block, one extents block, 10 catalog blocks, 40000 layout
    // blocks and a guess of one bitmap block: with the closing block that is 40014, or 5002 bytes
    // of bits, so the bitmap grows to two blocks. The next round has 40015 blocks, still 5002
    // bytes, and the loop ends.
    for (;;) {
        long needed = BytesToBlocks(
            Int64((headerBlocks + extentsBlocks + bitmapBlocks + catalogBlocks + layoutBlocks + 1 + 7) / 8), bs);
        if (needed == bitmapBlocks) break;
        bitmapBlocks = needed;
    }
    long total = 0;
    for (;;) {
        // Here the files get their real places behind the four leading areas. Another round is
        // needed only if the total asks for a different bitmap size, since the files' starts would
        // then shift. The 1 added is the closing block, which holds the copy of the header.
        total = ApplyHFSLayout(headerBlocks + extentsBlocks + bitmapBlocks + catalogBlocks, bs, true) + 1;
        long needed = BytesToBlocks(Int64((total + 7) / 8), bs);
        if (needed == bitmapBlocks) break;
        bitmapBlocks = needed;
    }
    fAllocationBlocks = total;
    fBitmapBlocks = bitmapBlocks;
    fVolume512Blocks = total * (bs / 512);

    // Fields not written below have to read as zero. Clearing also wipes the boot blocks, so they
    // are put in afterwards.
    std::memset(fHeader, 0, sizeof fHeader);
    PutBootBlocks();
    UInt8* vh = GetMasterDirectoryBlock();
    CISORootDir* root = GetRoot();
    tDirItemInfo rootInfo{};
    root->GetDirItemInfo(0, rootInfo);
    TreeCounts counts = CountTree();
    WriteBE16(vh + kVHSignature, 0x482B); // 'H+'
    WriteBE16(vh + kVHVersion, 4);
    WriteBE32(vh + kVHAttributes, kUnmountedAttribute | (fVolumeLock ? kSoftwareLockAttribute : 0));
    WriteBE32(vh + kVHLastMounted, '8.10');
    WriteBE32(vh + kVHCreateDate, rootInfo.creationDate);
    WriteBE32(vh + kVHModifyDate, rootInfo.modificationDate);
    WriteBE32(vh + kVHFileCount, UInt32(counts.files));
    WriteBE32(vh + kVHFolderCount, UInt32(counts.folders));
    WriteBE32(vh + kVHBlockSize, UInt32(bs));
    WriteBE32(vh + kVHTotalBlocks, UInt32(total));
    WriteBE32(vh + kVHFreeBlocks, 0);
    WriteBE32(vh + kVHResourceClump, UInt32(bs));
    WriteBE32(vh + kVHDataClump, UInt32(bs));
    WriteBE32(vh + kVHNextCatalogID, fNextCatalogID);
    WriteBE32(vh + kVHWriteCount, 1);
    // The cast relies on fCatalog being a CCatalogFileHFSExt whenever fMacOSExtended is set.
    WriteBE64(vh + kVHEncodings, static_cast<CCatalogFileHFSExt*>(fCatalog)->GetEncodingsBitmap());
    BlessSystemFolder(vh + kVHFinderInfo);
    // The starts follow the order in which BuildHFSVolume writes these areas, so the two have to
    // change together. With one header block, two bitmap blocks and one extents block, the bitmap
    // starts at 1, the extents file at 3 and the catalog at 4.
    PutForkRecord(vh + kVHAllocationFile, UInt32(headerBlocks), UInt32(bitmapBlocks), UInt32(bs));
    PutForkRecord(vh + kVHExtentsFile, UInt32(headerBlocks + bitmapBlocks), UInt32(extentsBlocks),
                  UInt32(bs));
    PutForkRecord(vh + kVHCatalogFile, UInt32(headerBlocks + bitmapBlocks + extentsBlocks),
                  UInt32(catalogBlocks), UInt32(bs));

    // BuildHFSVolume copies fBitmapBlocks * bs bytes out of this buffer, so it may not be smaller
    // than that.
    SetBitmap(total, std::max(long(kBitmapBufferSize), bitmapBlocks * bs));
}

// The catalog's size is set beforehand in fHFSCatalogBytes: a smaller catalog is stretched to it
// and a larger one fails. No fitting loop is needed, because the HFS bitmap lies outside the
// allocation blocks.
void CHFSBuilder::PrepareMasterDirectoryBlock() {
    const long bs = fBlockSize;
    if (fCatalog->GetCatalogFileSize() > fHFSCatalogBytes) Fail(-50);
    fCatalog->SetCatalogFileSize(fHFSCatalogBytes);
    fCatalog->AdjustAllocationBlocksize(bs);
    fHFSOffset = 1;
    const long catalogBlocks = BytesToBlocks(Int64(fCatalog->GetCatalogFileSize()), bs);
    // The extra block is the extents file in block 0; the catalog starts at block 1 and the files
    // come after it.
    fAllocationBlocks = ApplyHFSLayout(catalogBlocks + 1, bs, false);
    // The 21 sectors outside the allocation blocks are the 19 ahead of block 0 and two at the end,
    // for the copy of this block and the last sector. 1000 blocks of 4096 bytes give 8000 + 21 =
    // 8021.
    fVolume512Blocks = fAllocationBlocks * (bs / 512) + 21;

    std::memset(fHeader, 0, sizeof fHeader);
    PutBootBlocks();
    UInt8* mdb = GetMasterDirectoryBlock();
    CISORootDir* root = GetRoot();
    tDirItemInfo rootInfo{};
    root->GetDirItemInfo(0, rootInfo);
    TreeCounts counts = CountTree();
    WriteBE16(mdb + kMDBSignature, 0x4244); // 'BD'
    WriteBE32(mdb + kMDBCreated, rootInfo.creationDate);
    WriteBE32(mdb + kMDBModified, rootInfo.modificationDate);
    WriteBE16(mdb + kMDBAttributes, UInt16(kUnmountedAttribute));
    WriteBE16(mdb + kMDBRootFiles, UInt16(root->GetNumFiles()));
    // Sectors 0 to 2 are the boot blocks and this block. The bitmap runs from 3 up to allocation
    // block 0 at sector 19: 16 sectors, or 65536 bits, enough for the 16-bit block count below.
    WriteBE16(mdb + kMDBBitmapStart, 3);
    WriteBE16(mdb + kMDBAllocPtr, 1);
    WriteBE16(mdb + kMDBBlocks, UInt16(fAllocationBlocks));
    WriteBE32(mdb + kMDBBlockSize, UInt32(bs));
    WriteBE32(mdb + kMDBClumpSize, UInt32(bs));
    WriteBE16(mdb + kMDBFirstBlock, 19);
    WriteBE32(mdb + kMDBNextCatalogID, fNextCatalogID);
    WriteBE16(mdb + kMDBFreeBlocks, 0);
    // The volume's name is its root folder's, as the catalog stores it.
    const CCatalogFileNames* names = fCatalog->GetStoredNames();
    if (!names) Fail(-50);
    Str31 name;
    names->GetHFSName(root->GetCatalogID(0), name);
    // The name field has 28 bytes, one of them the length; a catalog name of up to 31 characters
    // would run into the fields behind it.
    name[0] = UInt8(std::min<int>(name[0], kMaxVolumeNameLength));
    std::memcpy(mdb + kMDBVolumeName, name, size_t(name[0]) + 1);
    WriteBE32(mdb + kMDBWriteCount, 1000);
    WriteBE32(mdb + kMDBExtentsClump, UInt32(bs));
    WriteBE32(mdb + kMDBCatalogClump, UInt32(bs));
    WriteBE16(mdb + kMDBRootFolders, UInt16(root->GetNumSubDirectories()));
    WriteBE32(mdb + kMDBFileCount, UInt32(counts.files));
    WriteBE32(mdb + kMDBFolderCount, UInt32(counts.folders));
    BlessSystemFolder(mdb + kMDBFinderInfo);
    WriteBE32(mdb + kMDBExtentsSize, UInt32(bs));
    WriteBE16(mdb + kMDBExtentsExtents, 0);
    WriteBE16(mdb + kMDBExtentsExtents + 2, 1);
    WriteBE32(mdb + kMDBCatalogSize, UInt32(fCatalog->GetCatalogFileSize()));
    WriteBE16(mdb + kMDBCatalogExtents, 1);
    WriteBE16(mdb + kMDBCatalogExtents + 2, UInt16(catalogBlocks));

    SetBitmap(fAllocationBlocks, kBitmapBufferSize);
}

// Makes a B-tree of a header node alone; its root, depth and leaf fields stay 0 from the cleared
// buffer. The caller first sets the input block size to an allocation block, because an HFS node
// has 512 bytes while the headers record the file in whole blocks.
void CHFSBuilder::WriteEmptyExtentsFile(CSectorizer* sectorizer) {
    const long nodeSize = fMacOSExtended ? 4096 : 512;
    std::vector<UInt8> node(size_t(nodeSize), 0);
    UInt8* p = node.data();
    p[CBTree::kNodeKind] = UInt8(CBTree::kHeaderNode);
    WriteBE16(p + CBTree::kNodeRecords, 3);
    UInt8* header = p + CBTree::kNodeDescriptorSize;
    // An HFS extents file fills one allocation block: 4096 / 512 gives 8 nodes, 7 of them free.
    const UInt32 totalNodes = fMacOSExtended ? 1 : UInt32(fBlockSize / 512);
    WriteBE16(header + CBTree::kHeaderNodeSize, UInt16(nodeSize));
    WriteBE16(header + CBTree::kHeaderMaxKeyLength, fMacOSExtended ? 10 : 7);
    WriteBE32(header + CBTree::kHeaderTotalNodes, totalNodes);
    WriteBE32(header + CBTree::kHeaderFreeNodes, totalNodes - 1);
    WriteBE32(header + CBTree::kHeaderAttributes, fMacOSExtended ? CBTree::kBigKeysMask : 0);
    // The map's first bit stands for node 0, this header node, the only one in use.
    p[CBTree::kMapRecordOffset] = 0x80;
    // Record offsets are stored backwards from the node's end. The fourth tells where free space
    // begins; it equals the start of this table, as the map record takes all the room up to it.
    WriteBE16(p + nodeSize - 2, CBTree::kNodeDescriptorSize);
    WriteBE16(p + nodeSize - 4, CBTree::kUserDataRecordOffset);
    WriteBE16(p + nodeSize - 6, CBTree::kMapRecordOffset);
    WriteBE16(p + nodeSize - 8, UInt16(nodeSize - 8));
    sectorizer->CopyPtr(reinterpret_cast<const char*>(p), nodeSize, false);
}

// A hybrid's map goes into the ISO system area and places the Mac volume
// after the ISO directories; otherwise it is written ahead of the volume.
void CHFSBuilder::BuildPartitionMap(CSectorizer* sectorizer) {
    const unsigned char* tag = GetPartitionMapTag(UInt8(GetFileSystemType()));
    if (fHybrid) {
        Handle area = NewHandleClear(UPartitionMap::kMapAreaSize);
        FailNIL(area);
        // Directory sectors have 2048 bytes and the map counts in 512, hence the factor: 150
        // sectors become 600 blocks.
        UPartitionMap::CreatePartitionMap(*area, tag, GetNumDirectorySectors() * 4, fHFSOffset, fVolume512Blocks,
                                          &fBootCode);
        // The handle is disposed of here only on an error; after success this method no longer
        // touches it.
        if (OSErr err = SetSystemSectors(area, 0)) {
            DisposeHandle(area);
            Fail(err);
        }
        return;
    }
    UPartitionMap::CreatePartitionMap(reinterpret_cast<char*>(fPartitionMap), tag,
                                      fMacOSExtended ? UPartitionMap::kMapAreaBlocks : 0, fHFSOffset,
                                      fVolume512Blocks, &fBootCode);
    sectorizer->SetInputBlocksize(512);
    sectorizer->CopyPtr(reinterpret_cast<const char*>(fPartitionMap), UPartitionMap::kMapAreaSize, false);
}

OSErr CHFSBuilder::Build(CSectorizer* sectorizer) {
    if (!fPrepared || !fCatalog) return paramErr;
    sectorizer->SetProgressIndicator(fProgress);
    fProgress = nullptr;
    // Only the ISO directories of a hybrid write a pregap.
    const long first = fHybrid ? FirstSectorOfVolume(sectorizer) : sectorizer->GetCurrentSector();
    if (fHybrid) sectorizer->SetInputBlocksize(2048);
    // The files come last: their forks are read ahead while everything
    // before them is written.
    std::optional<CISOLayoutReadPlan> plan;
    // Declared after the plan, so it is destroyed first and does not outlive the plan it was
    // given.
    std::optional<CForkReadAhead> readAhead;
    if (CISOLayout* layout = GetPrivate()->fLayout) {
        plan.emplace(*layout, GetHFSFlags());
        readAhead.emplace(sectorizer, *plan);
    }
    if (fCreatePartitionMap || fHybrid) BuildPartitionMap(sectorizer);
    if (fHybrid) {
        // The switcher lives only while the ISO directories are written and is gone before the Mac
        // volume starts.
        StHFSNameSwitcher names(*this);
        GetRoot()->Offset(GetSessionStart());
        BuildDirectory(sectorizer);
    }
    BuildBootCode(sectorizer);
    BuildHFSVolume(sectorizer);
    CheckSectorsBuilt(sectorizer, first, GetNumSectors());
    return noErr;
}

// The nodes held in memory, the leaves as they are made (a few at a time),
// then zeros to the file's size.
void CHFSBuilder::WriteCatalogFile(CSectorizer* sectorizer) {
    constexpr long kLeavesAtOnce = 16;
    const long nodeSize = fCatalog->NodeSize(), total = fCatalog->GetNumNodes();
    long written = std::min(total, fCatalog->GetNodesHeld());
    sectorizer->SetInputBlocksize(nodeSize);
    sectorizer->CopyPtr(reinterpret_cast<const char*>(*fCatalog->GetHandle()), written * nodeSize, false);
    // Leaves that are not held come right behind the nodes in memory, so the catalog has to number
    // its nodes in that order. Batches bound the memory used: 40 leaves go out as 16, 16 and 8.
    if (!fCatalog->HoldsLeaves()) {
        const long leaves = fCatalog->GetLevelNodes(0);
        std::vector<UInt8> nodes(size_t(kLeavesAtOnce * nodeSize));
        for (long n = 0; n < leaves;) {
            const long count = std::min(kLeavesAtOnce, leaves - n);
            for (long k = 0; k < count; ++k)
                fCatalog->MakeLeafNode(n + k, nodes.data() + k * nodeSize);
            sectorizer->CopyPtr(reinterpret_cast<const char*>(nodes.data()), count * nodeSize, false);
            n += count;
            written += count;
        }
    }
    // The forks behind the catalog already have their places, so a tree that outgrew its file ends
    // the build.
    if (written > total) Fail(CBTree::kBadTreeErr);
    if (written < total) sectorizer->WriteNullBlocks(total - written, 0);
}

void CHFSBuilder::BuildHFSVolume(CSectorizer* sectorizer) {
    const long bs = fBlockSize;
    const char* header = reinterpret_cast<const char*>(fHeader);
    if (fMacOSExtended) {
        sectorizer->SetInputBlocksize(bs);
        sectorizer->CopyPtr(header, kHeaderBufferSize, false);
        sectorizer->CopyPtr(reinterpret_cast<const char*>(fBitmap), fBitmapBlocks * bs, false);
        WriteEmptyExtentsFile(sectorizer);
    } else {
        sectorizer->SetInputBlocksize(512);
        sectorizer->WriteNullBlocks(fHFSOffset, 0);
        sectorizer->CopyPtr(header, 3 * 512, false);
        sectorizer->CopyPtr(reinterpret_cast<const char*>(fBitmap), kBitmapBufferSize, false);
        sectorizer->SetInputBlocksize(bs);
        WriteEmptyExtentsFile(sectorizer);
    }
    WriteCatalogFile(sectorizer);

    // WriteCatalogFile left the block size at one node; the forks and gaps below are counted in
    // allocation blocks.
    sectorizer->SetInputBlocksize(bs);
    if (CISOLayout* layout = GetPrivate()->fLayout) {
        for (long i = 1; i <= layout->GetNumItems(); ++i) {
            tLayoutInfo* item = layout->GetItemPtr(i);
            // An item without a folder is a gap, and its entry is then the number of blocks to
            // leave empty, not an index.
            if (item->dirID == 0) {
                sectorizer->WriteNullBlocks(item->entry, 0);
            } else if (CISODir* dir = CISODir::ID2Dir(item->dirID)) {
                dir->WriteFileData(item->entry, sectorizer, GetHFSFlags());
            }
        }
    }
    sectorizer->SetInputBlocksize(512);
    // The copy of the header belongs in the second last 512-byte sector. With 4096-byte blocks, 6
    // zero sectors, the copy and a last zero sector fill the closing block of an HFS Plus volume.
    if (fMacOSExtended) sectorizer->WriteNullBlocks((bs - 1024) / 512, 0);
    sectorizer->CopyPtr(reinterpret_cast<const char*>(GetMasterDirectoryBlock()), 512, false);
    sectorizer->WriteNullBlocks(1, 0);
    sectorizer->FlushBuffer();
}

// Options, size estimates, catalog node IDs, the catalog and the placement of
// the forks.
#include "src/builders/CHFSBuilder.h"

#include "base/MacMemory.h"
#include "carbon/Sound.h"
#include "src/builders/CCatalogFileHFSExt.h"
#include "src/builders/CCatalogFileHFSStd.h"
#include "src/builders/CISOBuilderPrivate.h"
#include "src/builders/CISOLayout.h"
#include "src/builders/CISORootDir.h"
#include "src/builders/CLeafNodeListHFSExt.h"
#include "src/builders/CLeafNodeListHFSStd.h"
#include "src/builders/HFSPlusNames.h"
#include "src/builders/ISOFinalNames.h"
#include "src/builders/UBootDriver.h"
#include "src/builders/tLayoutInfo.h"
#include "src/foundation/CProgressIndicator.h"
#include "src/foundation/Fail.h"
#include "src/foundation/UMessenger.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The message that says why a standard HFS volume cannot hold the files.
constexpr short kHFSLimitsMessage = 235;
constexpr UInt32 kRootID = 2;
// Catalog node IDs below this are the format's own files.
constexpr UInt32 kFirstUserCatalogID = 16;

// Names an entry by folder and index. The id is a copy made at collection, so FixupCatalogIDs
// still compares the old IDs after it has begun assigning new ones.
struct CatalogIDInfo {
    CISODir* dir;
    long index;
    UInt32 id;
};

// Lists a folder's entry before its contents, which gives the tree order that decides who keeps a
// repeated ID.
void CollectCatalogIDs(CISODir* dir, std::vector<CatalogIDInfo>& out) {
    for (long i = 1; i <= dir->GetNumItems(); ++i) {
        tISONode* node = dir->GetNodePtr(i);
        out.push_back({dir, i, node->catalogID});
        if (node->subdirectory) CollectCatalogIDs(node->subdirectory, out);
    }
}

// A folder's ID is held twice, in its entry and in its directory object; both must change
// together.
void SetCatalogID(const CatalogIDInfo& item, UInt32 id) {
    tISONode* node = item.dir->GetNodePtr(item.index);
    node->catalogID = id;
    if (node->subdirectory) node->subdirectory->fCatalogID = id;
}

// The catalog's records of a folder and those below: the folder's thread,
// the root's own record, a record per entry and, when asked, a thread per
// file. HFS Plus readers find files by ID through their threads, so an HFS
// Plus catalog has one for every file.
void AddLeafRecords(CISODir* dir, CLeafNodeList& list, bool isRoot, bool fileThreads,
                    CProgressIndicator* progress) {
    // Index 0 stands for the folder itself, and the last argument asks for a thread record instead
    // of the item's own.
    list.AddItem(dir, 0, true);
    // Other folders get their own record from the loop over their parent's entries; the root has
    // no parent here to do it.
    if (isRoot) list.AddItem(dir, 0, false);
    for (long i = 1; i <= dir->GetNumItems(); ++i) {
        tISONode* node = dir->GetNodePtr(i);
        list.AddItem(dir, i, false);
        if (progress) progress->UpdateProgress(1);
        // A subfolder's thread is added when the second loop descends into it.
        if (node->subdirectory) continue;
        if (fileThreads) {
            node->flagsB |= kISONodeFileThread;
            list.AddItem(dir, i, true);
        } else {
            // Cleared explicitly so that a mark from an earlier HFS Plus catalog does not survive
            // into a standard one.
            node->flagsB &= UInt8(~kISONodeFileThread);
        }
    }
    for (long i = 1; i <= dir->GetNumItems(); ++i)
        if (CISODir* sub = dir->GetNodePtr(i)->subdirectory)
            AddLeafRecords(sub, list, false, fileThreads, progress);
}

// These are Pascal strings whose first byte, in octal, is the length: \024 is 20 characters.
// Change it along with the text.
const unsigned char kTagHFS[] = "\024Kavor ^0 HFS Builder";
const unsigned char kTagHFSHybrid[] = "\033Kavor ^0 HFS/Joliet Builder";
const unsigned char kTagHFSPlus[] = "\025Kavor ^0 HFS+ Builder";
const unsigned char kTagHFSPlusHybrid[] = "\034Kavor ^0 HFS+/Joliet Builder";

} // namespace

CHFSBuilder::CHFSBuilder() {
    SetNaming(kNamingMac);
    SetDiscType(0);
    SetIgnoreExistingSessions(1);
    // Checked before the bitmap is allocated, because the destructor does not run for an object
    // whose constructor throws.
    if (!InitHFSPlusNameTransformer()) Fail(-911);
    fBitmap = new UInt8[kBitmapBufferSize]();
    fBitmapSize = kBitmapBufferSize;
    std::memset(fPartitionMap, 0, sizeof fPartitionMap);
    std::memset(fHeader, 0, sizeof fHeader);
}

CHFSBuilder::~CHFSBuilder() {
    delete fCatalog;
    delete[] fBitmap;
    UBootDriver::DisposeBootCode(fBootCode);
}

const unsigned char* CHFSBuilder::GetPartitionMapTag(unsigned char type) {
    switch (type) {
    case kHFSHybrid:
        return kTagHFSHybrid;
    case kHFSPlus:
        return kTagHFSPlus;
    case kHFSPlusHybrid:
        return kTagHFSPlusHybrid;
    default:
        return kTagHFS;
    }
}

// Rounds up, so 4097 bytes in blocks of 4096 take 2 and 0 bytes take 0. Only the low 32 bits of
// the result are kept, so the count must fit in them.
long CHFSBuilder::BytesToBlocks(Int64 bytes, long blockSize) {
    return long(((bytes + Int64(blockSize - 1)) / Int64(blockSize)).Lo32());
}

// The ISO half of a hybrid disc is not made by this builder: only the plain
// HFS and HFS Plus types are taken.
void CHFSBuilder::SetFileSystemType(short type) {
    if (type == kHFS || type == kHFSPlus) SetIsMacOSExtended(type == kHFSPlus);
}

short CHFSBuilder::GetFileSystemType() {
    return fMacOSExtended ? kHFSPlus : kHFS;
}

// Switching the format also resets the block size to that format's default.
void CHFSBuilder::SetIsMacOSExtended(bool extended) {
    fMacOSExtended = extended;
    fBlockSize = extended ? kHFSPlusBlockSize : kHFSBlockSize;
}

short CHFSBuilder::GetHFSFlags() {
    return short(GetPrivate()->GetFlags() | kISOFlagApple);
}

void CHFSBuilder::DoneBuilding() {
    CISOBuilder::DoneBuilding();
    // Makes GetApproximateNumSectors work out the size afresh the next time.
    fPrepared = false;
}

CHFSBuilder::TreeCounts CHFSBuilder::CountTree() {
    TreeCounts counts = {0, 0};
    if (CISODir* root = GetRoot()) {
        counts.folders = root->CountDirectories();
        tISOTreeInfo info{};
        GetInfo(info, 0);
        counts.files = info.files;
    }
    return counts;
}

long CHFSBuilder::CalcNumAllocationBlocks(long blockSize, tISOTreeInfo* info) {
    CISODir* root = GetRoot();
    if (!root) return 0;
    // A size of 0 means the default for standard HFS only; for HFS Plus the caller must pass a
    // real size, since it becomes a divisor.
    if (!fMacOSExtended && blockSize == 0) blockSize = fBlockSize;
    long forkBlocks = 0;
    root->CountAllocationBlocks(forkBlocks, blockSize);
    tISOTreeInfo own{};
    if (!info) info = &own;
    GetInfo(*info, 0);
    TreeCounts counts = CountTree();
    // Allows two records for each folder and file and four records to a catalog node, so the
    // variable counts nodes from here on. For standard HFS with 10 folders and 100 files: 225 / 4
    // gives 56, plus 21 is 77, plus a fifth is 92 nodes, or 47104 bytes. In blocks of 2048 that is
    // 23, to which the forks and one more block are added.
    long records = ((counts.folders + 1 + counts.files) * 2 + 3) / 4;
    records += fMacOSExtended ? 1 : 21;
    records += records * 20 / 100;
    if (fMacOSExtended) return BytesToBlocks(Int64(records) * 4096, blockSize) + forkBlocks + 6;
    fHFSCatalogBytes = records * 512;
    return BytesToBlocks(Int64(fHFSCatalogBytes), blockSize) + forkBlocks + 1;
}

// Converts the estimate to 512-byte units and keeps the allocation block count in
// fAllocationBlocks. HFS Plus ignores the size passed in and uses fBlockSize. For standard HFS,
// 1000 blocks of 2048 bytes give 1000 * 4 + 21 = 4021.
long CHFSBuilder::GetNum512Blocks(long blockSize, long* blocks, tISOTreeInfo* info) {
    if (fMacOSExtended) {
        fAllocationBlocks = CalcNumAllocationBlocks(fBlockSize, info);
        if (blocks) *blocks = fAllocationBlocks;
        return fAllocationBlocks * (fBlockSize / 512);
    }
    if (blockSize == 0) blockSize = fBlockSize;
    fAllocationBlocks = CalcNumAllocationBlocks(blockSize, info);
    if (blocks) *blocks = fAllocationBlocks;
    return fAllocationBlocks * (blockSize / 512) + 21;
}

long CHFSBuilder::CalcHFSDiskSectors(unsigned long blocks512) {
    fHFSOffset = fMacOSExtended ? 0 : 1;
    // Four 512-byte blocks fill a 2048-byte sector, rounded up: 4021 blocks and an offset of 1
    // make 4025 / 4 = 1006 sectors, before boot code and partition map.
    long sectors = long((blocks512 + fHFSOffset + 3) / 4) + long(fBootCode.totalSectors);
    if (fCreatePartitionMap) sectors += UPartitionMap::kMapAreaSize / 2048;
    return sectors;
}

long CHFSBuilder::GetHFSSectors(tISOTreeInfo* info) {
    long sectors = CalcHFSDiskSectors(GetNum512Blocks(0, nullptr, info));
    GetPrivate()->fSectorCount = sectors;
    return sectors;
}

long CHFSBuilder::GetApproximateNumSectors(tISOTreeInfo* out) {
    tISOTreeInfo info{};
    if (GetRoot()) GetInfo(info, 0);
    fLargestFile = info.largestFile;
    fLongestName = info.longestName;
    if (out) *out = info;
    if (!GetRoot()) {
        GetPrivate()->fSectorCount = 0;
        return 0;
    }
    // After PrepareToBuild the stored count comes from the finished layout, and an estimate must
    // not overwrite it.
    if (!fPrepared) GetHFSSectors(&info);
    return GetPrivate()->fSectorCount;
}

// Every item gets a catalog node ID of its own: IDs of the source volumes are
// kept where they are unique; the root is 2; missing and repeated IDs (the
// second holder of a repeated one) get new IDs above all others and never
// below the first ID the format leaves to files and folders.
void CHFSBuilder::FixupCatalogIDs() {
    CISORootDir* root = GetRoot();
    if (!root) return;
    root->fCatalogID = kRootID;
    std::vector<CatalogIDInfo> items;
    CollectCatalogIDs(root, items);
    // The sort must be stable: among equal IDs the first in tree order then keeps its ID.
    std::stable_sort(items.begin(), items.end(),
                     [](const CatalogIDInfo& a, const CatalogIDInfo& b) { return a.id < b.id; });
    UInt32 next = kFirstUserCatalogID;
    for (const CatalogIDInfo& item : items)
        next = std::max(next, item.id + 1);
    UInt32 previous = 0;
    // IDs 0, 20, 20 and 31 start next at 32: the 0 becomes 32, the first 20 stays, the second
    // becomes 33, 31 stays, and fNextCatalogID ends as 34.
    for (const CatalogIDInfo& item : items) {
        UInt32 id = item.id;
        if (id < kFirstUserCatalogID || id == previous) {
            SetCatalogID(item, next++);
        }
        previous = id;
    }
    fNextCatalogID = next;
}

void CHFSBuilder::CreateCatalogFile() {
    delete fCatalog;
    // Nulled at once, so that leaving early or failing below leaves no pointer to the deleted
    // catalog.
    fCatalog = nullptr;
    CISORootDir* root = GetRoot();
    if (!root) return;
    TreeCounts counts = CountTree();
    if (fProgress) fProgress->SetTotalToDo(counts.folders + counts.files);
    if (fMacOSExtended) {
        // Declared before the list that refers to it, so the list is destroyed first. The member
        // takes ownership only once the catalog is complete; a failure before that frees it.
        auto catalog = std::make_unique<CCatalogFileHFSExt>();
        CLeafNodeListHFSExt list(catalog.get());
        // Room for the most that AddLeafRecords can add: a record and a thread per item, and two
        // for the root.
        list.Resize(2 * (counts.folders + counts.files) + 2);
        AddLeafRecords(root, list, true, true, fProgress);
        list.Sort();
        catalog->CreateFromLeafNodeList(&list, true);
        fCatalog = catalog.release();
    } else {
        auto catalog = std::make_unique<CCatalogFileHFSStd>();
        CLeafNodeListHFSStd list(catalog.get());
        list.Resize(2 * (counts.folders + counts.files) + 2);
        AddLeafRecords(root, list, true, false, fProgress);
        list.Sort();
        catalog->CreateFromLeafNodeList(&list, false);
        fCatalog = catalog.release();
    }
}

// Walks the layout in order and gives each file's start to its catalog record, returning the
// position after the last item. Without a layout, start comes back unchanged.
long CHFSBuilder::ApplyHFSLayout(long start, long blockSize, bool isHFSPlus) {
    CISOLayout* layout = GetPrivate()->fLayout;
    if (!layout) return start;
    for (long i = 1; i <= layout->GetNumItems(); ++i) {
        tLayoutInfo* item = layout->GetItemPtr(i);
        // An item without a directory is a gap: its entry field is then a distance to skip, not an
        // index.
        if (item->dirID == 0) {
            start += item->entry;
            continue;
        }
        CISODir* dir = CISODir::ID2Dir(item->dirID);
        if (!dir) Fail(-50);
        long parentID = long(dir->GetCatalogID(0));
        OSErr err;
        // The catalog finds a file by parent ID and name, so the name must be in the form of that
        // catalog: Unicode for HFS Plus, a short Pascal string for standard HFS.
        if (isHFSPlus) {
            HFSUniStr255 name;
            unsigned long encoding = 0;
            FailOSErr(dir->GetMacName(name, item->entry, &encoding));
            // Passes start by address, so that placing one file can move the position on for the
            // next.
            err = fCatalog->SetFileStart(parentID, name, &start, blockSize);
        } else {
            Str255 name;
            CCatalogFileHFSStd::GetShortMacName(dir, name, item->entry);
            err = fCatalog->SetFileStart(parentID, name, &start, blockSize);
        }
        FailOSErr(err);
    }
    return start;
}

// The user hears and reads why the disc cannot be a standard HFS volume; the
// failure itself ends the build quietly.
void CHFSBuilder::FailForHFSLimits() {
    SysBeep(1);
    UMessenger::PostMessage(kHFSLimitsMessage, 1);
    Fail(kSilentErr);
}

// The order matters: catalog IDs must be final before the catalog is made from them, and the
// catalog must exist before forks can be placed in it.
void CHFSBuilder::PrepareToBuild() {
    CISORootDir* root = GetRoot();
    if (!root) Fail(-50);
    tISOTreeInfo info{};
    GetInfo(info, 0);
    fLargestFile = info.largestFile;
    fLongestName = info.longestName;
    // Tested first, so that a name too long for standard HFS stops the build before any ID is
    // changed or catalog made.
    if (!fMacOSExtended && fLongestName > CCatalogFileHFSStd::kMaxNameLength) FailForHFSLimits();
    FixupCatalogIDs();
    CreateCatalogFile();
    if (!fMacOSExtended) {
        long blocks = 0;
        GetNum512Blocks(0, &blocks, &info);
        // Standard HFS keeps fork lengths in signed 32 bits, so a file may have at most 2147483647
        // bytes; blocks counts allocation blocks here, not 512-byte ones.
        if (fLargestFile > Int64(0x7FFFFFFF) || blocks > kMaxHFSBlocks) FailForHFSLimits();
    } else {
        // Called for its side effect of setting fAllocationBlocks; the result is not needed.
        GetNum512Blocks(0, nullptr, &info);
    }
    CreateLayout();
    PrepareVolumeHeader();
    // Replaces the estimated sector count with one based on the volume size known after layout and
    // header.
    GetPrivate()->fSectorCount = CalcHFSDiskSectors(UInt32(fVolume512Blocks));
    fCatalog->ReadTreeIntoMemory();
    // Set last, so a first preparation that fails leaves the builder still estimating its size.
    fPrepared = true;
}

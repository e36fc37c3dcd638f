// Options, size estimates, catalog node IDs, the catalog and the placement of
// the forks.
#include "src/builders/hfs/CHFSBuilder.h"

#include "base/MacMemory.h"
#include "carbon/processes/Sound.h"
#include "src/builders/hfs/CCatalogFileHFSExt.h"
#include "src/builders/hfs/CCatalogFileHFSStd.h"
#include "src/builders/hfs/CCatalogFileNames.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/hfs/CLeafNodeListHFSExt.h"
#include "src/builders/hfs/CLeafNodeListHFSStd.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/builders/names/ISOFinalNames.h"
#include "src/builders/hfs/StHFSNameSwitcher.h"
#include "src/builders/hfs/UBootDriver.h"
#include "src/builders/iso/tISOVolumeRef.h"
#include "src/foundation/collections/CArray.h"
#include "src/builders/iso/tLayoutInfo.h"
#include "src/disc/kinds/UMP3Disc.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/UMessenger.h"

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
constexpr int kMaxVolumeNameLength = 27;
// The scratch block of the trial run of the ISO directories, in sectors.

struct CatalogIDInfo {
    CISODir* dir;
    long index;
    UInt32 id;
};

void CollectCatalogIDs(CISODir* dir, std::vector<CatalogIDInfo>& out) {
    for (long i = 1; i <= dir->GetNumItems(); ++i) {
        tISONode* node = dir->GetNodePtr(i);
        out.push_back({dir, i, node->catalogID});
        if (node->subdirectory) CollectCatalogIDs(node->subdirectory, out);
    }
}

void SetCatalogID(const CatalogIDInfo& item, UInt32 id) {
    tISONode* node = item.dir->GetNodePtr(item.index);
    node->catalogID = id;
    if (node->subdirectory) node->subdirectory->fCatalogID = id;
}

// The longest name of the tree in the form HFS stores it, in bytes.
long LongestHFSName(CISODir* dir) {
    long longest = 0;
    for (long i = 1; i <= dir->GetNumItems(); ++i) {
        tISONode* node = dir->GetNodePtr(i);
        longest = std::max(longest, long(HFSStoredName(TCFString(node->macName)).size()));
        if (node->subdirectory) longest = std::max(longest, LongestHFSName(node->subdirectory));
    }
    return longest;
}

const unsigned char kTagHFS[] = "\024Kavor ^0 HFS Builder";
const unsigned char kTagHFSHybrid[] = "\033Kavor ^0 HFS/Joliet Builder";
const unsigned char kTagHFSPlus[] = "\025Kavor ^0 HFS+ Builder";
const unsigned char kTagHFSPlusHybrid[] = "\034Kavor ^0 HFS+/Joliet Builder";

} // namespace

CHFSBuilder::CHFSBuilder() : fVolumeRefs(sizeof(tISOVolumeRef), 3) {
    SetNaming(kNamingMac);
    SetDiscType(0);
    SetIgnoreExistingSessions(1);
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

long CHFSBuilder::BytesToBlocks(Int64 bytes, long blockSize) {
    return long(((bytes + Int64(blockSize - 1)) / Int64(blockSize)).Lo32());
}

// Types 1 to 4: HFS, HFS with ISO 9660, HFS Plus, HFS Plus with ISO 9660.
void CHFSBuilder::SetFileSystemType(short type) {
    if (type < kHFS || type > kHFSPlusHybrid) return;
    SetIsHybrid(type == kHFSHybrid || type == kHFSPlusHybrid);
    SetIsMacOSExtended(type == kHFSPlus || type == kHFSPlusHybrid);
}

short CHFSBuilder::GetFileSystemType() {
    return short((fMacOSExtended ? kHFSPlus : kHFS) + (fHybrid ? 1 : 0));
}

void CHFSBuilder::SetIsHybrid(bool hybrid) {
    if (hybrid == fHybrid) return;
    fHybrid = hybrid;
    if (hybrid) fCreatePartitionMap = true;
    SetSystemSectors(nullptr, 0);
}

void CHFSBuilder::SortForHFS() {
    if (CISORootDir* root = GetRoot()) root->SortAll(CISODir::CompareMacNames);
}

void CHFSBuilder::SortForISO() {
    if (CISORootDir* root = GetRoot()) root->SortAll(CISODir::CompareISONames);
}

void CHFSBuilder::SetIsMacOSExtended(bool extended) {
    fMacOSExtended = extended;
    fBlockSize = extended ? kHFSPlusBlockSize : kHFSBlockSize;
}

short CHFSBuilder::GetHFSFlags() {
    return short(GetPrivate()->GetFlags() | kISOFlagApple);
}

void CHFSBuilder::DoneBuilding() {
    CISOBuilder::DoneBuilding();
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
    if (!fMacOSExtended && blockSize == 0) blockSize = fBlockSize;
    long forkBlocks = 0;
    root->CountAllocationBlocks(forkBlocks, blockSize);
    tISOTreeInfo own{};
    if (!info) info = &own;
    GetInfo(*info, 0);
    TreeCounts counts = CountTree();
    long records = ((counts.folders + 1 + counts.files) * 2 + 3) / 4;
    records += fMacOSExtended ? 1 : 21;
    records += records * 20 / 100;
    if (fMacOSExtended) return BytesToBlocks(Int64(records) * 4096, blockSize) + forkBlocks + 6;
    fHFSCatalogBytes = records * 512;
    return BytesToBlocks(Int64(fHFSCatalogBytes), blockSize) + forkBlocks + 1;
}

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
    long sectors = long((blocks512 + fHFSOffset + 3) / 4) + long(fBootCode.totalSectors);
    // A hybrid's map lies in the ISO system area.
    if (fCreatePartitionMap && !fHybrid) sectors += UPartitionMap::kMapAreaSize / 2048;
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
    if (fPrepared) return GetPrivate()->fSectorCount;
    long sectors = GetHFSSectors(&info);
    if (fHybrid) {
        // The ISO directories ahead of the Mac volume: system area,
        // descriptors, both pairs of path tables and the directories.
        const long folders = info.directories;
        const long recordBytes = GetNaming() == kNamingMac ? 40 : 20;
        sectors += info.directorySectors +
                   2 * ((folders * recordBytes + 2047) / 2048 + (folders * 40 + 2047) / 2048) + 19;
        GetPrivate()->fSectorCount = sectors;
    }
    return sectors;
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
    std::stable_sort(items.begin(), items.end(),
                     [](const CatalogIDInfo& a, const CatalogIDInfo& b) { return a.id < b.id; });
    UInt32 next = kFirstUserCatalogID;
    for (const CatalogIDInfo& item : items)
        next = std::max(next, item.id + 1);
    UInt32 previous = 0;
    for (const CatalogIDInfo& item : items) {
        UInt32 id = item.id;
        if (id < kFirstUserCatalogID || id == previous) {
            SetCatalogID(item, next++);
        }
        previous = id;
    }
    // Items of other volumes than the first may repeat its IDs: they are
    // numbered afresh above every ID in use.
    root->StreamLineCatalogIDs(FirstVolumeRef(), next);
    fNextCatalogID = next + 1;
}

short CHFSBuilder::FirstVolumeRef() {
    CArray volumes(sizeof(tISOVolumeRef), 4);
    GetVolumeRefs(volumes);
    if (volumes.GetNumItems() < 1) return 0;
    tISOVolumeRef first{};
    volumes.GetArrayItem(&first, 1);
    return first.vRefNum;
}

void CHFSBuilder::CreateCatalogFile() {
    delete fCatalog;
    fCatalog = nullptr;
    CISORootDir* root = GetRoot();
    if (!root) return;
    TreeCounts counts = CountTree();
    if (fProgress) fProgress->SetTotalToDo(counts.folders + counts.files);
    // The catalog is only written: its leaves are made as they are, so that
    // the biggest part of it is never held.
    std::unique_ptr<CCatalogFile> catalog;
    std::unique_ptr<CLeafNodeList> list;
    if (fMacOSExtended) {
        auto plus = std::make_unique<CCatalogFileHFSExt>();
        list = std::make_unique<CLeafNodeListHFSExt>(plus.get());
        catalog = std::move(plus);
    } else {
        auto standard = std::make_unique<CCatalogFileHFSStd>();
        list = std::make_unique<CLeafNodeListHFSStd>(standard.get());
        catalog = std::move(standard);
    }
    list->Resize(2 * (counts.folders + counts.files) + 2);
    root->CreateLeafNodeListAll(list.get(), fProgress, fMacOSExtended);
    list->Sort();
    catalog->KeepStoredNames(list->ShareStoredNames());
    catalog->CreateForWriting(std::move(list), fMacOSExtended);
    fCatalog = catalog.release();
}

// What ApplyHFSLayout moves its start by, counted from the items' lengths
// without looking their records up.
long CHFSBuilder::CountLayoutBlocks(long blockSize) {
    CISOLayout* layout = GetPrivate()->fLayout;
    if (!layout) return 0;
    long blocks = 0;
    for (long i = 1; i <= layout->GetNumItems(); ++i) {
        tLayoutInfo* item = layout->GetItemPtr(i);
        if (item->dirID == 0) {
            blocks += item->entry;
            continue;
        }
        CISODir* dir = CISODir::ID2Dir(item->dirID);
        tDirItemInfo info{};
        if (!dir || dir->GetDirItemInfo(item->entry, info) != noErr) continue;
        blocks += BytesToBlocks(info.dataLength, blockSize) + BytesToBlocks(Int64(info.resourceLength), blockSize);
    }
    return blocks;
}

long CHFSBuilder::ApplyHFSLayout(long start, long blockSize, bool isHFSPlus) {
    CISOLayout* layout = GetPrivate()->fLayout;
    if (!layout) return start;
    fCatalog->ForgetFileStarts(layout->GetNumItems());
    for (long i = 1; i <= layout->GetNumItems(); ++i) {
        tLayoutInfo* item = layout->GetItemPtr(i);
        if (item->dirID == 0) {
            start += item->entry;
            continue;
        }
        CISODir* dir = CISODir::ID2Dir(item->dirID);
        if (!dir) Fail(-50);
        // Where the forks lie on the disc, for the ISO records of a hybrid.
        long block512 = isHFSPlus ? start * (blockSize / 512) : fHFSOffset + start * (blockSize / 512) + 19;
        long sector = block512 / 4 + GetNumDirectorySectors() + long(fBootCode.totalSectors);
        dir->SetStartBlock(item->entry, &sector, GetHFSFlags(), blockSize / 2048);
        tDirItemInfo info{};
        FailOSErr(dir->GetDirItemInfo(item->entry, info));
        fCatalog->NoteFileStart(dir->GetCatalogID(item->entry), start, blockSize);
        start += BytesToBlocks(info.dataLength, blockSize) + BytesToBlocks(Int64(info.resourceLength), blockSize);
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

// An HFS volume name holds at most 27 characters; the tree's root takes the
// cut name before anything is made from it.
void CHFSBuilder::CutVolumeName() {
    CISORootDir* root = GetRoot();
    TCFString name;
    if (root->GetMacName(name, 0) != noErr) return;
    Str255 text;
    name.PString(text, 255);
    if (text[0] <= kMaxVolumeNameLength) return;
    text[0] = kMaxVolumeNameLength;
    root->SetMacName(TCFString(text), 0);
}

// A trial run of the ISO directories under ISO naming into a small scratch
// block fixes every directory's place and size and where the directory area
// ends, which is where the Mac volume of a hybrid begins.
void CHFSBuilder::PrepareISODirectories() {
    SetNaming(kNamingJoliet);
    CreateISONames(0, true);
    StHFSNameSwitcher names(*this);
    RunDirectoryTrial();
}

void CHFSBuilder::PrepareToBuild() {
    CISORootDir* root = GetRoot();
    if (!root) Fail(-50);
    CutVolumeName();
    tISOTreeInfo info{};
    GetInfo(info, 0);
    fLargestFile = info.largestFile;
    fLongestName = info.longestName;
    // HFS names are counted in the Mac Roman bytes they are stored in.
    if (!fMacOSExtended && LongestHFSName(root) > CCatalogFileHFSStd::kMaxNameLength) FailForHFSLimits();
    if (fMP3Disc) UMP3Disc::FixupMP3Extensions(*this);
    if (fHybrid) {
        SetNaming(kNamingMac);
        SortForHFS();
        GetPrivate()->fSharedSectors = 0;
    }
    GetVolumeRefs(fVolumeRefs);
    if (fIncludeDTDBFiles) FixupDesktopFiles(fVolumeRefs);
    FindBootableSystemFolder();
    if (fHybrid) PrepareISODirectories();
    FixupCatalogIDs();
    FixupFolderViews();
    CreateCatalogFile();
    if (!fMacOSExtended) {
        long blocks = 0;
        GetNum512Blocks(0, &blocks, &info);
        if (fLargestFile > Int64(0x7FFFFFFF) || blocks > kMaxHFSBlocks) FailForHFSLimits();
    } else {
        GetNum512Blocks(0, nullptr, &info);
    }
    CreateLayout();
    PrepareVolumeHeader();
    long sectors = CalcHFSDiskSectors(UInt32(fVolume512Blocks));
    if (fHybrid) sectors += GetNumDirectorySectors();
    GetPrivate()->fSectorCount = sectors;
    fCatalog->ReadTreeIntoMemory();
    fPrepared = true;
}

// The UDF bridge builder: options, sizing and the two passes of production.
#include "src/builders/udf/CUDFBuilder.h"

#include "base/Endian.h"
#include "src/builders/dvdvideo/UDVDVideoFormatter.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISOVolumeRef.h"
#include "src/builders/names/ISOFinalNames.h"
#include "src/builders/udf/StUDFNameSwitcher.h"
#include "src/builders/udf/UDFStructures.h"
#include "src/images/sectors/CMemSectorizer.h"
#include "src/builders/iso/CISOLayoutReadPlan.h"
#include "src/images/sectors/CForkReadAhead.h"

#include <cstring>
#include <vector>

namespace {

constexpr long kTrialRunSectors = 16;
constexpr long kRawSectorSize = 2352;
constexpr long kVolumeMultiple = 16;
constexpr short kUDFTargetFileSystem = 2;
const TCFString kVideoTSName("VIDEO_TS");

// Rounds up to a whole multiple: 33 with a multiple of 16 gives 48, and 48 stays 48.
long RoundUp(long value, long multiple) { return (value + multiple - 1) / multiple * multiple; }

long CeilDiv(long a, long b) { return (a + b - 1) / b; }

// The root's VIDEO_TS folder goes first, the others keep their order.
void MoveVideoTSFirst(CISORootDir* root) {
    // Items count from 1, so a folder at index 1 needs no move, and a plain file of that name
    // stays where it is.
    long index = root->FindMacName(kVideoTSName);
    if (index <= 1 || !root->IsDirectory(index)) return;
    tISONode moved = *root->GetNodePtr(index);
    // The earlier nodes move down one place, last first, so none is overwritten before it is
    // copied. With the folder at 3, node 2 goes to 3 and node 1 to 2; the saved copy then fills 1.
    for (long i = index; i > 1; --i)
        *root->GetNodePtr(i) = *root->GetNodePtr(i - 1);
    *root->GetNodePtr(1) = moved;
}

} // namespace

CUDFBuilder::CUDFBuilder() : fVolumeRefs(sizeof(tISOVolumeRef), 4) {
    SetNaming(kNamingMac);
    fPrivate->fTargetFileSystem = kUDFTargetFileSystem;
    SetDiscType(0);
    SetUseAppleExtensions(0);
    // Taken once, so the descriptors of the dry pass and of the real one carry the same time.
    udf::MacTime2UDF(CISOBuilderPrivate::GetCurrentDateTime(), fRecordingTime);
}

CUDFBuilder::~CUDFBuilder() = default;

short CUDFBuilder::MakeUDFFlags(short flags) const {
    return fUDFDiscType <= 1 ? short(flags | kISOFlagUDF) : flags;
}

short CUDFBuilder::GetUDFFlags() const { return MakeUDFFlags(fPrivate->GetFlags()); }

void CUDFBuilder::SortForUDF() {
    CISORootDir* root = fPrivate->fRoot;
    if (!root) return;
    root->SortAll(CISODir::CompareMacNames);
    // The move has to follow the sort, which would otherwise put the folder back among the other
    // names.
    if (UDVDVideoFormatter::IsDVDVideo(this, nullptr)) MoveVideoTSFirst(root);
}

void CUDFBuilder::SortForISO() {
    if (fPrivate->fRoot) fPrivate->fRoot->SortAll(CISODir::CompareISONames);
}

void CUDFBuilder::MakeISONames(unsigned char naming) {
    StUDFNameSwitcher names(this, naming);
    CreateISONames(0, 1);
}

// UDFBuildDirectory sets this number only when it reaches the file set descriptor. What it writes
// earlier in a pass therefore gets the start found by the pass before.
long CUDFBuilder::PartitionStart() { return fPrivate->fRoot ? fPrivate->fRoot->GetUDFPartStartBlock() : 0; }

// The last sector is left out because it holds the closing anchor. With 4800 sectors and a start
// of 300 the length is 4499, covering sectors 300 to 4798.
long CUDFBuilder::PartitionLength() { return fPrivate->fSectorCount - PartitionStart() - 1; }

void CUDFBuilder::PrepareToBuild() {
    CISOBuilderPrivate& p = *fPrivate;
    RemoveDesktopFiles();
    if (!p.fRoot) {
        p.fSectorCount = 0;
        return;
    }
    // Decided first, because both the volume references and the Joliet choice below depend on it.
    fDVDVideoOnly = p.fRoot->GetNumItems() > 0 && UDVDVideoFormatter::IsDVDVideoOnly(this);

    while (fVolumeRefs.GetNumItems() > 0) fVolumeRefs.DeleteItem(fVolumeRefs.GetNumItems());
    if (!fDVDVideoOnly) GetVolumeRefs(fVolumeRefs);
    FixupDesktopFiles(fVolumeRefs);
    FixupFolderViews();

    // Plain ISO naming is kept unless Joliet is allowed, the tree holds more than DVD-Video, and a
    // trial run of the ISO names leaves bad ones.
    fISONaming = kNamingISO;
    if (fAllowJoliet && !fDVDVideoOnly) {
        StUDFNameSwitcher names(this, kNamingISO);
        CreateISONames(0, 1);
        if (GetBadNames(nullptr, 0) > 0) fISONaming = kNamingJoliet;
    }

    // The tree must be in UDF order before the layout is created, so that VIDEO_TS comes first
    // there too.
    SortForUDF();
    CreateLayout();
    SetRegionCode(0);
    UDVDVideoFormatter::FormatDVDVideo(this);

    p.fSharedSectors = 0;
    MakeISONames(fISONaming);

    std::vector<char> scratch(size_t(kTrialRunSectors * kRawSectorSize));
    CMemSectorizer trial(nullptr, scratch.data(), kTrialRunSectors, GetSectorSize());
    // Run for what it leaves behind: the partition start, the directory area's size and the
    // sequence positions. The real pass writes these numbers into descriptors that lie in front of
    // the places they describe.
    UDFBuildDirectory(&trial);

    p.fLayout->ApplyLayout(p.fDirectorySectors, GetUDFFlags());
    tISOTreeInfo info;
    GetInfo(info, 0);
    // The final 1 is the closing anchor. If 1000 sectors are used, the count becomes 1008 and the
    // tail 8, so the anchor falls on sector 1007.
    long used = p.fLayout->CountPaddingSectors() + p.fDirectorySectors + info.fileSectors + 1;
    p.fSectorCount = RoundUp(used, kVolumeMultiple);
    fTailSectors = p.fSectorCount - used;
}

// PrepareToBuild must have run, since the layout, the sector count and the numbers from the dry
// pass are used here. Without a root or layout nothing is written and paramErr comes back.
OSErr CUDFBuilder::Build(CSectorizer* sectorizer) {
    CISOBuilderPrivate& p = *fPrivate;
    if (!p.fRoot || !p.fLayout) return paramErr;
    sectorizer->SetProgressIndicator(fProgress);
    fProgress = nullptr;
    const long first = sectorizer->GetCurrentSector();
    UDFBuildDirectory(sectorizer);
    UDFBuildFileData(sectorizer);
    UDFBuildVolumeTail(sectorizer);
    CheckSectorsBuilt(sectorizer, first, GetNumSectors());
    return noErr;
}

OSErr CUDFBuilder::GetInfo(tISOTreeInfo& info, UInt32 dir) {
    info = tISOTreeInfo{};
    // Starts at the largest signed 32-bit value, so that a real data start can only lower it.
    info.lowestDataStart = 0x7FFFFFFF;
    CISODir* start = FindDir(dir, true);
    if (!start) return paramErr;
    start->GetUDFTreeInfo(info, 0);
    // Asking for information also updates the builder's minimum volume size; when the directory
    // isn't found, it keeps its old value.
    fPrivate->fMinimumVolumeSize = info.fixedDataEnd;
    return noErr;
}

long CUDFBuilder::GetApproximateNumSectors(tISOTreeInfo* out) {
    tISOTreeInfo info{};
    long estimate = 0;
    if (fPrivate->fRoot && GetInfo(info, 0) == noErr) {
        // Sectors 0 to 256, up to and including the first anchor, are always there.
        long a = 257;
        // Reckons 16 bytes a directory for each of two tables: 300 directories need 4800 bytes, so
        // 3 sectors a table and 6 in all.
        if (fUDFDiscType == 0) a += 2 * CeilDiv(16 * info.directories, 2048);
        a += info.directorySectors + info.fileSectors + 3;
        // Always goes up to the next multiple: 1000 gives 1008, while 1008 gives 1024.
        estimate = (a + 16) / 16 * 16;
    }
    // The estimate replaces the count that PartitionLength reads, until PrepareToBuild sets the
    // exact one.
    fPrivate->fSectorCount = estimate;
    if (out) *out = info;
    return estimate;
}

// Writes everything in front of the file data, in the dry pass and again in the real one. Fixed
// places come first: ISO descriptors from sector 16, UDF sequences at 32 and 48, integrity at 64,
// the anchor at 256. The ISO directories follow, and then the partition with the UDF directories.
void CUDFBuilder::UDFBuildDirectory(CSectorizer* sectorizer) {
    CISOBuilderPrivate& p = *fPrivate;
    StUDFNameSwitcher names(this, fISONaming);
    CISORootDir* root = p.fRoot;
    TCFString name(root->OwnNode().macName);
    // One 2048-byte block at partition block 2, as the file set descriptor takes block 0 and its
    // terminator block 1.
    long_ad rootICB{2048, 2, 0};

    sectorizer->WriteNullBlocks(16, 0);
    SortForISO();
    BuildPrimaryVolumeDescriptor(sectorizer);
    if (p.fJoliet) BuildJolietVolumeDescriptor(sectorizer);
    BuildVolumeDescriptorSetTerminator(sectorizer);

    SortForUDF();
    // UDF readers recognize the volume by NSR02 standing between the beginning and ending marks.
    // Each structure is a type byte of 0, the five letters and version 1, in its own sector.
    for (const char* id : {"BEA01", "NSR02", "TEA01"}) {
        UInt8 structure[8] = {0, 0, 0, 0, 0, 0, 1, 0};
        std::memcpy(structure + 1, id, 5);
        sectorizer->CopyTo(reinterpret_cast<const char*>(structure), sizeof structure);
        sectorizer->FlushSector(0);
    }
    sectorizer->WriteNullBlocks(32 - sectorizer->GetCurrentSector(), 0);

    fMainSequenceStart = sectorizer->GetCurrentSector();
    WriteVolumeDescriptorSequence(sectorizer, name);
    fReserveSequenceStart = fReserveExtentStart = sectorizer->GetCurrentSector();
    WriteVolumeDescriptorSequence(sectorizer, name);
    // The logical volume descriptors above have already used this start and the length below.
    // Their initial values, 64 and 2, match what is found here.
    fReserveExtentEnd = fIntegritySequenceStart = sectorizer->GetCurrentSector();
    UDFBuildLogicalVolumeIntegrityDescriptor(sectorizer, PartitionStart());
    UDFBuildTerminatingDescriptor(sectorizer);
    fIntegritySequenceLength = sectorizer->GetCurrentSector() - fIntegritySequenceStart;
    // UDF readers look for an anchor at sector 256. From sector 66, 190 empty sectors lead up to
    // it.
    sectorizer->WriteNullBlocks(256 - sectorizer->GetCurrentSector(), 0);
    UDFBuildAVDP(sectorizer);

    WriteISOSide(sectorizer);

    // WriteISOSide leaves the tree sorted by ISO or Joliet names, so the UDF order has to be
    // restored.
    SortForUDF();
    // Must come before the file set descriptor, whose own location and the ones after it are
    // counted from this sector.
    root->SetUDFPartStartBlock(sectorizer->GetCurrentSector());
    UDFBuildFileSetDescriptor(sectorizer, name, rootICB, PartitionStart());
    UDFBuildTerminatingDescriptor(sectorizer);
    UDFBuildRootFileEntry(sectorizer);
    root->WriteAllUDFDirectories(sectorizer);
    p.fDirectorySectors = sectorizer->GetCurrentSector();
}

void CUDFBuilder::WriteVolumeDescriptorSequence(CSectorizer* sectorizer, const TCFString& name) {
    long start = sectorizer->GetCurrentSector();
    // Two blocks at partition block 0: the file set descriptor and its terminator.
    long_ad fileSetExtent{4096, 0, 0};
    UDFBuildPrimaryVolumeDescriptor(sectorizer, name);
    UDFBuildImplementationUseVolumeDescriptor(sectorizer, name);
    UDFBuildPartitionDescriptor(sectorizer, PartitionStart(), PartitionLength());
    UDFBuildLogicalVolumeDescriptor(sectorizer, name, fileSetExtent);
    UDFBuildUnallocatedSpaceDescriptor(sectorizer);
    UDFBuildTerminatingDescriptor(sectorizer);
    // Fills the sequence to the 16 sectors the anchors state: six descriptors from sector 32 end
    // at 38, so 10 empty ones follow.
    sectorizer->WriteNullBlocks(start + 16 - sectorizer->GetCurrentSector(), 0);
}

void CUDFBuilder::WriteISOSide(CSectorizer* sectorizer) {
    CISOBuilderPrivate& p = *fPrivate;
    short flags = GetUDFFlags();
    SortForISO();
    BuildPathTables(sectorizer, flags, p.fISOPathTables);
    p.fRoot->WriteAllDirectories(sectorizer, flags);
    if (!p.fJoliet) return;
    // Joliet names can sort differently from ISO names, so the second set of tables and
    // directories needs its own order.
    p.fRoot->SortAll(CISODir::CompareJolietNames);
    short jolietFlags = CISOBuilderPrivate::MakeJolietFlags(flags);
    BuildPathTables(sectorizer, jolietFlags, p.fJolietPathTables);
    p.fRoot->WriteAllDirectories(sectorizer, jolietFlags);
}

void CUDFBuilder::UDFBuildFileData(CSectorizer* sectorizer) {
    CISOLayout& layout = *fPrivate->fLayout;
    short flags = GetUDFFlags();
    CISOLayoutReadPlan plan(layout, flags);
    CForkReadAhead readAhead(sectorizer, plan);
    for (long i = 1; i <= layout.GetNumItems(); ++i) {
        UInt32 dirID = 0;
        long entry = 0;
        layout.GetNode(i, &dirID, &entry);
        // Directory ID 0 marks padding; entry is then a number of sectors and not an item's index.
        if (dirID == 0)
            sectorizer->WriteNullBlocks(entry, 0);
        else if (CISODir* dir = CISODir::ID2Dir(dirID))
            dir->WriteFileData(entry, sectorizer, flags);
    }
}

void CUDFBuilder::UDFBuildVolumeTail(CSectorizer* sectorizer) {
    // The padding goes in front of the anchor, so that the anchor is the volume's last sector.
    sectorizer->WriteNullBlocks(fTailSectors, 0);
    UDFBuildAVDP(sectorizer);
}

void CUDFBuilder::WriteDescriptor(CSectorizer* sectorizer, const UInt8* descriptor, long length) {
    sectorizer->CopyTo(reinterpret_cast<const char*>(descriptor), length);
    sectorizer->FlushSector(0);
}

// Writes 10 of the 16 bytes, field by field in little-endian order; the last six stay as the
// caller cleared them.
void CUDFBuilder::PutLongAD(UInt8* out, const long_ad& ad) {
    WriteLE32(out, ad.length);
    WriteLE32(out + 4, ad.block);
    WriteLE16(out + 8, ad.partition);
}

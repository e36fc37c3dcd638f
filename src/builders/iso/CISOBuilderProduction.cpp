// Producing the volume: sizes, the dry run that fixes every location, and
// the real pass that writes the system area, descriptors, path tables,
// directories and file data in that order.
#include "src/builders/iso/CISOBuilder.h"

#include "files/catalog/FSTreePass.h"

#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISOLayoutReadPlan.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/names/ISOFinalNames.h"
#include "src/foundation/core/Fail.h"
#include "src/images/sectors/CForkReadAhead.h"
#include "src/images/sectors/CMemSectorizer.h"

#include <vector>

namespace {

// ISO 9660 keeps sectors 0 to 15 free for the system, and the first descriptor follows at 16.
constexpr long kSystemAreaSectors = 16;
// Two seconds at 75 sectors a second.
constexpr long kPregapSectors = 150;
constexpr long kTrialRunSectors = 16;
constexpr long kRawSectorSize = 2352;
constexpr long kDataSubheader = 0x00000800;
constexpr long kLastRecordSubheader = 0x00008900;

// Rounds up, for a not negative and b positive: 2049 bytes need 2 sectors of 2048, 2048 need 1 and
// 0 need none.
long CeilDiv(long a, long b) {
    return (a + b - 1) / b;
}

} // namespace

// Disc type 0 has plain 2048-byte sectors whatever fRawSectors says. The size 2056 is the data
// with its 8 subheader bytes.
short CISOBuilder::GetSectorSize() {
    if (fPrivate->fDiscType == 0) return 2048;
    return fPrivate->fRawSectors ? 2352 : 2056;
}

// The larger sizes need a disc type other than 0: type 0 becomes 1, while a type already set is
// kept.
OSErr CISOBuilder::SetSectorSize(short size) {
    CISOBuilderPrivate& p = *fPrivate;
    switch (size) {
    case 2048:
        p.fDiscType = 0;
        return noErr;
    case 2056:
        if (p.fDiscType == 0) p.fDiscType = 1;
        return p.fRawSectors ? paramErr : noErr;
    case 2352:
        if (p.fDiscType == 0) p.fDiscType = 1;
        p.fRawSectors = 1;
        return noErr;
    default:
        return paramErr;
    }
}

long CISOBuilder::GetNumSectors() {
    return fPrivate->fSectorCount;
}

long CISOBuilder::GetNumDirectorySectors() {
    return fPrivate->fDirectorySectors;
}

OSType CISOBuilder::GetImageFileType() {
    switch (fPrivate->fDiscType) {
    case 3:
        return 'DImg';
    case 4:
        return 'CDIR';
    default:
        return 'iImg';
    }
}

Int64 CISOBuilder::GetImageFileSize() {
    // The pregap is not part of the volume's sector count, so it is added here.
    long sectors = fPrivate->fSectorCount + (fPrivate->fWritePregap ? kPregapSectors : 0);
    // Multiplied in 64 bits, as 1,048,576 sectors of 2048 bytes already pass the range of a signed
    // 32-bit number.
    return Int64(GetSectorSize()) * Int64(sectors);
}

// Besides filling info this stores the end of the fixed data as the minimum volume size.
OSErr CISOBuilder::GetInfo(tISOTreeInfo& info, UInt32 dir) {
    info = tISOTreeInfo{};
    // Starts at the highest value so that any real start found in the tree is lower.
    info.lowestDataStart = 0x7FFFFFFF;
    CISODir* start = FindDir(dir, true);
    if (!start) return paramErr;
    start->GetTreeInfo(info, fPrivate->GetJolietFlags());
    fPrivate->fMinimumVolumeSize = info.fixedDataEnd;
    return noErr;
}

// An estimate that needs no layout; PrepareToBuild later replaces fSectorCount with the count from
// the trial run. Without a tree it is 0.
long CISOBuilder::GetApproximateNumSectors(tISOTreeInfo* out) {
    CISOBuilderPrivate& p = *fPrivate;
    tISOTreeInfo info{};
    long estimate = 0;
    if (p.fRoot && GetInfo(info, 0) == noErr) {
        // Assumed bytes per path table record. With ISO names, Joliet and 100 directories, 2000
        // bytes take 1 sector and 4000 take 2. These 3 count twice below, for the little-endian
        // and big-endian tables.
        long recordBytes = p.fNaming == kNamingMac ? 40 : 20;
        long tableSectors = CeilDiv(recordBytes * info.directories, 2048);
        // The primary descriptor and the terminator; Joliet adds a third.
        long descriptorSectors = 2;
        if (p.fJoliet) {
            tableSectors += CeilDiv(40 * info.directories, 2048);
            descriptorSectors = 3;
        }
        estimate = p.fTrailingSectors + info.fileSectors + info.directorySectors + 2 * tableSectors +
                   descriptorSectors + kSystemAreaSectors;
    }
    p.fSectorCount = estimate;
    if (out) *out = info;
    return estimate;
}

// Runs BuildDirectory once for what it leaves behind: the number of directory sectors and the
// places and sizes of the path tables. The descriptors come before the tables, so the real pass
// needs these values in advance.
void CISOBuilder::RunDirectoryTrial() {
    // Sized for the largest sector, so it holds 16 sectors of any size GetSectorSize can give.
    std::vector<char> scratch(size_t(kTrialRunSectors * kRawSectorSize));
    CMemSectorizer trial(nullptr, scratch.data(), kTrialRunSectors, GetSectorSize());
    BuildDirectory(&trial);
}

void CISOBuilder::PrepareToBuild() {
    CISOBuilderPrivate& p = *fPrivate;
    p.fSharedSectors = 0;
    if (!p.fRoot) {
        p.fSectorCount = 0;
        return;
    }
    if (!p.fLayout) CreateLayout();
    // The order matters: the trial run sets fDirectorySectors, the layout is applied with that
    // number, and the total is then added up from both.
    RunDirectoryTrial();
    p.fLayout->ApplyLayout(p.fDirectorySectors, p.GetFlags());
    tISOTreeInfo info;
    GetInfo(info, 0);
    p.fSectorCount =
        p.fLayout->CountPaddingSectors() + p.fDirectorySectors + info.fileSectors + p.fTrailingSectors;
}

// PrepareToBuild must have run, as it makes the layout and fixes the locations. The progress
// indicator is handed on and forgotten, so it serves one build.
OSErr CISOBuilder::Build(CSectorizer* sectorizer) {
    CISOBuilderPrivate& p = *fPrivate;
    if (!p.fRoot || !p.fLayout) return paramErr;
    sectorizer->SetProgressIndicator(fProgress);
    fProgress = nullptr;
    // Taken before anything is written, as the check at the end compares the sectors built from
    // here with the expected count.
    const long first = FirstSectorOfVolume(sectorizer);
    // Locations so far count from the start of the volume; a later session on the disc needs its
    // start added.
    p.fRoot->Offset(p.fSessionStart);
    BuildDirectory(sectorizer);
    BuildFileData(sectorizer);
    CheckSectorsBuilt(sectorizer, first, GetNumSectors());
    return noErr;
}

// The pregap is written first and the count starts again after it.
long CISOBuilder::FirstSectorOfVolume(CSectorizer* sectorizer) {
    return fPrivate->fWritePregap ? 0 : sectorizer->GetCurrentSector();
}

void CISOBuilder::DoneBuilding() { RemoveDesktopFiles(); }

bool CISOBuilder::HasMacReferences() {
    if (!fPrivate->fRoot || fPrivate->fMacRefNum == 0) return false;
    return fPrivate->fRoot->HasMacReferences();
}

void CISOBuilder::Dump(short fileRef) {
    if (fPrivate->fRoot) fPrivate->fRoot->Dump(fileRef, fPrivate->GetJolietFlags());
}

void CISOBuilder::BuildDirectory(CSectorizer* sectorizer) {
    CISOBuilderPrivate& p = *fPrivate;
    short flags = p.GetFlags();
    sectorizer->SetScrambling(p.fScrambling);
    if (p.fWritePregap) {
        sectorizer->SetSubheader(kDataSubheader, kDataSubheader);
        sectorizer->SetHeaderTime(0, 0, 0);
        sectorizer->WriteNullBlocks(kPregapSectors, 0);
        // The volume's own sectors count from 0 again, so the pregap does not shift the locations
        // taken from the current sector.
        sectorizer->Rewind();
    }
    BuildSystemSectors(sectorizer);
    BuildPrimaryVolumeDescriptor(sectorizer);
    if (p.fJoliet) BuildJolietVolumeDescriptor(sectorizer);
    BuildVolumeDescriptorSetTerminator(sectorizer);

    // One tree serves both hierarchies, so it is put in ISO order for the first and in Joliet
    // order for the second. Without Joliet it is written in the order it already has.
    if (p.fJoliet) p.fRoot->SortAll(CISODir::CompareISONames);
    BuildPathTables(sectorizer, flags, p.fISOPathTables);
    sectorizer->SetSubheader(kDataSubheader, kLastRecordSubheader);
    p.fRoot->WriteAllDirectories(sectorizer, flags);

    if (p.fJoliet) {
        // The tree stays in Joliet order until the next build.
        p.fRoot->SortAll(CISODir::CompareJolietNames);
        short jolietFlags = CISOBuilderPrivate::MakeJolietFlags(flags);
        BuildPathTables(sectorizer, jolietFlags, p.fJolietPathTables);
        sectorizer->SetSubheader(kDataSubheader, kLastRecordSubheader);
        p.fRoot->WriteAllDirectories(sectorizer, jolietFlags);
    }
    // Covers everything written so far: system area, descriptors, path tables and directories, not
    // just the directories. PrepareToBuild therefore adds no separate amount for the system area.
    p.fDirectorySectors = sectorizer->GetCurrentSector();
}

void CISOBuilder::BuildSystemSectors(CSectorizer* sectorizer) {
    CISOBuilderPrivate& p = *fPrivate;
    sectorizer->SetSubheader(kDataSubheader, kDataSubheader);
    if (!p.fSystemSectors) {
        sectorizer->WriteNullBlocks(kSystemAreaSectors, 0);
        return;
    }
    long bytes = GetHandleSize(p.fSystemSectors);
    sectorizer->CopyPtr(*p.fSystemSectors, bytes, p.fRawSystemSectors);
    // Fills the area up to 16 sectors: 16384 bytes are 8 sectors, so 8 empty ones follow. Raw
    // system sectors are copied without filling.
    if (!p.fRawSystemSectors) sectorizer->WriteNullBlocks(kSystemAreaSectors - bytes / 2048, 0);
}

// Writes the little-endian table, then the big-endian one, and notes where each starts.
void CISOBuilder::BuildPathTables(CSectorizer* sectorizer, short flags, tPathTableInfo& info) {
    CISOBuilderPrivate& p = *fPrivate;
    sectorizer->SetSubheader(kDataSubheader, kLastRecordSubheader);
    for (unsigned char littleEndian : {1, 0}) {
        long location = sectorizer->GetCurrentSector() + p.fSessionStart;
        (littleEndian ? info.lLocation : info.mLocation) = location;
        Int64 start = sectorizer->GetBytePos();
        // Path table records are ordered by depth, so the whole tree is gone through once per
        // level until a level writes nothing.
        for (short level = 1; p.fRoot->WritePathTableAll(sectorizer, flags, littleEndian, level); ++level) {
        }
        // Measured before the flush, so the size is that of the records without the filling up to
        // the sector's end.
        info.size = long((sectorizer->GetBytePos() - start).Value());
        sectorizer->FlushSector(1);
    }
}

void CISOBuilder::BuildFileData(CSectorizer* sectorizer) {
    CISOBuilderPrivate& p = *fPrivate;
    short flags = p.GetFlags();
    CISOLayout& layout = *p.fLayout;
    CISOLayoutReadPlan plan(layout, flags);
    // Built over the plan and kept for the whole loop, so both must outlive the last file written.
    CForkReadAhead readAhead(sectorizer, plan);
    // Each file is looked at before and after its copy, to tell whether it
    // changed meanwhile: the folders' names answer the looks for partners and
    // short names, the file itself is asked every time.
    FSTreePass pass(FSTreePass::kNamesOnly);
    for (long i = 1; i <= layout.GetNumItems(); ++i) {
        UInt32 dirID = 0;
        long entry = 0;
        layout.GetNode(i, &dirID, &entry);
        // A directory ID of 0 marks padding in the layout, and entry is then a number of empty
        // sectors instead of an index.
        if (dirID == 0) {
            sectorizer->SetSubheader(kDataSubheader, kDataSubheader);
            sectorizer->WriteNullBlocks(entry, 0);
        } else if (CISODir* dir = CISODir::ID2Dir(dirID)) {
            dir->WriteFileData(entry, sectorizer, flags);
        }
    }
    // Set anew because the last item may have been a file, and the trailing sectors are plain
    // data.
    sectorizer->SetSubheader(kDataSubheader, kDataSubheader);
    sectorizer->WriteNullBlocks(p.fTrailingSectors, 0);
}

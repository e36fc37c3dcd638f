/*
 * Rebuilds the directory area of an existing disc image while its file data stays at the same
 * sectors. ReadDiscImage comes first: it takes over the reader, imports the tree and records the
 * image's size and first data sector. PrepareToBuild then measures the new directories and sets
 * fGap, the distance left up to that sector. BuildFileData relies on both, copying the gap and
 * everything after it from the image.
 */
#include "src/builders/sessions/CSessionBuilder.h"

#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/sessions/tISOScannerInfo.h"
#include "src/builders/iso/tISOTreeInfo.h"
#include "src/foundation/core/Fail.h"
#include "src/images/readers/CReader.h"
#include "src/images/sectors/CSectorizer.h"

#include <algorithm>
#include <vector>

namespace {

constexpr long kBlock = 2048;
constexpr long kSystemAreaSectors = 16;
constexpr long kCopySectors = 32;
constexpr long kDataSubheader = 0x00000800;

} // namespace

CSessionBuilder::CSessionBuilder() {
    fPrivate->fTrailingSectors = 0;
}

CSessionBuilder::~CSessionBuilder() {
    delete fReader;
}

void CSessionBuilder::ReadDiscImage(CReader* reader, long sectors) {
    // Passing the current reader again must not delete it. It is owned from here on, so the
    // destructor frees it even if the import raises.
    if (fReader != reader) delete fReader;
    fReader = reader;
    fImageSize = sectors;

    tISOScannerInfo info;
    Import(*reader, info);
    SetUseAppleExtensions((info.flags & tISOScannerInfo::kApple) ? 1 : 0);
    bool allVersioned = !(info.flags & tISOScannerInfo::kNoVersion);
    SetAppendVersionNumbers(allVersioned ? 1 : 0);
    SetNaming(allVersioned ? kNamingRelaxed : kNamingMac);
    UpdateNames(0, 1);

    tISOTreeInfo tree;
    GetInfo(tree, 0);
    // Never beyond the image's end: with 1000 sectors and a lowest start of 5000 this gives 1000,
    // and no file data is counted.
    fFirstDataSector = std::min(tree.lowestDataStart, fImageSize);

    Handle system = NewHandle(kSystemAreaSectors * kBlock);
    FailNIL(system);
    long preferred = reader->GetPreferredBlocksize();
    reader->SetBlocksize(kBlock);
    try {
        reader->ReadBlocks(0, kSystemAreaSectors, *system);
    } catch (...) {
        // The reader is used again later, so its block size is put back on failure as well.
        reader->SetBlocksize(preferred);
        DisposeHandle(system);
        throw;
    }
    reader->SetBlocksize(preferred);
    // The handle is disposed of here only when the builder refuses it; otherwise it is left to the
    // builder.
    if (SetSystemSectors(system, 0) != noErr) DisposeHandle(system);
}

void CSessionBuilder::PrepareToBuild() {
    CISOBuilderPrivate& p = *fPrivate;
    p.fSharedSectors = 0;
    if (!p.fRoot || !fReader) {
        p.fSectorCount = 0;
        return;
    }
    // The files keep the image's places: the layout is made but not applied.
    if (!p.fLayout) CreateLayout();
    RunDirectoryTrial();
    // If files start at 300 and the directories take 250 sectors, the gap is 50, and a 1000-sector
    // image gives 250 + 50 + 700 = 1000. Directories of 320 sectors would give -20 and fail, as
    // they would overlap the first file.
    fGap = fFirstDataSector - p.fDirectorySectors;
    if (fGap < 0) Fail(kDirectoryAreaTooLargeErr);
    // What Build writes: the directory area, the gap and the image from its
    // first file to its end, which is exactly the image's size.
    p.fSectorCount = p.fDirectorySectors + fGap + (fImageSize - fFirstDataSector);
}

void CSessionBuilder::BuildFileData(CSectorizer* sectorizer) {
    CISOBuilderPrivate& p = *fPrivate;
    sectorizer->SetSubheader(kDataSubheader, kDataSubheader);
    // The gap is filled with the image's own sectors from the same position, not with zeros.
    CopyImage(sectorizer, p.fDirectorySectors, fGap);
    CopyImage(sectorizer, fFirstDataSector, fImageSize - sectorizer->GetCurrentSector());
}

void CSessionBuilder::CopyImage(CSectorizer* sectorizer, long start, long count) {
    if (!fReader || count <= 0) return;
    long preferred = fReader->GetPreferredBlocksize();
    fReader->SetBlocksize(kBlock);
    std::vector<char> buffer(size_t(kCopySectors * kBlock));
    try {
        for (long done = 0; done < count;) {
            // Copies at most 32 sectors (65536 bytes) at a time; a count of 70 goes as 32, 32 and
            // 6.
            long n = std::min(kCopySectors, count - done);
            fReader->ReadBlocks(start + done, n, buffer.data());
            sectorizer->CopyPtr(buffer.data(), n * kBlock, 0);
            done += n;
        }
    } catch (...) {
        fReader->SetBlocksize(preferred);
        throw;
    }
    fReader->SetBlocksize(preferred);
}

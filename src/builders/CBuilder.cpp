/*
 * Supplies what volume builders have in common: the sector size, the check of the sector count,
 * the two-step hard-disk cache and the creation of the image file. Subclasses provide the sector
 * count, the file type and the build itself. The cache has a fixed order of calls:
 * CalculateHardDiskCacheSize records the limit that CacheToHardDisk then insists on.
 */
#include "src/builders/CBuilder.h"

#include "files/Files.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/images/sectors/CChunkSectorizer.h"
#include "src/images/sectors/CSectorizer.h"

#include <algorithm>

short CBuilder::GetSectorSize() { return fSectorSize; }

OSErr CBuilder::SetSectorSize(short size) {
    fSectorSize = size;
    return noErr;
}

OSErr CBuilder::BuildToSharedQueue(LXSharedQueue* queue) {
    CChunkSectorizer sectorizer(queue, GetSectorSize());
    return Build(&sectorizer);
}

void CBuilder::SetProgressIndicator(CProgressIndicator* progress) { fProgress = progress; }

void CBuilder::CheckSectorsBuilt(CSectorizer* sectorizer, long firstSector, long announced) {
    // The difference is taken because the sectorizer may have emitted sectors before this volume:
    // from 150 to 1150 makes 1000 built.
    const long built = sectorizer->GetCurrentSector() - firstSector;
    if (built == announced) return;
    LException::Throw(kSectorCountErr,
                      TCFString::CFPrintf(TCFString("The volume took %ld sectors instead of the %ld announced."),
                                          built, announced));
}

Int64 CBuilder::GetImageFileSize() { return Int64(GetSectorSize()) * Int64(GetNumSectors()); }

void CBuilder::DoDiskCache(long, unsigned char, long* bytes, long* items) {
    if (bytes) *bytes = 0;
    if (items) *items = 0;
}

void CBuilder::CalculateHardDiskCacheSize(long limit, long* bytes, long* items) {
    SetProgressIndicator(nullptr);
    // Keeps the limit as the caller gave it, not the smaller value passed on below, because
    // CacheToHardDisk compares it with the caller's limit again.
    fRequestedCacheLimit = limit;
    DoDiskCache(std::min(limit, fCacheItemLimit), 1, bytes, items);
}

void CBuilder::CacheToHardDisk(long limit, CProgressIndicator* progress) {
    // A cache may only be filled after its size was worked out for the same
    // limit.
    if (limit != fRequestedCacheLimit) Fail(paramErr);
    SetProgressIndicator(progress);
    try {
        DoDiskCache(fCacheItemLimit, 0, nullptr, nullptr);
    } catch (...) {
        // The indicator is not owned, so it is dropped on failure too and no pointer to it
        // outlives the call.
        SetProgressIndicator(nullptr);
        throw;
    }
    SetProgressIndicator(nullptr);
}

namespace {
// Closes and deletes a half-made image file unless it was handed over.
class StImageFileCleanup {
public:
    // Holds the spec by reference, so the spec must outlive this object.
    explicit StImageFileCleanup(const TFSSpec& spec) : fSpec(spec) {}
    ~StImageFileCleanup() {
        if (fKeep) return;
        if (fFork) FSCloseFork(fFork);
        // Runs while another failure may be unwinding; an exception leaving the destructor would
        // end the program.
        try {
            UFSSpec::Delete(fSpec, false);
        } catch (...) {
        }
    }
    void SetFork(FSIORefNum fork) { fFork = fork; }
    void Keep() { fKeep = true; }

private:
    const TFSSpec& fSpec;
    FSIORefNum fFork = 0;
    bool fKeep = false;
};
} // namespace

short CBuilder::CreateImageFile(const TFSSpec& spec) {
    OSType type = GetImageFileType();
    if (spec.Exists()) UFSSpec::Delete(spec, true);
    UFSSpec::CreateFile(spec, kImageFileCreator, type);

    // Set up only once the new file exists; from here on a failure closes the fork, if open, and
    // deletes the file.
    StImageFileCleanup cleanup(spec);
    FSRef ref;
    if (!spec.GetFSRef(ref)) Fail(fnfErr);
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    FSIORefNum fork = 0;
    FailOSErr(FSOpenFork(&ref, dataFork.length, dataFork.unicode, fsRdWrPerm, &fork));
    cleanup.SetFork(fork);
    // Claims the full size at once, so a lack of disk space shows before any sector is written.
    FailOSErr(FSSetForkSize(fork, fsFromStart, GetImageFileSize().Value()));
    cleanup.Keep();
    return fork;
}

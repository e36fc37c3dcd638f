/*
 * Makes one image of an ISO part and a Mac volume by passing each request to the parts that are
 * set. Sizes and cache totals are sums, and the build writes the ISO part before the Mac volume.
 * SetData must supply the parts first; without them the sizes are 0 and a build succeeds with
 * nothing written.
 */
#include "src/builders/hfs/CHybridBuilder.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/hfs/CMacVolume.h"

short CHybridBuilder::GetSectorSize() {
    return fISOBuilder ? fISOBuilder->GetSectorSize() : 2048;
}

long CHybridBuilder::GetNumSectors() {
    long sectors = 0;
    if (fMacVolume) sectors += fMacVolume->GetNumSectors();
    if (fISOBuilder) sectors += fISOBuilder->GetNumSectors();
    return sectors;
}

void CHybridBuilder::PrepareToBuild() {
    if (fMacVolume) fMacVolume->PrepareToBuild();
    if (fISOBuilder) fISOBuilder->PrepareToBuild();
}

OSErr CHybridBuilder::Build(CSectorizer* sectorizer) {
    if (fISOBuilder) {
        // The ISO part hands its indicator to the sectorizer, which then
        // counts the whole image.
        if (fProgress) fISOBuilder->SetProgressIndicator(fProgress);
        fProgress = nullptr;
        // An error in the ISO part ends the build before the Mac volume writes anything.
        if (OSErr err = fISOBuilder->Build(sectorizer)) return err;
    }
    if (fMacVolume) return fMacVolume->Build(sectorizer);
    return noErr;
}

void CHybridBuilder::DoDiskCache(long itemLimit, unsigned char calculateOnly, long* bytes, long* items) {
    // Each part counts into its own locals, which start at 0 for a missing part, so the caller may
    // pass null for either total. The item limit is handed whole to both parts, not split: a limit
    // of 100 reaches each as 100.
    long isoBytes = 0, isoItems = 0, macBytes = 0, macItems = 0;
    if (fISOBuilder) {
        fISOBuilder->SetProgressIndicator(fProgress);
        fISOBuilder->DoDiskCache(itemLimit, calculateOnly, &isoBytes, &isoItems);
    }
    if (fMacVolume) {
        fMacVolume->SetProgressIndicator(fProgress);
        fMacVolume->DoDiskCache(itemLimit, calculateOnly, &macBytes, &macItems);
    }
    if (bytes) *bytes = isoBytes + macBytes;
    if (items) *items = isoItems + macItems;
    fProgress = nullptr;
}

void CHybridBuilder::SetData(CMacVolume* macVolume, CISOBuilder* isoBuilder) {
    fMacVolume = macVolume;
    fISOBuilder = isoBuilder;
    if (fMacVolume) fMacVolume->SetCreatePartitionMap(false);
}

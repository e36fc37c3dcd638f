/*
 * Checks the tree against the disk, one entry or a whole directory, and lays out its folder
 * windows. The list form of Verify also notes in fCheckStopped how it ended, which CheckWasStopped
 * then reports.
 */
#include "src/builders/iso/CISOBuilder.h"

#include "files/catalog/FSTreePass.h"

#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UEvents.h"

OSErr CISOBuilder::Verify(UInt32 dir, long index) {
    if (!fPrivate->fRoot) return paramErr;
    CISODir* d = FindDir(dir, true);
    return d ? d->Verify(index) : paramErr;
}

OSErr CISOBuilder::Verify(CArray& missing, CProgressIndicator* progress, UInt32 dir, unsigned char recursive) {
    missing.Resize(0);
    // Having no tree counts as nothing missing here, whereas the single-entry form answers -50.
    if (!fPrivate->fRoot) return noErr;
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    // Each file is looked at once: its folder's names answer whether it has
    // a partner, and the lookup's answer serves the catalog information.
    FSTreePass pass;
    fPrivate->fCheckStopped = false;
    try {
        if (recursive)
            d->VerifyAll(missing, progress);
        else
            d->Verify(missing, progress);
    } catch (const LException& e) {
        // Only kSilentErr counts as a stop; any other error leaves the flag false. The exception
        // goes on to the caller either way.
        fPrivate->fCheckStopped = e.GetErrorCode() == kSilentErr;
        throw;
    }
    return noErr;
}

bool CISOBuilder::CheckWasStopped() const { return fPrivate->fCheckStopped; }

void CISOBuilder::FixupFolderViews() {
    if (!fPrivate->fRoot) return;
    constexpr short kOptionKey = 58, kForceKey = 9;
    bool force = UEvents::KeyIsDown(kOptionKey) && UEvents::KeyIsDown(kForceKey);
    fPrivate->fRoot->FixFolderViewsAll(force ? 1 : 0);
}

/*
 * Wraps a drive and its table of contents, with CheckCD as the step that brings the cached disc
 * identity up to date.
 */
#include "src/audio/drives/CCDDriver.h"

#include "base/MacErrors.h"
#include "src/audio/drives/CDriverTOC.h"

// Members initialise in declaration order, so fTOC must stay declared before fDiscID.
CCDDriver::CCDDriver(TDriver& drive) : fDriver(drive), fTOC(new CDriverTOC(drive)), fDiscID(fTOC->GetDiscID()) {}

CCDDriver::~CCDDriver() {
    UnlockDisc();
    delete fTOC;
    if (fQuiesced) fDriver.Quiescence(false);
}

bool CCDDriver::CheckCD() {
    // A quiesced drive keeps reporting its last known disc ID.
    if (fQuiesced) return false;
    if (!fTOC->UpdateTOC()) return false;
    fDiscID = fTOC->GetDiscID();
    return true;
}

CTOC* CCDDriver::GetTOC() { return fTOC; }

bool CCDDriver::Eject() {
    UnlockDisc();
    return fDriver.UnmountAndEjectAll();
}

bool CCDDriver::IsDVDRAM() { return fDriver.IsDVDRAM(); }

bool CCDDriver::Quiescence(bool on) {
    bool previous = fQuiesced;
    // Repeating the current state sends nothing to the drive.
    if (on != fQuiesced) {
        fDriver.Quiescence(on);
        fQuiesced = on;
    }
    return previous;
}

bool CCDDriver::LockDisc() { return fDriver.LockMedia(true) == noErr; }

OSErr CCDDriver::UnlockDisc() { return fDriver.LockMedia(false); }

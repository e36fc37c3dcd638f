// Unit control of the MMC recorder: starting, the tray, TEST UNIT READY's
// mapping of sense data, the self-test, the write parameters page at rest,
// sense data with recovery, busy tests and JustLink.
#include "src/recording/mmc/CMMCDrive.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"

#include "base/Endian.h"

#include <cstring>

namespace {

constexpr OSErr kCheckCondition = 2;
constexpr OSErr kBusyStatus = 8;
constexpr long kUnitTimeout = 3600;
constexpr UInt8 kStartUnit = 1;
constexpr UInt8 kLoadMedium = 3;
constexpr long kLongTimeout = 32000;
constexpr UInt16 kDefaultAudioPause = 150;

constexpr short kJustLinkPage = 0x30;
constexpr short kJustLinkPageSize = 16;
constexpr UInt8 kJustLinkPageLength = 14;

char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

} // namespace

short CMMCDrive::StartUnit() {
    return SendStartStopUnit(0, kStartUnit);
}

short CMMCDrive::CloseTray() {
    TestUnitReady();
    return SendStartStopUnit(0, kLoadMedium);
}

// Becoming ready and a reset count as busy; no medium counts as such only
// where there is a tray to open.
short CMMCDrive::TestUnitReady() {
    fSenseKey = 0;
    fSenseASC = 0;
    short result = UDevices::TestUnitReady(fDevice);
    if (result == 0)
        return kUnitReady;
    if (result != kCheckCondition)
        return result;
    fSenseKey = fSenseASC = fSenseASCQ = 0;
    short key = 0, asc = 0, ascq = 0;
    if (UDevices::GetSenseQ(fDevice, &key, &asc, &ascq) != 0)
        return kUnitError;
    fSenseKey = key;
    fSenseASC = asc;
    fSenseASCQ = ascq;
    switch (asc) {
    case 0x04: return ascq == 0x01 ? kUnitBusy : kUnitError;
    case 0x28: return kUnitBusy;
    case 0x3A: return HasTray() && ascq == 0x02 ? kUnitNoMedium : kUnitError;
    default: return kUnitError;
    }
}

// A drive that does not know the command has nothing to test.
short CMMCDrive::DoSelfTest() {
    unsigned char cdb[6] = {0x1D, 0x04, 0, 0, 0, 0};
    short result = UDevices::SendCmd(fDevice, cdb, sizeof cdb, kLongTimeout, fSyncMode);
    if (result != kCheckCondition)
        return result;
    GetSenseData();
    if (fSenseKey == 5)
        return 0;
    return ReportSenseData();
}

short CMMCDrive::ReadBlocks(long first, long count, char* buffer, short blockSize) {
    return UMMC::ReadCD(fDevice, buffer, first, count, blockSize, 0, 0, 1);
}

void CMMCDrive::ResetMemory() {
    tWriteParametersPage page;
    if (UMMC::GetWriteParametersPage(fDevice, page) == 0) {
        page.bytes[0] &= 0x3F;
        page.SetTestWrite(true);
        page.SetWriteType(tWriteParametersPage::kTrackAtOnce);
        page.SetFixedPacket(false);
        page.SetTrackMode(0);
        page.SetDataBlockType(0);
        page.SetAudioPauseLength(kDefaultAudioPause);
        if (UDevices::SetModePage(fDevice, Bytes(page.bytes), 0) == kCheckCondition)
            GetSenseData();
    }
    ResetSimulationMode();
}

// Plain track-at-once without simulation: the page at rest between writes.
short CMMCDrive::SetDefaultWritePage() {
    tWriteParametersPage page;
    short result = UMMC::GetWriteParametersPage(fDevice, page);
    if (result == 0) {
        bool atRest = page.WriteType() == tWriteParametersPage::kTrackAtOnce && page.TrackMode() == 0 &&
                      !page.FixedPacket() && page.DataBlockType() == 0 &&
                      page.AudioPauseLength() == kDefaultAudioPause && !page.TestWrite();
        if (atRest)
            return 0;
        page.bytes[0] &= 0x3F;
        page.SetBufferUnderrunFree(false);
        page.SetTestWrite(false);
        page.SetWriteType(tWriteParametersPage::kTrackAtOnce);
        page.SetFixedPacket(false);
        page.SetTrackMode(0);
        page.SetDataBlockType(0);
        page.SetAudioPauseLength(kDefaultAudioPause);
        result = UDevices::SetModePage(fDevice, Bytes(page.bytes), 0);
    }
    if (result == kCheckCondition)
        GetSenseData();
    return result;
}

short CMMCDrive::ReserveTrack(long blocks) {
    unsigned char cdb[10] = {0x53};
    WriteBE32(cdb + 5, UInt32(blocks));
    return HandleSCSIError(UDevices::SendCmd(fDevice, cdb, sizeof cdb, kUnitTimeout, fSyncMode), true);
}

// A drive that asks for recovery (key 5, code 0x01) gets one, and its sense
// is read once more; the sense read during the recovery starts no other.
void CMMCDrive::GetSenseData() {
    fSenseKey = fSenseASC = fSenseASCQ = 0;
    UDevices::GetSenseQ(fDevice, &fSenseKey, &fSenseASC, &fSenseASCQ);
    if (fSenseKey == 5 && fSenseASC == 0x01 && !fRecovering) {
        fRecovering = true;
        Recover();
        fRecovering = false;
        fSenseKey = fSenseASC = fSenseASCQ = 0;
        UDevices::GetSenseQ(fDevice, &fSenseKey, &fSenseASC, &fSenseASCQ);
    }
}

Boolean CMMCDrive::DeviceIsBusy() {
    switch (fSenseKey) {
    case 2:
        return fSenseASC == 0x04 && (fSenseASCQ == 0x00 || fSenseASCQ == 0x01 || fSenseASCQ == 0x04 ||
                                     fSenseASCQ == 0x07 || fSenseASCQ == 0x08);
    case 5: return fSenseASC == 0x64 && fSenseASCQ == 0;
    case 6: return fSenseASC == 0x2E && fSenseASCQ == 0;
    default: return false;
    }
}

Boolean CMMCDrive::OperationIsComplete(short code) {
    if (code == kBusyStatus)
        return false;
    if (code != kCheckCondition)
        return true;
    GetSenseData();
    return !DeviceIsBusy();
}

// The vendor page 0x30 of drives with JustLink, looked for only where the
// capabilities page shows no buffer-underrun protection.
short CMMCDrive::VerifyJustLinkSupport() {
    if (fHasBurnProof)
        return 0;
    UInt8 page[kJustLinkPageSize] = {};
    short result = UDevices::GetModePage(fDevice, Bytes(page), kJustLinkPage, kJustLinkPageSize, 0, 0);
    if (result == kCheckCondition)
        GetSenseData();
    bool present = false;
    if (result == 0 && page[1] == kJustLinkPageLength && (page[2] & 0x01)) {
        bool clean = true;
        for (int i = 4; i < kJustLinkPageSize; ++i)
            clean = clean && page[i] == 0;
        present = (fMMC.flagsB & kHasJustLink) || clean;
    }
    fMMC.flagsB = UInt8(present ? fMMC.flagsB | kHasJustLink : fMMC.flagsB & ~kHasJustLink);
    if (present)
        fHasBurnProof = true;
    return 0;
}

short CMMCDrive::SetupJustLink() {
    if (!(fMMC.flagsB & kHasJustLink))
        return 0;
    UInt8 page[kJustLinkPageSize] = {};
    short result = UDevices::GetModePage(fDevice, Bytes(page), kJustLinkPage, kJustLinkPageSize, 0, 0);
    if (result == 0 && page[1] == kJustLinkPageLength && (page[2] & 0x01)) {
        page[0] &= 0x3F;
        page[3] = UInt8((page[3] & ~0x01) | (fBurnProofEnabled ? 0x01 : 0));
        result = UDevices::SetModePage(fDevice, Bytes(page), 0);
    }
    if (result == kCheckCondition) {
        GetSenseData();
        return ReportSenseData();
    }
    if (result != 0)
        ReportSCSIError(result);
    return result;
}

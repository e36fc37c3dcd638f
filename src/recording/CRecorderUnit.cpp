// Unit control of the base recorder: readiness, start, eject, the tray lock,
// the block size.
#include "src/recording/CRecorder.h"

#include "src/recording/devices/UDevices.h"

namespace {
constexpr long kUnitTimeout = 3600;
constexpr short kCheckCondition = 2;
constexpr short kBusy = 8;
constexpr short kMediumNotPresent = 0x3A;
constexpr short kUnitAttention = 0x28;
constexpr UInt8 kStartUnit = 1;
constexpr UInt8 kEjectMedium = 2;
} // namespace

// Turns the SCSI status into one of the kUnit codes. On a check condition the details remain in
// the sense fields, which are cleared first so an older code cannot be mistaken for this one.
short CRecorder::TestUnitReady() {
    fSenseKey = fSenseASC = 0;
    short status = UDevices::TestUnitReady(fDevice);
    if (status == kCheckCondition) {
        GetSenseData();
        if (fSenseASC == kUnitAttention) return kUnitMediumChanged;
        // A missing medium is told apart only for drives with a tray; otherwise it is reported as
        // kUnitError.
        if (fSenseASC == kMediumNotPresent && HasTray()) return kUnitNoMedium;
        return kUnitError;
    }
    if (status == kBusy) return kUnitBusy;
    return status == 0 ? kUnitReady : kUnitError;
}

// With immediate set to 1 the drive answers before the movement is finished; with 0 it answers
// afterwards.
short CRecorder::SendStartStopUnit(UInt8 immediate, UInt8 action) {
    unsigned char cdb[6] = {0x1B, immediate, 0x00, 0x00, action, 0x00};
    short status = UDevices::SendCmd(fDevice, cdb, sizeof cdb, kUnitTimeout, fSyncMode);
    if (status == kCheckCondition) GetSenseData();
    return status;
}

short CRecorder::StartUnit() {
    // Lets the drive deliver a pending unit attention here, which would otherwise fail the start
    // command. The result is not needed.
    TestUnitReady();
    return SendStartStopUnit(0, kStartUnit);
}

// The tray is unlocked first, since a locked drive refuses to eject. What is returned is the
// readiness afterwards, not the status of the eject command.
short CRecorder::Eject() {
    MediumRemoval(0);
    SendStartStopUnit(1, kEjectMedium);
    return TestUnitReady();
}

short CRecorder::EjectSynchronous() {
    MediumRemoval(0);
    SendStartStopUnit(0, kEjectMedium);
    return TestUnitReady();
}

// A prevent value of 1 locks the medium in and 0 releases it. The command's own status is dropped;
// the caller gets the drive's readiness.
short CRecorder::MediumRemoval(short prevent) {
    TestUnitReady();
    unsigned char cdb[6] = {0x1E, 0x00, 0x00, 0x00, UInt8(prevent), 0x00};
    UDevices::SendCmd(fDevice, cdb, sizeof cdb, kUnitTimeout, 0);
    return TestUnitReady();
}

short CRecorder::RezeroUnit() {
    TestUnitReady();
    short status = UDevices::RezeroUnit(fDevice, 0);
    if (status == kCheckCondition) GetSenseData();
    return status;
}

short CRecorder::SelectBlockSize(short size) {
    unsigned char cdb[6] = {0x15, UInt8(fDescription.ModeSelectPF() ? 0x10 : 0x00), 0x00, 0x00, 0x0C, 0x00};
    unsigned char parameters[12] = {0x00, 0x00, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};
    // The parameters are a four-byte header, announcing an eight-byte block descriptor, and that
    // descriptor, which ends with the block length. A size of 2352 is stored as 0x09, 0x30.
    parameters[10] = UInt8(UInt16(size) >> 8);
    parameters[11] = UInt8(size);
    short status = UDevices::SendData(fDevice, sizeof parameters, reinterpret_cast<char*>(parameters), cdb,
                                      sizeof cdb, 0);
    if (status == kCheckCondition) {
        GetSenseData();
        // A first check condition is read and the command sent once more; only a second one is
        // shown to the user.
        status = UDevices::SendData(fDevice, sizeof parameters, reinterpret_cast<char*>(parameters), cdb,
                                    sizeof cdb, 0);
        if (status == kCheckCondition) {
            GetSenseData();
            ReportSenseData();
        }
    }
    return status;
}

// Device errors of a recorder: the sense of a CHECK CONDITION read into the
// last-sense fields, shown to the user once, and the drive's own recovery.
#include "src/recording/CRecorder.h"

#include "carbon/dialogs/Dialogs.h"
#include "carbon/processes/Sound.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/USenseData.h"

namespace {
constexpr short kSenseKeyNames = 500;
constexpr short kSenseAlert = 5000;
constexpr short kUnderrunAlert = 5004;
constexpr short kDeviceErrorAlert = 506;
constexpr short kRecoveryDialog = 1007;
constexpr long kRecoverTimeout = 32000;

constexpr short kUnitAttention = 0x28;
constexpr short kVendorKey = 9;
constexpr short kVendorRecoverASC = 0xD0;
} // namespace

// Fills the three last-sense fields that the callers test afterwards. They are zeroed first so
// that no earlier error shows through.
void CRecorder::GetSenseData() {
    fSenseKey = fSenseASC = fSenseASCQ = 0;
    UDevices::GetSenseQ(fDevice, &fSenseKey, &fSenseASC, &fSenseASCQ);
    // The drive's vendor condition asks for its recovery command; the sense
    // read while that recovery runs starts no second one.
    if (fSenseKey == kVendorKey && fSenseASC == kVendorRecoverASC && !fRecovering) {
        Recover();
        // The recovery can run this method again and overwrite the fields, so the drive is asked
        // anew and callers see its state after the recovery.
        fSenseKey = fSenseASC = fSenseASCQ = 0;
        UDevices::GetSenseQ(fDevice, &fSenseKey, &fSenseASC, &fSenseASCQ);
    }
}

// Status 2 is CHECK CONDITION, whose meaning lies in the sense data. Without a report, sense keys
// 0 and 1 count as success and higher ones give 2; with one, ReportSenseData decides. Other
// statuses are returned unchanged.
short CRecorder::HandleSCSIError(short status, unsigned char report) {
    fSenseKey = fSenseASC = 0;
    if (status == 2) {
        GetSenseData();
        if (report) return ReportSenseData();
        return fSenseKey > 1 ? 2 : 0;
    }
    if (status != 0 && report) ReportSCSIError(status);
    return status;
}

short CRecorder::HandleWriteError(short status) {
    fSenseKey = fSenseASC = 0;
    if (status == 2) {
        GetSenseData();
        // Sense key 5 with code 0x24, invalid field in the command, is changed to 0x21, block
        // address out of range. The alert then describes that, and the fields keep the changed
        // values.
        if (fSenseKey == 5 && fSenseASC == 0x24) {
            fSenseASC = 0x21;
            fSenseASCQ = 0;
        }
        return ReportSenseData();
    }
    if (status != 0) ReportSCSIError(status);
    return status;
}

short CRecorder::ReportSenseData() {
    // A changed medium and sense keys 0 to 2 raise no alert. The 0 returned makes callers carry on
    // as if the command had worked.
    if (fSenseASC == kUnitAttention || fSenseKey < 3) return 0;

    StXTaskLevel taskLevel;
    UInt8 asc = UInt8(fSenseASC), ascq = UInt8(fSenseASCQ);
    // Tested before the general text is built, because an underrun has an alert of its own.
    if (USenseData::IsBufferUnderrunError(fSenseTableID, asc, ascq)) {
        SysBeep(1);
        UMessenger::PresentAlert(kUnderrunAlert, 0);
        return fSenseKey;
    }
    TCFString keyText(kSenseKeyNames, fSenseKey);
    // A sense key without a name in the string list is shown as its number.
    if (keyText.IsEmpty()) keyText = TCFString::Int(fSenseKey);
    Str255 description;
    USenseData::GetSenseDescription(fSenseTableID, asc, ascq, description);
    UMessenger::ParamText(keyText, TCFString(description), TCFString(), TCFString());
    SysBeep(1);
    UMessenger::PresentAlert(kSenseAlert, 0);
    return fSenseKey;
}

void CRecorder::ReportSCSIError(short code) {
    StXTaskLevel taskLevel;
    UMessenger::ParamText(TCFString::Int(code), TCFString(), TCFString(), TCFString());
    SysBeep(1);
    UMessenger::PresentAlert(kDeviceErrorAlert, 0);
}

short CRecorder::Recover() {
    // The dialog only tells the user what happens; nobody answers it.
    DialogRef notice = GetNewDialog(kRecoveryDialog, nullptr, nullptr);
    // While the flag is set, a vendor condition met by SendRecoverCommand cannot start another
    // recovery from GetSenseData. The destructor clears it on every way out, an exception
    // included; left set, it would block all later recoveries.
    struct StRecovering {
        explicit StRecovering(Boolean& flag) : fFlag(flag) { fFlag = true; }
        ~StRecovering() { fFlag = false; }
        Boolean& fFlag;
    } recovering(fRecovering);
    short result = SendRecoverCommand();
    if (notice) DisposeDialog(notice);
    return result;
}

short CRecorder::SendRecoverCommand() {
    unsigned char cdb[10] = {0xEC};
    short status = UDevices::SendCmd(fDevice, cdb, sizeof cdb, kRecoverTimeout, fSyncMode);
    // The sense is read with fRecovering still set when called from Recover. A condition that
    // ReportSenseData passes over turns into 0 here.
    if (status == 2) {
        GetSenseData();
        return ReportSenseData();
    }
    return status;
}

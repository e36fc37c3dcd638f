/*
 * Answers device queries with fixed values and drops the written blocks, so that the base class's
 * write sequence can run without a drive. The constructor sets an invalid device reference, the
 * capabilities and a writer description, which subclasses adjust through the protected setters.
 * During a write, the lead-in and lead-out steps show a status and wait, while Write looks for a
 * cancel. CancelBurn raises a flag that WriteDisc lowers at its start and reads once the base has
 * returned.
 */
#include "src/images/CDemoRecorder.h"

#include "base/Endian.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/LXThread.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/tSessionList.h"
#include "src/recording/tTrackList.h"

#include <cstring>

namespace {
constexpr short kRecorderStrings = 1000;
constexpr short kNameItem = 1;
constexpr short kDescriptionItem = 2;
constexpr short kStatusStrings = 204;
constexpr short kLeadInItem = 14;
constexpr short kLeadOutItem = 15;

// Offsets in the writer description record.
constexpr long kFamilyOffset = 4;
constexpr long kNameOffset = 12;
constexpr long kMaxNameLength = 31;
constexpr long kHasTrayOffset = 96;
constexpr long kHasBarcodeOffset = 102;
constexpr UInt32 kDrivelessFamily = 43;

// What a drive would take to write its lead-in or lead-out.
constexpr int kLeadTimeMilliseconds = 2000;
constexpr long kFreeBlocks = 333210;
constexpr long kMinBlocksPerWrite = 64;
} // namespace

CDemoRecorder::CDemoRecorder() {
    fDevice = UDevices::SafeInvalidDeviceRef();
    fDriveless = true;
    // During construction this virtual call runs the version of this class, not a subclass's
    // override.
    CheckRecorderCapabilities();
    // Has to precede the field writes below, which it would otherwise wipe.
    fDescription.Clear();
    WriteBE32(fDescription.bytes + kFamilyOffset, kDrivelessFamily);
    WriteBE16(fDescription.bytes + kHasTrayOffset, 1);
    SetHasBarcodeReader(true);
    SetName(kRecorderStrings, kNameItem);
}

void CDemoRecorder::SetName(short listID, short item) {
    unsigned char name[256];
    TCFString(listID, item).PString(name, kMaxNameLength);
    // The length byte and at most 31 characters take offsets 12 to 43, short of the tray field at
    // 96.
    std::memcpy(fDescription.bytes + kNameOffset, name, size_t(name[0]) + 1);
}

void CDemoRecorder::SetHasBarcodeReader(bool has) { WriteBE16(fDescription.bytes + kHasBarcodeOffset, has ? 1 : 0); }

void CDemoRecorder::GetRecorderInfo(tRecorderInfo& info) { CRecorder::GetRecorderInfo(info); }

void CDemoRecorder::CheckRecorderCapabilities() {
    CRecorder::CheckRecorderCapabilities();
    fDefaultGap = 0;
    fCanWriteDAO = true;
    fCanWriteTAO = true;
    fMinBlocksPerWriteCmd = kMinBlocksPerWrite;
    tFeatures features;
    features.testWrite = true;
    features.audioIndexing = true;
    features.upc = true;
    features.isrc = true;
    features.copyProhibit = true;
    // Both sets are replaced whole, including what an earlier SetWritesPostGap put there.
    fTAOFeatures = fDAOFeatures = features;
}

void CDemoRecorder::SetWritesPostGap() { fTAOFeatures.writesPostGap = fDAOFeatures.writesPostGap = true; }

short CDemoRecorder::GetFirmware(unsigned char* revision) {
    revision[0] = 0;
    return 0;
}

void CDemoRecorder::GetDescription(TCFString& name, TCFString& text) {
    name = GetName();
    text = TCFString(kRecorderStrings, kDescriptionItem);
}

short CDemoRecorder::GetFreeSpace(long* freeSectors) {
    *freeSectors = kFreeBlocks;
    return 0;
}

short CDemoRecorder::ReadTOC(tTrackList* tracks) {
    tracks->Clear();
    return 0;
}

short CDemoRecorder::ReadSessions(tSessionList* sessions) {
    sessions->SetCount(0);
    sessions->SetLastSession(0);
    return 0;
}

short CDemoRecorder::GetDiscApplicationCode(unsigned char* code) {
    *code = 0;
    return 0;
}

short CDemoRecorder::ReadBarcode() {
    // Without a reader this stays an empty Pascal string, and the call still succeeds.
    fBarcode[0] = 0;
    if (HasBarcodeReader()) {
        static const char kBarcode[] = "111122223333";
        // The array's size of 13 counts its closing zero, so the length byte becomes 12.
        fBarcode[0] = sizeof kBarcode - 1;
        std::memcpy(fBarcode + 1, kBarcode, sizeof kBarcode - 1);
    }
    return 0;
}

void CDemoRecorder::GetSenseData() {
    fSenseKey = 0;
    fSenseASC = 0;
}

short CDemoRecorder::WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                               CProgressIndicator* progress) {
    fWriteCancelled = false;
    short result = CRecorder::WriteDisc(disc, closeDisc, discAtOnce, progress);
    // After a cancel any result of the base becomes 0; otherwise its result passes through.
    return fWriteCancelled ? 0 : result;
}

void CDemoRecorder::CancelBurn() {
    // Raised before the base is told, so it already stands when the base acts on the cancel.
    fWriteCancelled = true;
    CRecorder::CancelBurn();
}

short CDemoRecorder::Write(char*, long, short) { return BurnCancelled() ? 2 : 0; }

short CDemoRecorder::DAOWriteLeadIn(CDisc*) {
    if (fProgress) fProgress->SetIndString(kStatusStrings, kLeadInItem);
    LXThreadSleep(kLeadTimeMilliseconds);
    fLeadInDone = true;
    return 0;
}

short CDemoRecorder::DAOWriteLeadOut(CDisc*) {
    // The progress indicator is optional here too; the wait takes place either way.
    if (fProgress) fProgress->SetIndString(kStatusStrings, kLeadOutItem);
    LXThreadSleep(kLeadTimeMilliseconds);
    return 0;
}

/*
 * Sets up a recorder from its device and writer description and answers what it can do: features,
 * speeds, write mode and the gaps around tracks. Init settles the transfer modes, then the
 * capabilities, then checks the firmware, which can take disc at once away again. The feature
 * queries read one of two flag sets, picked by GetFeatures from the capabilities and the shared
 * cPreferDAO, so their answers can change with that preference. The queries for track spacing,
 * session start and current recorder info speak for gRecorder and have fallback answers while it
 * is null.
 */
#include "src/recording/CRecorder.h"

#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "src/disc/CDisc.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/recording/CRecorderTOC.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/URecorder.h"
#include "src/recording/devices/XDeviceSupport.h"
#include "src/recording/tSessionList.h"
#include "src/recording/tTrackList.h"
#include "text/StringCompare.h"

#include <cstdint>
#include <cstring>
#include <new>

// A marker address, distinct from null and never to be dereferenced; compare against it before
// calling anything on a disc.
CDisc* const CRecorder::kAnyDisc = reinterpret_cast<CDisc*>(intptr_t(-1));
Boolean CRecorder::cPreferDAO = true;
Boolean CRecorder::cUseOWSC = true;
Boolean CRecorder::cSimulationMode = false;
UInt32 CRecorder::cNextCheck = 0;
CRecorder* gRecorder = nullptr;

namespace {
constexpr short kStatusStrings = 204;
constexpr short kWritingStatusItem = 10;
constexpr short kFirmwareMessages = 224;
constexpr short kTAOFirmwareItem = 10;
constexpr short kDAOFirmwareItem = 9;

bool IsUSB(DeviceRef device) {
    UInt8 bus = UDevices::GetDeviceBusType(device);
    return bus == 2 || bus == kBusUSB;
}

} // namespace

CRecorder::CRecorder() : fWritingStatusFormat(kStatusStrings, kWritingStatusItem) {
    fSectorBuffer = new (std::nothrow) char[kSectorBufferSize];
    if (!fSectorBuffer) LException::Throw(memFullErr);
}

CRecorder::~CRecorder() {
    // Keeps the static queries from reaching a deleted recorder.
    if (gRecorder == this) gRecorder = nullptr;
    delete fTOC;
    delete[] fSectorBuffer;
}

short CRecorder::Init(DeviceRef device, const tWriterDescription& description) {
    fDevice = device;
    // Inverted: a flag of 0 in the description selects sync mode 1.
    fSyncMode = description.SyncFlag() == 0 ? 1 : 0;
    switch (description.TransferModeChoice()) {
    case 1:
        fTransferMode = 0;
        break;
    case 2:
        fTransferMode = 1;
        break;
    default:
        fTransferMode = URecorder::GetDefaultSCSIMode() == 0 ? 1 : 0;
        break;
    }
    fDescription = description;
    CheckRecorderCapabilities();
    // Has to follow CheckRecorderCapabilities, which resets this field to 0.
    fMinBlocksPerWriteCmd = description.MinBlocksPerWriteCmd();
    return CheckFirmware();
}

void CRecorder::GetRecorderInfo(tRecorderInfo& info) {
    info.device = fDevice;
    info.name = GetName();
    info.identification = TCFString();
    info.bus = TCFString("n/a");
    info.firmware = TCFString("n/a");
    info.bufferSize = TCFString("n/a");
    info.burnProof = false;
    info.testWrite = false;
    info.flag3 = true;
    info.flag4 = true;
}

void CRecorder::GetCurrentRecorderInfo(tRecorderInfo& info) {
    if (gRecorder) {
        gRecorder->GetRecorderInfo(info);
        return;
    }
    info = tRecorderInfo();
    info.device = UDevices::SafeInvalidDeviceRef();
    info.burnProof = info.testWrite = info.flag3 = info.flag4 = true;
}

void CRecorder::CheckRecorderCapabilities() {
    fCanMultiSession = true;
    fDefaultGap = 2;
    fCanRead = true;
    fCanWriteDAO = false;
    fCanWriteTAO = true;
    fTAOFeatures = tFeatures();
    fDAOFeatures = tFeatures();
    fMinBlocksPerWriteCmd = 0;
}

short CRecorder::GetFirmware(unsigned char* revision) {
    unsigned char inquiry[36] = {};
    revision[0] = 0;
    short status = UDevices::Inquiry(fDevice, inquiry, sizeof inquiry, 0);
    if (status != 0) return status;
    // Bytes 32 to 35 of the INQUIRY data hold the product revision; with the length byte the
    // caller's buffer needs 5 bytes. After a failed inquiry the string stays empty.
    revision[0] = 4;
    std::memcpy(revision + 1, inquiry + 32, 4);
    return 0;
}

TCFString CRecorder::GetName() {
    return TCFString(fDescription.Name());
}

void CRecorder::GetDescription(TCFString& name, TCFString& bus) {
    name = GetName();
    bus = TCFString(UDevices::BusName(UDevices::GetDeviceBusType(fDevice)));
}

Boolean CRecorder::FirmwareIsOK(const unsigned char* actual, const unsigned char* required) {
    // Compares as text, ignoring case: "1.05" is too old for "1.10" because '0' sorts before '1'
    // at the third character.
    return RelString(actual, required, false, false) >= 0;
}

short CRecorder::CheckFirmware() {
    unsigned char required[5] = {4};
    std::memcpy(required + 1, fDescription.MinTAOFirmware(), 4);
    short item = kTAOFirmwareItem;
    // The disc-at-once minimum replaces the other only when that mode is both possible and
    // preferred; the item number follows, so that the message fits the mode.
    if (fCanWriteDAO && cPreferDAO &&
        std::memcmp(fDescription.MinDAOFirmware(), fDescription.MinTAOFirmware(), 4) != 0) {
        std::memcpy(required + 1, fDescription.MinDAOFirmware(), 4);
        item = kDAOFirmwareItem;
    }
    // A first character of '0' or below means that no minimum is set, and the drive is not asked.
    if (required[1] <= '0') return 0;

    Str255 actual;
    GetFirmware(actual);
    if (FirmwareIsOK(actual, required)) return 0;

    SysBeep(1);
    UMessenger::ParamText(TCFString(), TCFString(actual), TCFString(required), TCFString());
    UMessenger::PostMessage(kFirmwareMessages, item);
    // Old firmware is no error: the result stays 0 and Init succeeds, but GetFeatures and
    // CanWriteDiscAtOnce now see a recorder without disc at once.
    if (cPreferDAO) fCanWriteDAO = false;
    return 0;
}

const CRecorder::tFeatures& CRecorder::GetFeatures() const {
    // The preference counts only when both modes are available.
    if (!fCanWriteTAO) return fDAOFeatures;
    if (!fCanWriteDAO) return fTAOFeatures;
    return cPreferDAO ? fDAOFeatures : fTAOFeatures;
}

Boolean CRecorder::HasSimulationMode() {
    return GetFeatures().testWrite;
}
Boolean CRecorder::WritesWrongAudioFormat() {
    return GetFeatures().wrongAudioFormat;
}
Boolean CRecorder::CanAudioIndexing() {
    return GetFeatures().audioIndexing;
}
Boolean CRecorder::CanWriteUPC() {
    return GetFeatures().upc;
}
Boolean CRecorder::CanWriteISRC() {
    return GetFeatures().isrc;
}
Boolean CRecorder::CanEditCopyProhibit() {
    return GetFeatures().copyProhibit;
}
Boolean CRecorder::WritesPostGap() {
    return GetFeatures().writesPostGap;
}

long CRecorder::GetMinimumTAOAudioPause() {
    // 150 sectors are two seconds of audio at 75 sectors a second.
    return fDescription.MinAudioPauseIsValid() ? fDescription.MinTAOAudioPause() : 150;
}

Boolean CRecorder::IsOWSCEnabled() {
    return fHasOWSC ? cUseOWSC : true;
}

Boolean CRecorder::HasHighQualityAudio(long*, long long*) {
    return false;
}

long long CRecorder::GetMediaSpeedMap(unsigned char& flag) {
    flag = 0;
    return GetSpeedMap();
}

long long CRecorder::GetSpeedMap() {
    // Bit n - 1 stands for speed n. The cast extends the sign, so a set bit 15 also sets every bit
    // above it; on USB only speeds 1 to 4 remain.
    long long map = SInt16(fDescription.SpeedMap());
    if (IsUSB(fDevice)) map &= 0x0F;
    return map;
}

Boolean CRecorder::HasSpeed(short speed) {
    // Keeps the shift below within 0 to 63. Speed 8, for example, tests bit 7.
    if (speed < 1 || speed > 64) return false;
    if (IsUSB(fDevice) && speed > 4) return false;
    return ((GetSpeedMap() >> (speed - 1)) & 1) != 0;
}

Boolean CRecorder::WritesDiscAtOnce(CDisc* disc) {
    // Needs a gRecorder unless the disc is kAnyDisc, so both spacing queries test it first.
    return disc != kAnyDisc && gRecorder->CanWriteDiscAtOnce(disc);
}

Boolean CRecorder::CanWriteDiscAtOnce(CDisc* disc) {
    // A recorder with a single mode decides by itself. After that the marker and null must be
    // sorted out before the disc is asked; only audio discs follow the preference, other discs go
    // track at once.
    if (!fCanWriteTAO) return true;
    if (!fCanWriteDAO) return false;
    if (disc == kAnyDisc) return false;
    if (!disc) return true;
    return disc->IsAudioDisc() ? cPreferDAO : false;
}

void CRecorder::GetRecorderDataTrackSpacing(CDisc* disc, long* before, long* after) {
    long gap = 0, pause = 0;
    if (gRecorder && !WritesDiscAtOnce(disc)) {
        // With the base class's default gap this gives 2 sectors before and 150 after; disc at
        // once, or no recorder, gives 0 for both.
        gap = gRecorder->GetTrackOverhead();
        pause = 150;
    }
    if (before) *before = gap;
    if (after) *after = pause;
}

void CRecorder::GetRecorderAudioTrackSpacing(CDisc* disc, long* before, long* after) {
    long gap = 0, pause = 0;
    if (gRecorder && !WritesDiscAtOnce(disc)) {
        pause = gRecorder->GetMinimumTAOAudioPause();
        // The overhead is added only to the standard pause: a described pause of 0, say, gives no
        // gap before the track either.
        if (pause == 150) gap = gRecorder->GetTrackOverhead();
    }
    if (before) *before = gap;
    if (after) *after = pause;
}

Boolean CRecorder::SetSimulationMode(unsigned char simulate) {
    Boolean previous = cSimulationMode;
    cSimulationMode = simulate != 0;
    return previous;
}

UInt8 CRecorder::GetDiscType(CDisc* disc) {
    if (disc->IsAudioDisc()) return 0x00;
    switch (disc->GetTocType()) {
    case 0:
    case 1:
    case 2:
        return 0x00;
    case 3:
        return 0x20;
    case 4:
        return 0x10;
    default:
        LException::Throw(paramErr);
    }
    return 0;
}

long CRecorder::GetSessionStart() {
    long address = 0;
    // Any drive error is thrown as code 1, whatever the status was; without a recorder the address
    // stays 0.
    if (gRecorder && gRecorder->GetNextWritableAddress(&address, 2) != 0) LException::Throw(1);
    return address;
}

Boolean CRecorder::IsDVDMedia(unsigned char mediaType) {
    // Listed one by one, since kMediaDoubleDensityCD lies between the DVD values and a range test
    // would include it.
    return mediaType == kMediaDVDMinusR || mediaType == kMediaDVDPlusR || mediaType == kMediaDVDRAM ||
           mediaType == kMediaOtherDVD;
}

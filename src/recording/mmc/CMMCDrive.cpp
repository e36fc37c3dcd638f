/*
 * Sets up an MMC recorder and finds out what it can do. Both ways of initialising fill the drive's
 * option flags and a writer description before the base class takes over: one derives the flags
 * from the description, the other builds the description from a drive list entry. The capability
 * check then corrects these values with the inquiry data and the capabilities page, and the
 * recorder information is built from the results. The last part compares a data project with the
 * loaded disc before writing.
 */
#include "src/recording/mmc/CMMCDrive.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/mmc/USenseData.h"
#include "src/recording/tTrackList.h"

#include "src/disc/CDisc.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "src/foundation/text/UFormatting.h"
#include "src/foundation/messages/UMessenger.h"

#include <cstring>

namespace {

constexpr OSErr kCheckCondition = 2;
constexpr UInt8 kSCSIBus = 0;
constexpr UInt8 kATABus = 1;

// The capabilities page is asked again while the drive answers that it is
// not ready yet, 15 ticks apart, at most this many times.
constexpr int kCapabilitiesTries = 20;
// 20 tries have 19 pauses between them, 285 ticks or just under five seconds, besides the time of
// the commands.
constexpr unsigned long kCapabilitiesRetryTicks = 15;

constexpr UInt8 kAudioPauseOptions = 110;
constexpr UInt8 kFeatureOptions = 111;
constexpr UInt8 kModeSelectOptions = 144;
constexpr long kNameOffset = 12;
constexpr long kIdentificationOffset = 44;
constexpr long kMinTAOFirmwareOffset = 76;
constexpr long kMinDAOFirmwareOffset = 80;
constexpr long kSpeedMapOffset = 88;
constexpr long kHasTrayOffset = 96;
constexpr long kTransferModeOffset = 98;
constexpr long kRankOffset = 8;
// The kind of description made for a drive of the drive list.
constexpr UInt16 kListedDriveKind = 2;

constexpr short kMessageList = 224;
constexpr short kNotCDROMProject = 11;
constexpr short kCDROMDiscOnly = 12;

bool Bit(UInt8 byte, int bit) { return (byte >> bit) & 1; }
UInt8 Flag(bool on, int bit) { return on ? UInt8(1 << bit) : 0; }

void SetText(UInt8* field, const unsigned char* text) {
    std::memset(field, 0, 32);
    // The text starts with its length byte and the field holds 32 bytes, so at most 31 characters
    // fit. A text of 40 is cut to 31, and the length byte is corrected below.
    std::memcpy(field, text, std::size_t(text[0] > 31 ? 31 : text[0]) + 1);
    field[0] = text[0] > 31 ? 31 : text[0];
}

} // namespace

CMMCDrive::CMMCDrive() = default;

CMMCDrive::~CMMCDrive() {
    if (fDevice)
        UDevices::ReleaseDevice(fDevice, false);
}

short CMMCDrive::Init(DeviceRef device, const tWriterDescription& description) {
    fMMC = tMMCDriveDescription();
    // The 16-bit map is sign-extended: 0x8001 becomes 0xFFFF8001, so a set top bit also marks the
    // higher speeds.
    fMMC.speedMap = UInt32(SInt32(SInt16(description.SpeedMap())));
    UInt8 audio = description.bytes[kAudioPauseOptions];
    UInt8 features = description.bytes[kFeatureOptions];
    UInt8 modeSelect = description.bytes[kModeSelectOptions];
    // Moves scattered option bits into one byte; bit 1 of the audio byte, for example, becomes bit
    // 6, value 0x40. InitMMCDrive reverses this, so a bit changed here must change there too.
    fMMC.flagsA = UInt8(kSessionAtOnceAccepted | Flag(Bit(audio, 1), 6) | Flag(Bit(features, 6), 5) |
                        Flag(Bit(features, 4), 4) | Flag(Bit(features, 1), 3) | Flag(Bit(modeSelect, 2), 2) |
                        Flag(Bit(modeSelect, 1), 1));
    fMMC.flagsB &= 0x0F;
    fSenseTableID = USenseData::kMMCSenseTable;
    return CRecorder::Init(device, description);
}

// The writer description of a listed drive carries the drive's names, the
// firmware the description asks for, its speed map and the option bits of
// flag byte A (the inverse of Init's mapping).
short CMMCDrive::InitMMCDrive(DeviceRef device, const tDriveID& id, const tMMCDriveDescription& description) {
    fMMC = description;
    // The list entry's own map wins over the general description; 0 means it has none.
    if (id.speedMap != 0)
        fMMC.speedMap = id.speedMap;
    fDriveID = id;

    tWriterDescription writer;
    writer.Clear();
    UInt8* bytes = writer.bytes;
    WriteBE32(bytes + kRankOffset, UInt32(id.rank));
    SetText(bytes + kNameOffset, id.name);
    SetText(bytes + kIdentificationOffset, id.identification);
    WriteBE32(bytes + kMinTAOFirmwareOffset, fMMC.words[1]);
    WriteBE32(bytes + kMinDAOFirmwareOffset, fMMC.words[2]);
    // Only the low 16 bits fit here; the full map stays in fMMC, from which the capability check
    // starts.
    WriteBE16(bytes + kSpeedMapOffset, UInt16(fMMC.speedMap));
    WriteBE16(bytes + kTransferModeOffset, kListedDriveKind);
    UInt8 a = fMMC.flagsA;
    // Flag 0x40 comes back as 0x02 in the audio byte, the reverse of the example in Init.
    bytes[kAudioPauseOptions] = Flag(Bit(a, 6), 1);
    bytes[kFeatureOptions] = UInt8(Flag(Bit(a, 5), 6) | Flag(Bit(a, 4), 4) | Flag(Bit(a, 3), 1));
    bytes[kModeSelectOptions] = UInt8(Flag(Bit(a, 2), 2) | Flag(Bit(a, 1), 1));
    fSenseTableID = USenseData::kMMCSenseTable;
    return CRecorder::Init(device, writer);
}

bool CMMCDrive::OnUSBBus() const { return UDevices::GetDeviceBusType(fDevice) == 2; }

void CMMCDrive::CheckRecorderCapabilities() {
    // The base class goes first, as the values set below replace its findings.
    CRecorder::CheckRecorderCapabilities();
    UDevices::AcquireDevice(fDevice, false);
    UInt8 inquiry[36] = {};
    UDevices::Inquiry(fDevice, inquiry, sizeof inquiry, 0);
    UInt8 version = inquiry[3] >> 4;
    // Bus or inquiry data can each decide this: a drive on a SCSI bus still counts if the high
    // half of inquiry byte 3 is 2 or 3. If the inquiry fills nothing in, the zeroed buffer leaves
    // the decision to the bus.
    fATAPIStyle = version == 2 || version == 3 || UDevices::GetDeviceBusType(fDevice) != kSCSIBus;

    fCanWriteDAO = true;
    fCanWriteTAO = true;
    fTAOFeatures = {true, true, false, false, false, false, false};
    bool noIndexing = Bit(fDescription.bytes[kFeatureOptions], 7);
    fDAOFeatures = {true, true, !noIndexing, true, true, true, false};

    // The sign of the 32-bit map fills its high half.
    fSpeedMap = UInt64(SInt64(SInt32(fMMC.speedMap)));

    tCDCapabilitiesAndStatusPage page;
    // Without the page, the speed map stays as the description gave it, and the tray, blanking and
    // buffer values are not updated.
    if (GetCapabilitiesAndStatusPage(page) == 0) {
        if (page.LoadingMechanism() == tCDCapabilitiesAndStatusPage::kTrayLoading)
            WriteBE16(fDescription.bytes + kHasTrayOffset, 1);
        fCanBlank = page.WritesCDRW();
        fSpeedMap = AddPageSpeeds(fSpeedMap, page);
        WriteBE16(fDescription.bytes + kSpeedMapOffset, UInt16(fSpeedMap));
        fMaxReadSpeed = MMCToRealSpeed(page.MaxReadSpeed());
        fBufferSizeKB = page.BufferSize();
        fHasBurnProof = page.HasBufferUnderrunProtection();
    }

    VerifyJustLinkSupport();
    // Comes after the page has been read, so that the flag can overrule a drive that does not
    // report its protection.
    if (fMMC.flagsB & kForceBurnProof)
        fHasBurnProof = true;
    fBufferPacing = UDevices::GetDeviceBusType(fDevice) == kATABus;
}

// Speed n is bit n - 1. An empty map with a fastest speed of 8 gets 1, 2, 4, 6 and 8, which is
// 0xAB; a map that already has speeds only gains the fastest.
UInt64 CMMCDrive::AddPageSpeeds(UInt64 map, const tCDCapabilitiesAndStatusPage& page) {
    short fastest = MMCToRealSpeed(page.MaxWriteSpeed());
    // A 64-bit map has no bit for speeds outside 1 to 64, and shifting by such an amount would be
    // undefined.
    if (fastest < 1 || fastest > 64)
        return map;
    if (map == 0) {
        map |= 1;
        for (short speed = 2; speed < fastest; speed += 2)
            map |= UInt64(1) << (speed - 1);
    }
    return map | UInt64(1) << (fastest - 1);
}

short CMMCDrive::GetCapabilitiesAndStatusPage(tCDCapabilitiesAndStatusPage& page) {
    short result = 0;
    for (int attempt = 0; attempt < kCapabilitiesTries; ++attempt) {
        if (attempt > 0)
            Delay(kCapabilitiesRetryTicks, nullptr);
        result = UMMC::GetCapabilitiesAndStatusPage(fDevice, page);
        if (result != kCheckCondition)
            return result;
        GetSenseData();
        // No sense, recovered error, not ready and unit attention can pass by themselves, so they
        // are worth another try. Any other key is reported at once.
        bool notYet = fSenseKey == 0 || fSenseKey == 1 || fSenseKey == 2 || fSenseKey == 6;
        if (!notYet) {
            ReportSenseData();
            return result;
        }
    }
    // Reached when the last try still met a passing condition; the check condition is returned
    // without a report.
    return result;
}

void CMMCDrive::GetRecorderInfo(tRecorderInfo& info) {
    CRecorder::GetRecorderInfo(info);
    UInt8 inquiry[36] = {};
    UDevices::Inquiry(fDevice, inquiry, sizeof inquiry, 0);
    // The first byte is the length; the 24 characters are the vendor and product names from
    // inquiry bytes 8 to 31.
    unsigned char text[40] = {24};
    std::memcpy(text + 1, inquiry + 8, 24);
    info.identification = TCFString(text);

    unsigned char bus[256] = {};
    UDevices::MakeIDString(fDevice, bus, 1);
    info.bus = TCFString(bus);

    // The fifth byte stays zero and ends the four-character revision.
    char revision[5] = {};
    std::memcpy(revision, inquiry + 32, 4);
    TCFString level = TCFString("MMC-") + TCFString::Int(GetMMCComplianceLevel());
    // Only a drive named in the drive list shows its level in parentheses.
    if (fDriveID.rank != tDriveID::kGenericRank)
        level = TCFString("(") + level + TCFString(")");
    info.firmware = TCFString(revision) + TCFString(" / ") + level;

    if (fBufferSizeKB > 0)
        info.bufferSize = BytesToSmartMBString(static_cast<unsigned long>(fBufferSizeKB) * 1024UL);
    info.burnProof = HasBurnProof();
    info.testWrite = HasSimulationMode();
    info.flag3 = true;
    info.flag4 = false;
}

Boolean CMMCDrive::TOCHasDataTracks(const tTrackList& tracks) {
    // The lead-out has an entry in the table but is no track, so its data flag must not count.
    for (short i = 0; i < tracks.Count(); ++i)
        if (tracks.TrackNumber(i) != tTrackList::kLeadOut && tracks.IsDataTrack(i))
            return true;
    return false;
}

// A data project appended to a disc of another session format is refused
// where the drive cannot mix them.
Boolean CMMCDrive::CanWriteDisc(CDisc* disc) {
    // The null and kAnyDisc tests come before the first use of the disc, since neither can be
    // asked for its type.
    if (!(fMMC.flagsB & kCheckSessionFormat) || !disc || disc == kAnyDisc || disc->IsAudioDisc() || IsDVDMedia())
        return true;
    tDiscInformationBlock information;
    // A disc that cannot be read is let through: a refusal needs a proven conflict.
    if (UMMC::ReadDiscInformation(fDevice, information) != 0 ||
        information.DiscStatus() == tDiscInformationBlock::kDiscEmpty)
        return true;
    tTrackList tracks;
    if (ReadTOC(&tracks) != 0 || !TOCHasDataTracks(tracks))
        return true;
    UInt8 discType = information.DiscType();
    UInt8 projectType = GetDiscType(disc);
    // Only zero against non-zero is a conflict; two different non-zero types pass.
    if (discType == 0 && projectType != 0) {
        UMessenger::PostMessage(kMessageList, kCDROMDiscOnly);
        return false;
    }
    if (discType != 0 && projectType == 0) {
        UMessenger::PostMessage(kMessageList, kNotCDROMProject);
        return false;
    }
    return true;
}

/*
 * Drives a DVD-R writer that takes the whole disc as one track. DAOPrepare resets the write
 * address, then sends the write parameters page and reserves the track. DAORecordTrack passes the
 * track's own sectors to the base recorder, and DAOWriteLeadOut flushes the cache. Status and free
 * space come from the information block of track 1, while media that are not DVDs go to CMMCDrive.
 * The preparation steps are virtual, so a subclass can replace one and keep the sequence.
 */
#include "src/recording/dvd/CDVDRecorder.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/mmc/UMMC3.h"

#include "base/Endian.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr OSErr kCheckCondition = 2;
constexpr OSErr kShortTransfer = 5;
constexpr short kReadTries = 4;
constexpr UInt16 kStructureLength = 24;
constexpr UInt16 kCapacityReplyLength = 84;
constexpr long kECCBlocks = 16;
// Where the writer description keeps whether the drive has a tray.
constexpr long kHasTrayOffset = 96;

char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

} // namespace

short CDVDRecorder::Init(DeviceRef device, const tWriterDescription& description) {
    return CMMCDrive::Init(device, description);
}

void CDVDRecorder::SetDVDWriterCapabilities() {
    // The base check may set the flags as it likes, since those assigned after it win. Only
    // fCanRead is carried across, so a value set earlier, such as the false from
    // CPioneerDVDRecorder::CheckFirmware, survives.
    Boolean canRead = fCanRead;
    CRecorder::CheckRecorderCapabilities();
    fCanRead = canRead;
    fCanWriteDAO = true;
    fCanWriteTAO = false;
    fCanMultiSession = false;
    fTAOFeatures = {true, true, false, false, false, false, false};
    fDAOFeatures = {true, true, false, false, false, false, false};
}

void CDVDRecorder::CheckRecorderCapabilities() {
    SetDVDWriterCapabilities();
    tCDCapabilitiesAndStatusPage page;
    // A drive that does not return the page keeps the fixed DVD flags from above and gains no
    // speed bit here.
    if (GetCapabilitiesAndStatusPage(page) != 0) return;
    if (page.LoadingMechanism() == tCDCapabilitiesAndStatusPage::kTrayLoading)
        WriteBE16(fDescription.bytes + kHasTrayOffset, 1);
    fCanBlank = page.WritesCDRW();
    short fastest = MMCToRealSpeed(page.MaxWriteSpeed());
    // Bit n-1 stands for speed n, so a fastest speed of 4 sets bit 3, or 0x08. The range test
    // keeps the shift between 0 and 63.
    if (fastest > 0 && fastest <= 64) fSpeedMap |= UInt64(1) << (fastest - 1);
}

short CDVDRecorder::ReadDVDStructure(UInt8 format, char* buffer, UInt16 length, Boolean report) {
    short result = UMMC3::ReadDVDStructure(fDevice, format, buffer, length, 0, 0);
    // A reply shorter than the buffer counts as success.
    if (result == kShortTransfer) return 0;
    if (result == kCheckCondition) {
        GetSenseData();
        // With report set, the value of ReportSenseData replaces the result; without it the caller
        // gets the plain check condition and nothing is reported.
        if (report) return ReportSenseData();
    }
    return result;
}

short CDVDRecorder::GetMediaType() {
    UInt8 structure[kStructureLength] = {};
    // The medium is recognized by trial: one that answers for structure format 0 is a DVD-R, and a
    // failure of any kind means CD. The failure is an expected answer here, so it is not reported.
    return ReadDVDStructure(0, Bytes(structure), kStructureLength, false) == 0 ? kMediaDVDMinusR : kMediaCD;
}

short CDVDRecorder::ReadFormattedCapacity(tFormattableCapacityDescriptor* descriptors, short& count) {
    UInt8 reply[kCapacityReplyLength] = {};
    short result = UMMC3::ReadFormatCapacities(fDevice, Bytes(reply), kCapacityReplyLength);
    if (result == kShortTransfer) result = 0;
    if (result == kCheckCondition) GetSenseData();
    if (result != 0) return result;
    // As many as asked for, as many as the list holds, as many as arrived.
    long listed = std::min<long>(reply[3] / tFormattableCapacityDescriptor::kSize,
                                 (kCapacityReplyLength - 4) / tFormattableCapacityDescriptor::kSize);
    // A negative count becomes 0, and a list longer than the reply buffer is cut to the
    // descriptors that fit behind the 4-byte header.
    short copied = short(std::clamp<long>(count, 0, listed));
    for (short i = 0; i < copied; ++i)
        std::memcpy(descriptors[i].bytes, reply + 4 + i * tFormattableCapacityDescriptor::kSize,
                    tFormattableCapacityDescriptor::kSize);
    count = copied;
    return 0;
}

short CDVDRecorder::FirstTrackFreeBlocks(long* freeSectors) {
    CheckForDamagedTrack();
    *freeSectors = 0;
    tTrackInformationBlock track;
    short result = ReadTrackInformation(1, track);
    // A track already written leaves the count at 0 with a result of 0, so callers must not take 0
    // blocks for an error.
    if (result == 0 && track.IsBlank()) *freeSectors = track.FreeBlocks();
    return result;
}

short CDVDRecorder::GetFreeSpace(long* freeSectors) {
    if (!IsDVDMedia()) return CMMCDrive::GetFreeSpace(freeSectors);
    return FirstTrackFreeBlocks(freeSectors);
}

short CDVDRecorder::GetDiscStatus(bool& writable, bool& blank, bool& erasable) {
    if (!IsDVDMedia()) return CMMCDrive::GetDiscStatus(writable, blank, erasable);
    writable = blank = erasable = false;
    long free = 0;
    if (GetFreeSpace(&free) == 0) writable = blank = true;
    return 0;
}

short CDVDRecorder::GetNextWritableAddress(long* address, short) {
    *address = 0;
    return 0;
}

short CDVDRecorder::GetStartOfLastSession(long* address) {
    *address = 0;
    return 0;
}

short CDVDRecorder::ReadBlocks(long first, long count, char* buffer, short blockSize) {
    return UDevices::ReadWriteBlocks(fDevice, buffer, first, count, blockSize, kDeviceRead, fTransferMode,
                                     kReadTries);
}

long CDVDRecorder::ReservedBlocks(CDisc* disc) {
    long blocks = disc->NthTrack(1)->GetNumSectors();
    // Integer division rounds up to whole ECC blocks: 33 sectors give (33 + 15) / 16 = 3, hence
    // 48, while 32 stay 32.
    return (blocks + kECCBlocks - 1) / kECCBlocks * kECCBlocks;
}

// ---- writing

short CDVDRecorder::DAOPrepare(CDisc* disc, unsigned char closeDisc) {
    CRecorder::DAOPrepare(disc, closeDisc);
    fNextWriteAddress = 0;
    short result = DAOModeSelect(disc);
    // The track is reserved only after the drive has accepted the write parameters.
    return result != 0 ? result : DAOSendTOC(disc);
}

short CDVDRecorder::DAOModeSelect(CDisc* disc) {
    tWriteParametersPage page;
    short result = HandleSCSIError(UMMC::GetWriteParametersPage(fDevice, page), true);
    if (result != 0) return result;
    // Keeps only the page code: the two bits above it are not part of the code and must not go
    // back with a mode select.
    page.bytes[0] &= 0x3F;
    page.SetMultiSession(0);
    page.SetTestWrite(cSimulationMode);
    page.SetWriteType(tWriteParametersPage::kSessionAtOnce);
    result = HandleSCSIError(UDevices::SetModePage(fDevice, Bytes(page.bytes), 0), true);
    if (result != 0) return result;
    // Kept only once the drive has taken the page, so a refused one never replaces the stored
    // copy.
    fWritePage = page;
    return SetSpeed(disc->GetDVDWriteSpeed(), kMediaDVDMinusR, true);
}

short CDVDRecorder::DAOSendTOC(CDisc* disc) {
    short result = SetCurrentTimeStamp();
    // A subclass that does set a time stamp can stop the sequence here, before any space is
    // reserved.
    return result != 0 ? result : ReserveTrack(ReservedBlocks(disc));
}

// The disc reader hands over the pauses around the track too; they are
// no part of a DVD.
short CDVDRecorder::DAORecordTrack(CTrack* track, long sectors) {
    // The sectors passed in include both pauses. With 1000 sectors, 150 before and none after, the
    // first 150 are skipped and 850 are recorded.
    long before = track->GetPauseBeforeTrack();
    long after = track->GetPauseAfterTrack();
    SkipSectors(before);
    short result = CRecorder::DAORecordTrack(track, sectors - before - after);
    if (result != 0) return kWriteTrackFailed;
    // After a cancelled write the closing pause is not skipped.
    if (!fCancelled) SkipSectors(after);
    return 0;
}

short CDVDRecorder::DAOWriteLeadOut(CDisc*) {
    fDataWritten = false;
    return FlushCache();
}

// Track-at-once writing on an MMC recorder: the write parameters page of
// each track, its next writable address, the WRITE commands, the cache
// flush that closes a track, the closing of the session and blanking.
// Drives on ATAPI-like buses get the long commands with the immediate bit
// and are polled once a second until they are done.
#include "src/recording/PauseForDrive.h"
#include "src/recording/mmc/CMMCDrive.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/ApplicationCode.h"
#include "src/recording/mmc/UMMC.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/LXThread.h"

#include <algorithm>
#include <cstring>

namespace {

// SCSI status for a failed command whose sense data explains the failure. The code reads that
// sense before it judges or reports the error.
constexpr OSErr kCheckCondition = 2;
constexpr short kAudioTrackType = 1;
constexpr UInt16 kDefaultAudioPause = 150;
constexpr short kSequenceError = 0x2C;

// Long commands: two hours; a polled command leaves the task level.
constexpr long kLongOperationTicks = 432000;
// Ticks are sixtieths of a second, so a flush is polled for 36000 / 60 = 600 seconds, ten minutes,
// and a session close for five.
constexpr long kFlushPollTicks = 36000;
constexpr long kClosePollTicks = 18000;
constexpr long kUnitTimeout = 3600;
constexpr tDeviceSyncMode kPolledMode = 1;
constexpr int kPollMilliseconds = 1000;

// Data block types of the write parameters page.
enum : UInt8 { kRaw2352 = 0, kMode1 = 8, kMode2 = 10, kMode2Form1 = 11, kMode2Mixed = 13 };

char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

// The block type must match the size of the blocks sent later. 2056-byte sectors normally go out
// as type 11, or as type 13 once the drive has refused 11. Sizes not listed, such as 2048, get
// mode 1.
UInt8 DataBlockType(short sectorSize, bool audio, bool send2056As2332) {
    switch (sectorSize) {
    case 2056: return send2056As2332 ? kMode2Mixed : kMode2Form1;
    case 2332: return kMode2Mixed;
    case 2352: return audio ? kRaw2352 : kMode2Mixed;
    default: return kMode1;
    }
}

} // namespace

// ---- the write parameters page

void CMMCDrive::FillWritePage(tWriteParametersPage& page, CTrack* track, short sectorSize, bool audio,
                              bool copyProhibited, short mediaType) {
    // The top two bits are not part of the page code. The parameters-savable bit a drive sets when
    // the page is read is reserved when the page is written back.
    page.bytes[0] &= 0x3F;
    // JustLink drives are left out because SetupJustLink switches their protection through the
    // vendor page instead.
    page.SetBufferUnderrunFree(HasBurnProof() && fBurnProofEnabled && !(fMMC.flagsB & kHasJustLink));
    page.SetTestWrite(cSimulationMode);
    page.SetWriteType(tWriteParametersPage::kTrackAtOnce);
    // 3 allows a further session. 1 and 0 both close the disc, 1 being used for rewritable media.
    page.SetMultiSession(!fCloseDisc ? 3 : DiscIsRewritable() ? 1 : 0);
    // 4 marks a data track and 2 permits copying: a copyable data track gets 6, a protected audio
    // track 0.
    page.SetTrackMode(UInt8((audio ? 0 : 4) + (copyProhibited ? 0 : 2)));
    page.SetDataBlockType(DataBlockType(sectorSize, audio, fSend2056As2332));
    page.SetSessionFormat(fDiscType);
    page.SetHostApplicationCode(gApplicationCode);
    long pause = kDefaultAudioPause;
    // The longer of the drive's minimum and the track's own pause wins. Without a valid minimum or
    // without a track the pause stays at 150 blocks.
    if (fDescription.MinAudioPauseIsValid() && track)
        pause = std::max(GetMinimumTAOAudioPause(), track->GetPauseBeforeTrack());
    page.SetAudioPauseLength(UInt16(std::clamp<long>(pause, 0, 0xFFFF)));

    // These settings replace the ones made above for double-density media, so this block has to
    // stay last.
    if (mediaType == ::kMediaDoubleDensityCD) {
        page.SetTrackMode(4);
        page.SetCopy(false);
        page.SetDataBlockType(kMode2);
        page.SetSessionFormat(0x20);
        const UInt8 subHeader[4] = {0x00, 0x00, 0x08, 0x00};
        std::memcpy(page.SubHeader(), subHeader, sizeof subHeader);
    }
}

// Sends the page and falls back from type 11 to type 13 if the drive refuses 11. The page is
// changed in place, so the caller ends up with the type finally sent.
short CMMCDrive::SelectWritePage(tWriteParametersPage& page) {
    short result = UDevices::SetModePage(fDevice, Bytes(page.bytes), 0);
    if (result == 0 && page.DataBlockType() == kMode2Form1) {
        // Some drives accept type 11 and quietly keep another.
        tWriteParametersPage kept;
        kept.Clear();
        // A page that was accepted but not kept is treated as a refusal and takes the same
        // fallback below. If the read-back itself fails, the drive's acceptance stands.
        if (UMMC::GetWriteParametersPage(fDevice, kept) == 0 && kept.DataBlockType() != kMode2Form1)
            result = kCheckCondition;
    }
    if (result == kCheckCondition && page.DataBlockType() == kMode2Form1) {
        GetSenseData();
        page.SetDataBlockType(kMode2Mixed);
        result = UDevices::SetModePage(fDevice, Bytes(page.bytes), 0);
        // Set only once type 13 is accepted. From then on DataBlockType picks 13 for 2056-byte
        // sectors and Write pads them to 2332 bytes, so page and data agree.
        if (result == 0) fSend2056As2332 = true;
    }
    return HandleSCSIError(result, true);
}

// Reads the drive's current page first, so fields that FillWritePage does not touch keep the
// drive's values. A null track is set up as copy-protected audio with 2352-byte sectors.
short CMMCDrive::TrackModeSelect(CTrack* track) {
    short sectorSize = track ? track->GetSectorSize() : 2352;
    bool audio = track ? track->GetTrackType() == kAudioTrackType : true;
    bool copyProhibited = track ? bool(track->IsCopyProhibited()) : true;
    short mediaType = GetMediaType();

    tWriteParametersPage page;
    page.Clear();
    short result = HandleSCSIError(UMMC::GetWriteParametersPage(fDevice, page), true);
    if (result == 0) {
        FillWritePage(page, track, sectorSize, audio, copyProhibited, mediaType);
        result = SelectWritePage(page);
    }
    // CloseSession sends this copy again, including a block type changed by the fallback.
    fWritePage = page;
    if (result == 0) {
        // The speed is set before SetupProgressTimer, which asks the drive for its current speed.
        // Failures of these three calls do not fail the track.
        SetSpeed(short(fWriteSpeed), mediaType, IsOWSCEnabled());
        SetupJustLink();
        SetupProgressTimer(short(fWriteSpeed), IsDVDMedia(UInt8(mediaType)));
    }
    return result;
}

short CMMCDrive::SetupTrack(CTrack* track) {
    CRecorder::SetupTrack(track);
    InvalidateBufferEstimate();
    short result = TrackModeSelect(track);
    if (result != 0) return result;
    tTrackInformationBlock info;
    info.Clear();
    result = HandleSCSIError(UMMC::ReadTrackInformation(fDevice, info, 0xFF), true);
    // Track number 0xFF asks for the incomplete track. Its address is taken only while it is
    // blank; otherwise fNextWriteAddress keeps its value.
    if (result == 0 && info.IsBlank()) fNextWriteAddress = info.NextWritableAddress();
    return result;
}

void CMMCDrive::SetupProgressTimer(short requestedSpeed, Boolean isDVD) {
    short current = CurrentWriteSpeed(GetMediaType());
    if (fProgress && current > 0 && current != requestedSpeed)
        fProgress->SetTimer(long(requestedSpeed) * (isDVD ? 700 : 75));
}

// ---- blocks

short CMMCDrive::Write(char* buffer, long count, short blockSize) {
    if (count == 0) return 0;
    // Write2056 calls back with a block size of 2332, so this branch is not taken a second time.
    if (blockSize == 2056 && fSend2056As2332) return Write2056(buffer, count);
    unsigned char cdb[10] = {0x2A};
    // Addresses before block 0 go out as two's complement: -150 becomes FF FF FF 6A.
    WriteBE32(cdb + 2, UInt32(fNextWriteAddress));
    WriteBE16(cdb + 7, UInt16(count));
    return SendWrite(cdb, sizeof cdb, buffer, count, blockSize, true);
}

// A drive flagged for it reports a write still in progress for blocks it
// has taken.
Boolean CMMCDrive::WriteFailureCountsAsWritten() {
    if (!(fMMC.flagsB & kBusyWriteCountsAsWritten)) return false;
    GetSenseData();
    return fSenseASC == 0x04 && fSenseASCQ == 0x08;
}

short CMMCDrive::WriteXA(char* buffer, long count) {
    if (count < 0 || count * 2352 > kSectorBufferSize) return paramErr;
    // Subheader and user data of each raw sector: the drive adds the rest.
    for (long i = 0; i < count; ++i)
        std::memcpy(fSectorBuffer + i * 2332, buffer + i * 2352 + 16, 2332);
    return Write(fSectorBuffer, count, 2332);
}

short CMMCDrive::Write2056(char* buffer, long count) {
    if (count < 0 || count * 2352 > kSectorBufferSize) return paramErr;
    for (long i = 0; i < count; ++i) {
        char* slot = fSectorBuffer + i * 2332;
        std::memcpy(slot, buffer + i * 2056, 2056);
        // Each slot gets 276 zero bytes after its data, or leftovers from an earlier write in the
        // shared buffer would go to the drive.
        std::memset(slot + 2056, 0, 2332 - 2056);
    }
    return Write(fSectorBuffer, count, 2332);
}

// ---- the end of a track

short CMMCDrive::FlushCache() {
    short result = SendFlushCacheCommand();
    // Only a flush called out of sequence loses nothing; a write error here
    // means blocks the drive took never reached the disc.
    if (result == kCheckCondition && fSenseASC != kSequenceError) result = ReportSenseData();

    // Only these drives can have been given another pause by FillWritePage. The outcome of this
    // step does not change the flush result returned.
    if (fDescription.MinAudioPauseIsValid()) {
        // The next track starts from the usual pause again.
        tWriteParametersPage page;
        page.Clear();
        short status = UMMC::GetWriteParametersPage(fDevice, page);
        if (status == 0 && page.AudioPauseLength() != kDefaultAudioPause) {
            page.bytes[0] &= 0x3F;
            page.SetAudioPauseLength(kDefaultAudioPause);
            status = UDevices::SetModePage(fDevice, Bytes(page.bytes), 0);
        }
        if (status == kCheckCondition) GetSenseData();
    }
    return result;
}

short CMMCDrive::SendFlushCacheCommand() {
    unsigned char cdb[10] = {0x35};
    // With the immediate bit the command returns before the flush is done, so its end must be
    // polled for. Both paths leave fresh sense data after a check condition, which FlushCache
    // relies on.
    if (fATAPIStyle && !(fMMC.flagsA & kNoImmediateSync)) {
        cdb[1] = 0x02;
        short code = UDevices::SendCmd(fDevice, cdb, sizeof cdb, kLongOperationTicks, kPolledMode);
        return PollForCompletion(code, kFlushPollTicks, fDiscAtOnce, false);
    }
    short code = UDevices::SendCmd(fDevice, cdb, sizeof cdb, kLongOperationTicks, fSyncMode);
    if (code == kCheckCondition) GetSenseData();
    return code;
}

// ---- the end of a session

short CMMCDrive::Fixate(char, unsigned char) {
    if (CheckForDamagedTrack()) return -1;
    TestUnitReady();
    short result = CloseSession();
    // Must follow CloseSession, which still tests cSimulationMode.
    ResetSimulationMode();
    return result;
}

short CMMCDrive::CloseSession() {
    if (cSimulationMode && (fMMC.flagsB & kNoCloseInSimulation)) return 0;
    // The saved page's multi-session field leaves the disc open or not.
    if (UDevices::SetModePage(fDevice, Bytes(fWritePage.bytes), 0) == kCheckCondition) GetSenseData();
    return CRecorder::CloseSession();
}

short CMMCDrive::SendCloseSessionCommand() {
    if (!fATAPIStyle) return CRecorder::SendCloseSessionCommand();
    short code = UMMC::CloseSession(fDevice, true);
    return PollForCompletion(code, kClosePollTicks, true, false);
}

// ---- blanking

short CMMCDrive::Blank(unsigned char type, unsigned long address) {
    // Refused before the medium is locked. Every path after the lock reaches the unlock at the
    // end.
    if (!fCanBlank) return paramErr;
    ResetSimulationMode();
    MediumRemoval(1);
    if (UMMC::SetCDWriteSpeed(fDevice, 63, false) == kCheckCondition) GetSenseData();
    short result = SendBlankCommand(type, address);
    if (result == kCheckCondition)
        result = ReportSenseData();
    else if (result != 0)
        ReportSCSIError(result);
    MediumRemoval(0);
    return result;
}

short CMMCDrive::SendBlankCommand(unsigned char type, unsigned long address) {
    unsigned char cdb[12] = {0xA1};
    // The blanking type takes the low three bits and 0x10 is the immediate bit, so type 1 on an
    // ATAPI-style drive gives 0x11.
    cdb[1] = UInt8((type & 0x07) | (fATAPIStyle ? 0x10 : 0));
    WriteBE32(cdb + 2, UInt32(address));
    short code = UDevices::SendCmd(fDevice, cdb, sizeof cdb, kLongOperationTicks, kPolledMode);
    if (fATAPIStyle) return PollForCompletion(code, kLongOperationTicks, true, false);
    if (code == kCheckCondition) GetSenseData();
    return code;
}

// ---- waiting for long operations

template <class Command>
short CMMCDrive::PollUntilFinal(UInt32 started, long ticks, Boolean cancellable, Command command) {
    for (;;) {
        if (cancellable && fCancelled) return 1;
        // The unsigned difference stays right when the tick counter wraps around.
        if (long(TickCount() - started) >= ticks) return UMMC::kTimedOutErr;
        PauseForDrive(kPollMilliseconds);
        short code = command();
        if (OperationIsComplete(code)) return code;
    }
}

short CMMCDrive::PollForCompletion(short code, long ticks, Boolean sessionOperation, Boolean cancellable) {
    // Zero means only that the drive accepted the command, so it still has to be polled. A final
    // error is returned at once, while a busy answer goes on to polling.
    if (code != 0 && OperationIsComplete(code)) return code;
    UInt32 started = TickCount();
    // First waits until the unit stops reporting busy. The raw status is needed here because
    // OperationIsComplete reads and judges the sense itself.
    code = PollUntilFinal(started, ticks, cancellable, [this] {
        unsigned char cdb[6] = {0x00};
        return short(UDevices::SendCmd(fDevice, cdb, sizeof cdb, kUnitTimeout, fSyncMode));
    });
    if (code != 0) return code;
    // The second wait shares the start time of the first, so the limit covers both together. Only
    // the status of these commands matters; the information they return is not looked at.
    return PollUntilFinal(started, ticks, cancellable, [this, sessionOperation] {
        if (sessionOperation && (fMMC.flagsB & kPollByClosingSession)) return short(UMMC::CloseSession(fDevice, true));
        if (sessionOperation) {
            tDiscInformationBlock disc;
            disc.Clear();
            return short(UMMC::ReadDiscInformation(fDevice, disc));
        }
        tTrackInformationBlock track;
        track.Clear();
        return short(UMMC::ReadTrackInformation(fDevice, track, 0xFF));
    });
}

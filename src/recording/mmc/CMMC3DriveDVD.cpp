// DVD writing on an MMC-3 recorder. Every form writes the disc's one track
// from block 0: a DVD-R at once into a track reserved beforehand (rounded up
// to the 16-block ECC size) and stamped with the date; a DVD+RW or DVD+R
// sequentially, a DVD+RW while it formats in the background; a DVD-RAM by
// random writes. A cancelled DVD+RW or DVD-RAM has its start zeroed, so that
// no player takes the half-written disc for a volume.
#include "src/recording/mmc/CMMC3Drive.h"

#include "src/recording/PauseForDrive.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/mmc/UMMC3.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackReader.h"
#include "src/disc/chunks/UCacheSupport.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/StXTaskLevel.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr OSErr kCheckCondition = 2;
constexpr short kPreparingItem = 9;
constexpr short kWritingItem = 14;
constexpr short kClosingItem = 15;
constexpr long kECCBlocks = 16;
// The blocks a cancelled rewritable write leaves zeroed.
constexpr long kClearedStartBlocks = 272;
constexpr UInt8 kTimeStampFormat = 0x0F;
// Two length bytes, four zero bytes, then 14 digits for the year, month, day, hour, minute and
// second.
constexpr UInt16 kTimeStampLength = 20;

char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

// A whole multiple stays as it is: 16 gives 31 / 16 * 16 = 16, while 17 gives 32 / 16 * 16 = 32.
long RoundUpToECC(long blocks) { return (blocks + kECCBlocks - 1) / kECCBlocks * kECCBlocks; }

// The first `width` digits of value, with leading zeros.
void PutDigits(UInt8* out, long value, int width) {
    char text[24];
    // The precision pads with zeros, so 7 becomes 07. The copy below takes exactly width
    // characters and no terminating zero, as the stamp's fields follow each other directly.
    std::snprintf(text, sizeof text, width == 4 ? "%.4ld" : "%.2ld", value);
    std::memcpy(out, text, std::size_t(width));
}

} // namespace

// ---- shared steps

bool CMMC3Drive::StartTrackReader(CDisc* disc, long& sectors) {
    {
        // The task level covers this block only: it ends before the track reader is created.
        StXTaskLevel taskLevel;
        TestUnitReady();
        TestUnitReady();
        SetProgressText(kPreparingItem);
        UFSSpec::FlushAllVolumes();
        UCacheSupport::CacheDisc(disc, fProgress);
        if (fCancelled) return false;
    }
    // The callers size the write by this count. On a cancel they return 0 before they prepare the
    // drive, so fCancelled, not the result, tells a cancelled write from a finished one.
    sectors = 0;
    CTrackReader::CreateTrackReader(disc->NthTrack(1), fProgress, true, &sectors);
    if (fCancelled) return false;
    SetProgressText(kPreparingItem);
    return true;
}

short CMMC3Drive::DVDRecordTrack(CTrack* track, long blocks) {
    short result = DAORecordTrack(track, blocks);
    // After an error or a cancel no padding is written; a cancel passes on whatever result the
    // recording gave.
    if (result != 0 || fCancelled) return result;
    // 1000 blocks round up to 1008, so 8 empty ones follow. DVDPrepare reserves the DVD-R track
    // with the same rounding, so the padding fills that track exactly; the two must change
    // together.
    long missing = RoundUpToECC(blocks) - blocks;
    if (missing > 0 && RecordEmptySectors(track, missing) != 0) return kWriteTrackFailed;
    return 0;
}

void CMMC3Drive::RestoreStreamingDefaults() {
    // A refusal only has its sense data fetched. The outcome of the write is already settled when
    // this runs and does not change.
    if (fStreamingSpeeds && UMMC3::SetDefaultStreamingDescriptor(fDevice) == kCheckCondition) GetSenseData();
}

void CMMC3Drive::SetupProgressTimer(short requestedSpeed, Boolean isDVD) {
    // Without a list of write speeds the base class sets the timer. The DVD+RW and DVD-RAM writers
    // pass -1 as the speed, which matters in that fallback only.
    if (!isDVD || !fStreamingSpeeds || fWriteSpeeds.Count() <= 0) {
        CMMCDrive::SetupProgressTimer(requestedSpeed, isDVD);
        return;
    }
    // The descriptor's speed is in kB/s: half of it in 2048-byte blocks.
    if (fProgress) fProgress->SetTimer(long(fWriteSpeeds.Descriptor(short(fSpeedIndex)).WriteSpeed() / 2));
}

// ---- DVD-R

void CMMC3Drive::MakeTimeStamp(std::int64_t seconds, UInt8* stamp) {
    using namespace std::chrono;
    std::memset(stamp, 0, kTimeStampLength);
    // The length field does not count its own two bytes, so it holds 18.
    WriteBE16(stamp, kTimeStampLength - 2);
    sys_seconds time{std::chrono::seconds(seconds)};
    // Rounding down, not towards zero, keeps the time of day positive before 1970 too: -1 second
    // gives 1969-12-31 23:59:59. A value of 90061 is one day, one hour, one minute and one second,
    // stamped as 19700102010101.
    sys_days day = floor<days>(time);
    year_month_day date{day};
    hh_mm_ss<std::chrono::seconds> clock{time - day};
    PutDigits(stamp + 6, int(date.year()), 4);
    PutDigits(stamp + 10, long(unsigned(date.month())), 2);
    PutDigits(stamp + 12, long(unsigned(date.day())), 2);
    PutDigits(stamp + 14, long(clock.hours().count()), 2);
    PutDigits(stamp + 16, long(clock.minutes().count()), 2);
    PutDigits(stamp + 18, long(clock.seconds().count()), 2);
}

short CMMC3Drive::DVDSetCurrentTimeStamp() {
    UInt8 stamp[kTimeStampLength];
    MakeTimeStamp(CurrentClock().WallNanos() / 1000000000LL + GMTOffset(), stamp);
    unsigned char cdb[12] = {0xBF};
    cdb[7] = kTimeStampFormat;
    // The length goes in big-endian order into bytes 8 and 9 and must match the size of the stamp
    // sent; the bytes not set here stay zero.
    WriteBE16(cdb + 8, kTimeStampLength);
    return HandleSCSIError(UDevices::SendData(fDevice, kTimeStampLength, Bytes(stamp), cdb, sizeof cdb, 0), true);
}

// Changes the drive's current write parameters page rather than building a new one, so fields not
// set here keep the drive's values.
short CMMC3Drive::DVDModeSelect(CDisc* disc) {
    tWriteParametersPage page;
    short result = HandleSCSIError(UMMC::GetWriteParametersPage(fDevice, page), true);
    if (result != 0) return result;
    // The top bits of a page's first byte are not part of its page code. The drive may return the
    // highest one set, but it must be zero when the page is sent back.
    page.bytes[0] &= 0x3F;
    page.SetWriteType(tWriteParametersPage::kSessionAtOnce);
    page.SetTestWrite(cSimulationMode);
    // Underrun protection needs both a drive that offers it for DVD and the user setting.
    page.SetBufferUnderrunFree(fDVDBurnProof && fBurnProofEnabled);
    page.SetMultiSession(0);
    page.SetFixedPacket(false);
    page.SetTrackMode(5);
    page.SetDataBlockType(8);
    result = HandleSCSIError(UDevices::SetModePage(fDevice, Bytes(page.bytes), 0), true);
    if (result != 0) return result;
    // Stored only once the drive has taken the page, so a refused page leaves the remembered one
    // alone.
    fWritePage = page;
    if (fStreamingSpeeds || fSetCDSpeedUsable) SetSpeed(disc->GetDVDWriteSpeed(), kMediaDVDMinusR, true);
    return 0;
}

// Each step runs only if the one before succeeded: the write mode, then the reserved track, then
// the time stamp. Recording starts at block 0, so the address left by an earlier write is cleared
// first.
short CMMC3Drive::DVDPrepare(CDisc* disc, long blocks) {
    fNextWriteAddress = 0;
    InvalidateBufferEstimate();
    short result = DVDModeSelect(disc);
    if (result == 0) result = ReserveTrack(RoundUpToECC(blocks));
    if (result == 0) result = DVDSetCurrentTimeStamp();
    return result;
}

short CMMC3Drive::DVDWriteDisc(CDisc* disc, CProgressIndicator* progress) {
    fProgress = progress;
    fUnreadableChunks = 0;
    fLeadInDone = false;
    fDiscAtOnce = true;
    long sectors = 0;
    if (!StartTrackReader(disc, sectors)) return 0;
    CTrack* track = disc->NthTrack(1);

    // Any error of the preparation becomes this one code; the closing steps below still run, but
    // nothing is recorded.
    short result = DVDPrepare(disc, sectors) != 0 ? short(kWritePrepareFailed) : short(0);
    if (result == 0) {
        SetProgressText(kWritingItem);
        result = DVDRecordTrack(track, sectors);
        CountUnreadable(track);
    }
    SetProgressText(kClosingItem);
    // A cancelled disc is not flushed here. Otherwise the cache is flushed even after a failed
    // recording, but a flush error replaces the result only if there was no earlier error.
    if (fCancelled) {
        DAOStopWriteSimulation();
    } else if (FlushFailed(FlushCache()) && result == 0) {
        // The drive never finished the disc: it is not written.
        result = kWriteCloseFailed;
    }
    RestoreStreamingDefaults();
    PostUnreadableNotes();
    return result;
}

// ---- DVD+RW and DVD+R

short CMMC3Drive::DVDPlusRWModeSelect(CDisc*) {
    tWriteParametersPage page;
    short result = UMMC::GetWriteParametersPage(fDevice, page);
    if (result == 0) {
        page.bytes[0] &= 0x3F;
        page.SetWriteType(tWriteParametersPage::kTrackAtOnce);
        // Unlike a DVD-R, these media are written without simulation and without underrun
        // protection, whatever the settings say.
        page.SetTestWrite(false);
        page.SetBufferUnderrunFree(false);
        page.SetMultiSession(0);
        page.SetFixedPacket(false);
        page.SetTrackMode(4);
        page.SetDataBlockType(8);
        result = UDevices::SetModePage(fDevice, Bytes(page.bytes), 0);
        if (result == 0) fWritePage = page;
    }
    // Reading and setting the page share this one error report, so a failure of either is handled
    // once.
    return HandleSCSIError(result, true);
}

short CMMC3Drive::DVDPlusRWPrepare(CDisc* disc, Boolean rewritable) {
    fNextWriteAddress = 0;
    InvalidateBufferEstimate();
    short result = DVDPlusRWModeSelect(disc);
    if (result != 0) return result;
    SetSpeed(disc->GetDVDWriteSpeed(), kMediaDVDPlusR, true);
    SetProgressText(kWritingItem);
    // The format is only started here, neither waited for nor followed by zeroing, so the track is
    // written while it runs. A DVD+R needs no format.
    return rewritable ? DVDPlusRWFormat(false, false) : short(0);
}

short CMMC3Drive::DVDPlusRWRecordTrack(CTrack* track, long blocks) {
    fLeadInDone = true;
    SetWritingStatus(track, fProgress);
    return DVDRecordTrack(track, blocks);
}

short CMMC3Drive::ClearWrittenStart(CTrack* track) {
    // The cancelled write has moved the address on, so it goes back to the start of the disc.
    fNextWriteAddress = 0;
    // The cancel flag is lowered so that it does not apply to this write, and raised again
    // afterwards because the callers' result still belongs to a cancelled write.
    fCancelled = false;
    short result = RecordEmptySectors(track, kClearedStartBlocks);
    fCancelled = true;
    FlushCache();
    return result;
}

short CMMC3Drive::DVDPlusRWWriteDisc(CDisc* disc, CProgressIndicator* progress) {
    fProgress = progress;
    fUnreadableChunks = 0;
    fLeadInDone = false;
    fDiscAtOnce = false;
    // Asked once before writing; this answer decides on the format, the clean-up after a cancel
    // and the closing of the track.
    Boolean rewritable = DiscIsRewritable();
    long sectors = 0;
    if (!StartTrackReader(disc, sectors)) return 0;
    CTrack* track = disc->NthTrack(1);

    short result = DVDPlusRWPrepare(disc, rewritable) != 0 ? short(kWritePrepareFailed) : short(0);
    if (result == 0) {
        SetupProgressTimer(-1, true);
        result = DVDPlusRWRecordTrack(track, sectors);
        CountUnreadable(track);
    }
    // The flushes from here on poll as a session operation.
    fDiscAtOnce = true;
    if (fCancelled) {
        FlushCache();
        if (rewritable) {
            // The format is stopped before the start is overwritten, and stopped again afterwards
            // together with a flush. A DVD+R cannot be overwritten, so a cancel leaves it with the
            // flush alone.
            if (UMMC::StopBackgroundFormat(fDevice) == kCheckCondition) GetSenseData();
            ClearWrittenStart(track);
            DVDPlusRWStopBackgroundFormat();
        }
    } else {
        SetProgressText(kClosingItem);
        short closing = FlushCache();
        // Answers that FlushFailed does not count as failures become 0, so they do not keep the
        // track and session open.
        if (!FlushFailed(closing)) closing = 0;
        // A DVD+R closes its track before the session; a DVD+RW has none.
        if (result == 0 && closing == 0 && !rewritable)
            closing = HandleSCSIError(UMMC::CloseTrack(fDevice, 1, false), true);
        if (result == 0 && closing == 0) closing = CloseSession();
        // The first error wins: a failed recording skips both closing commands and keeps its own
        // code.
        if (result == 0 && closing != 0) result = kWriteCloseFailed;
    }
    RestoreStreamingDefaults();
    PostUnreadableNotes();
    return result;
}

short CMMC3Drive::DVDPlusRWFormat(Boolean waitForFormat, Boolean clearStart) {
    short result = PollForCompletion(UMMC3::FormatDVDPlusRW(fDevice, true, false, 0xFFFFFFFF), 432000, true, false);
    if (result != 0) {
        // The sense data is fetched now, and the code is still returned, so that BlankDVDPlusRW
        // can report it.
        if (result == kCheckCondition) GetSenseData();
        return result;
    }
    if (clearStart) {
        result = ZeroDiscStart();
        if (result != 0) return result;
    }
    if (!waitForFormat) return 0;
    tDiscInformationBlock info;
    // Status 2 means the format is still running. Any other status, or a failed read of the disc
    // information, ends the wait.
    while (UMMC::ReadDiscInformation(fDevice, info) == 0 && info.BackgroundFormatStatus() == 2)
        PauseForDrive(5000);
    return 0;
}

short CMMC3Drive::DVDPlusRWStopBackgroundFormat() {
    // Blanking, ejecting and writing all come through here, so the flag is raised for the flush
    // only and then put back.
    Boolean discAtOnce = fDiscAtOnce;
    fDiscAtOnce = true;
    FlushCache();
    fDiscAtOnce = discAtOnce;
    short result = UMMC::StopBackgroundFormat(fDevice);
    if (result == kCheckCondition) GetSenseData();
    return result;
}

UInt8 CMMC3Drive::BackgroundFormatStatus() {
    tDiscInformationBlock info;
    return UMMC::ReadDiscInformation(fDevice, info) == 0 ? info.BackgroundFormatStatus() : 0;
}

void CMMC3Drive::StopFormatBeforeEject() {
    // The tests stop at the first that fails, so a drive that does not write DVD+RW gets no extra
    // commands. The device is acquired last and released only if that succeeded.
    if (fDVDPlusRWWriter && GetMediaType() == kMediaDVDPlusR && BackgroundFormatStatus() == 2 &&
        UDevices::AcquireDevice(fDevice, true) == 0) {
        DVDPlusRWStopBackgroundFormat();
        UDevices::ReleaseDevice(fDevice, true);
    }
}

short CMMC3Drive::EjectSynchronous() {
    StopFormatBeforeEject();
    return CMMCDrive::EjectSynchronous();
}

short CMMC3Drive::Eject() {
    StopFormatBeforeEject();
    return CMMCDrive::Eject();
}

// ---- DVD-RAM

short CMMC3Drive::DVDRAMPrepare(CDisc*) {
    // Random writes need no write page, format or reserved track here, so this step fails only if
    // a subclass overrides it.
    fNextWriteAddress = 0;
    InvalidateBufferEstimate();
    SetProgressText(kWritingItem);
    return 0;
}

short CMMC3Drive::DVDRAMRecordTrack(CTrack* track, long blocks) {
    fLeadInDone = true;
    SetWritingStatus(track, fProgress);
    return DVDRecordTrack(track, blocks);
}

short CMMC3Drive::DVDRAMWriteDisc(CDisc* disc, CProgressIndicator* progress) {
    fProgress = progress;
    fUnreadableChunks = 0;
    fLeadInDone = false;
    fDiscAtOnce = false;
    long sectors = 0;
    if (!StartTrackReader(disc, sectors)) return 0;
    CTrack* track = disc->NthTrack(1);

    short result = DVDRAMPrepare(disc) != 0 ? short(kWritePrepareFailed) : short(0);
    if (result == 0) {
        SetupProgressTimer(-1, true);
        result = DVDRAMRecordTrack(track, sectors);
        CountUnreadable(track);
    }
    fDiscAtOnce = true;
    // There is no background format to stop and no track or session to close: a cancel zeroes the
    // start, and a finished write needs the flush only.
    if (fCancelled) {
        FlushCache();
        ClearWrittenStart(track);
    } else if (FlushFailed(FlushCache()) && result == 0) {
        result = kWriteCloseFailed;
    }
    RestoreStreamingDefaults();
    PostUnreadableNotes();
    return result;
}

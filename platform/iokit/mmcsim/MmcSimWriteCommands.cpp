// Ending what was written: SYNCHRONIZE CACHE (which closes a track written
// track at once), CLOSE TRACK/SESSION with the lead-in and lead-out it
// records, and BLANK of a rewritable disc. With the immediate bit each one
// answers at once and keeps the drive busy while it works.
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"

namespace {

constexpr UInt8 kTrackAtOnce = 0x01;
constexpr UInt8 kTestWriteBit = 0x10;
constexpr UInt8 kNextSessionAllowed = 0x03;
// A track's end: the run-out and writing the PMA entry, besides the buffer.
constexpr std::int64_t kTrackCloseNanos = 500000000LL;

enum CloseFunction : UInt8 { kStopFormat = 0, kCloseTrack = 1, kCloseSession = 2 };
enum BlankType : UInt8 { kBlankDisc = 0, kBlankMinimal = 1, kUncloseSession = 5, kBlankSession = 6 };

bool TestWriting(const MmcSimDrive::State& state) {
    return state.disc.IsCD() && (state.writeParameters[2] & kTestWriteBit);
}

UInt32 RunOut(const MmcSimDrive::State& state) {
    return (state.writeParameters[2] & 0x0F) == kTrackAtOnce ? kMmcSimRunOut : 0;
}

// The track being written ends: its run-out follows its data.
bool EndTrack(MmcSimDrive& drive, bool immediate) {
    MmcSimDrive::State& state = drive.GetState();
    drive.RunLongOperation(immediate, drive.BufferNanos() + kTrackCloseNanos);
    return TestWriting(state) || state.disc.CloseTrack(RunOut(state));
}

void SynchronizeCache(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckIdle(command)) return;
    if (MmcSimFinishAtOnce(drive)) {
        drive.RunLongOperation(command.CDB()[1] & 0x02, drive.BufferNanos());
        return;
    }
    if (!EndTrack(drive, command.CDB()[1] & 0x02)) command.Fail(kSenseWriteError);
}

// The lead-out of the session and the lead-in before it, written now.
UInt64 SessionFrameBlocks(const MmcSimDisc& disc) {
    bool first = disc.Sessions().size() <= 1;
    return (first ? kMmcSimFirstLeadOut : kMmcSimLaterLeadOut) + kMmcSimLeadIn;
}

void CloseSession(MmcSimDrive& drive, bool immediate, MmcSimCommand& command) {
    MmcSimDrive::State& state = drive.GetState();
    MmcSimDisc& disc = state.disc;
    if (TestWriting(state) || disc.IsRandomWritable()) return;
    if (disc.Sessions().empty() || disc.Sessions().back().closed || disc.Sessions().back().tracks.empty()) {
        command.Fail(kSenseCommandSequenceError);
        return;
    }
    // The write parameters decide whether the disc takes another session,
    // and which disc type the lead-in tells.
    bool final = !disc.IsCD() || (state.writeParameters[3] >> 6) != kNextSessionAllowed;
    UInt8 format = state.writeParameters[8];
    drive.RunLongOperation(immediate, drive.BufferNanos() + drive.WriteNanos(SessionFrameBlocks(disc)));
    if (!disc.CloseSession(final, format, RunOut(state))) command.Fail(kSenseWriteError);
}

void CloseTrackSession(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckIdle(command)) return;
    const UInt8* cdb = command.CDB();
    bool immediate = cdb[1] & 0x01;
    MmcSimDisc& disc = drive.GetState().disc;
    switch (cdb[2] & 0x07) {
    case kStopFormat:
        return;
    case kCloseTrack: {
        UInt16 number = ReadBE16(cdb + 4);
        const MmcSimTrack* last = disc.LastTrack();
        if (!last || (number != 0xFF && number > last->number)) {
            command.Fail(kSenseInvalidFieldInCDB);
            return;
        }
        if (last->open && !EndTrack(drive, immediate)) command.Fail(kSenseWriteError);
        return;
    }
    case kCloseSession:
        return CloseSession(drive, immediate, command);
    default:
        command.Fail(kSenseInvalidFieldInCDB);
    }
}

void Blank(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckIdle(command)) return;
    MmcSimDrive::State& state = drive.GetState();
    MmcSimDisc& disc = state.disc;
    if (!disc.IsErasable() || disc.IsRandomWritable()) {
        command.Fail(kSenseIncompatibleMedium);
        return;
    }
    const UInt8* cdb = command.CDB();
    bool immediate = cdb[1] & 0x10;
    UInt8 type = cdb[1] & 0x07;
    bool done = false;
    UInt64 blocks = kMmcSimFirstLeadOut + kMmcSimLeadIn;
    switch (type) {
    case kBlankDisc:
        blocks = disc.Capacity();
        done = disc.Blank(true);
        break;
    case kBlankMinimal:
        done = disc.Blank(false);
        break;
    case kUncloseSession:
        done = disc.UncloseLastSession();
        break;
    case kBlankSession:
        done = disc.BlankLastSession();
        break;
    default:
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    if (!done) {
        command.Fail(disc.IsBlank() ? kSenseCommandSequenceError : kSenseWriteError);
        return;
    }
    drive.RunLongOperation(immediate, drive.WriteNanos(blocks));
}

} // namespace

void RegisterWriteCommands(MmcSimCommandTable& table) {
    table.Set(0x35, SynchronizeCache);
    table.Set(0x5B, CloseTrackSession);
    table.Set(0xA1, Blank);
}

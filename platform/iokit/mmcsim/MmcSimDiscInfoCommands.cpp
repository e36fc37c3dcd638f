// What the drive tells of the disc: READ DISC INFORMATION (the disc and its
// last session) and READ TRACK INFORMATION (one track, or the invisible
// track where the next one goes).
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"

#include <algorithm>

namespace {

constexpr int kDiscInformationSize = 34;
constexpr UInt8 kInvisibleTrack = 0xFF;

enum DiscStatus : UInt8 { kEmpty = 0, kIncomplete = 1, kComplete = 2 };
enum SessionState : UInt8 { kSessionEmpty = 0, kSessionIncomplete = 1, kSessionComplete = 3 };

// The session the next track goes into, when it is not there yet: a disc
// that is blank or whose last session is closed shows one more, empty one.
bool HasNewSession(const MmcSimDisc& disc) {
    return disc.IsAppendable() && (disc.Sessions().empty() || disc.Sessions().back().closed);
}

int SessionCount(const MmcSimDisc& disc) {
    return std::max(1, int(disc.Sessions().size()) + (HasNewSession(disc) ? 1 : 0));
}

bool LastSessionEmpty(const MmcSimDisc& disc) {
    return HasNewSession(disc) || disc.Sessions().empty() || disc.Sessions().back().tracks.empty();
}

int TrackCount(const MmcSimDisc& disc) {
    const MmcSimTrack* last = disc.LastTrack();
    return last ? last->number : 0;
}

void PutMsfOrNone(UInt8* out, SInt64 block, bool none) {
    if (none) {
        std::fill(out, out + 4, 0xFF);
        return;
    }
    out[0] = 0;
    MmcSimPutMsf(out + 1, block);
}

void ReadDiscInformation(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    const MmcSimDisc& disc = drive.GetState().disc;
    const auto& sessions = disc.Sessions();
    bool emptyLast = LastSessionEmpty(disc);
    UInt8 status = disc.IsBlank() ? kEmpty : disc.IsAppendable() ? kIncomplete : kComplete;
    UInt8 sessionState = emptyLast                ? kSessionEmpty
                         : sessions.back().closed ? kSessionComplete
                                                  : kSessionIncomplete;
    int sessionCount = SessionCount(disc);
    int firstInLast = emptyLast ? TrackCount(disc) + 1 : sessions.back().tracks.front().number;
    int lastInLast = emptyLast ? firstInLast : TrackCount(disc);

    UInt8 info[kDiscInformationSize] = {};
    WriteBE16(info, kDiscInformationSize - 2);
    info[2] = UInt8((disc.IsErasable() ? 0x10 : 0) | sessionState << 2 | status);
    info[3] = 1;
    info[4] = UInt8(sessionCount);
    info[5] = UInt8(firstInLast);
    info[6] = UInt8(lastInLast);
    info[7] = 0x20; // unrestricted use
    info[8] = disc.IsBlank() || !disc.IsCD() ? 0xFF : sessions.front().format;
    info[9] = UInt8(sessionCount >> 8);
    info[10] = UInt8(firstInLast >> 8);
    info[11] = UInt8(lastInLast >> 8);
    if (disc.IsCD()) {
        // Where the next lead-in would start, and the last lead-out the disc allows.
        bool open = status != kComplete;
        SInt64 leadIn = kMmcSimAtipLeadInStart;
        bool afterSession = !disc.IsBlank() && HasNewSession(disc);
        if (afterSession)
            leadIn = SInt64(disc.NextSessionStart(sessions.back())) - kMmcSimPregap - kMmcSimLeadIn;
        PutMsfOrNone(info + 16, leadIn, !open || (!afterSession && !disc.IsBlank()));
        PutMsfOrNone(info + 20, disc.Capacity(), !open);
    } else {
        WriteBE32(info + 20, disc.Capacity());
    }
    command.Reply(info, sizeof info, ReadBE16(command.CDB() + 7));
}

// One track's information, or the invisible track's when `track` is null.
struct TrackReply {
    UInt8 bytes[36] = {};

    void Fill(const MmcSimDrive::State& state, const MmcSimTrack* track) {
        const MmcSimDisc& disc = state.disc;
        bool invisible = !track || track->open;
        UInt8 control = track ? track->control : UInt8(disc.IsCD() ? state.writeParameters[3] & 0x0F : 0x04);
        bool audio = disc.IsCD() && !(control & 0x04);
        UInt32 next = disc.NextWritable(audio);
        int number = track ? track->number : TrackCount(disc) + 1;
        int session = track ? track->session : SessionCount(disc);
        UInt32 start = track ? track->start : next;
        // A CD keeps the run-out of the next track from the free blocks.
        UInt32 reserve = disc.IsCD() ? kMmcSimRunOut : 0;
        UInt32 free = invisible && disc.Capacity() > next + reserve ? disc.Capacity() - next - reserve : 0;

        WriteBE16(bytes, sizeof bytes - 2);
        bytes[2] = UInt8(number);
        bytes[3] = UInt8(session);
        bytes[5] = UInt8(control & 0x0F);
        UInt8 dataMode = audio ? 0x0F : (track && track->blockType >= kMmcSimMode2 ? 0x02 : 0x01);
        bytes[6] = UInt8((invisible ? 0x80 : 0) | (track ? 0 : 0x40) | dataMode);
        bytes[7] = UInt8(invisible ? 0x01 : 0);
        WriteBE32(bytes + 8, start);
        WriteBE32(bytes + 12, invisible ? next : 0);
        WriteBE32(bytes + 16, free);
        WriteBE32(bytes + 24, track ? track->length + track->tail : free);
        if (track && track->length) {
            bytes[7] |= 0x02;
            WriteBE32(bytes + 28, track->start + track->length - 1);
        }
        bytes[32] = UInt8(number >> 8);
        bytes[33] = UInt8(session >> 8);
    }
};

const MmcSimTrack* TrackNumbered(const MmcSimDisc& disc, UInt32 number) {
    for (const MmcSimSession& session : disc.Sessions())
        for (const MmcSimTrack& track : session.tracks)
            if (UInt32(track.number) == number) return &track;
    return nullptr;
}

// The track whose pregap or blocks hold `block`.
const MmcSimTrack* TrackHolding(const MmcSimDisc& disc, UInt32 block) {
    constexpr UInt32 kLongestPregap = kMmcSimPregap + kMmcSimKindChangeGap;
    for (const MmcSimSession& session : disc.Sessions())
        for (const MmcSimTrack& track : session.tracks)
            if (block < track.End() && track.start - std::min(track.start, kLongestPregap) <= block)
                return &track;
    return nullptr;
}

// Finds the track the command names; false when there is none.
bool FindTrack(const MmcSimDisc& disc, const UInt8* cdb, const MmcSimTrack** track) {
    UInt32 address = ReadBE32(cdb + 2);
    const MmcSimTrack* last = disc.LastTrack();
    bool invisibleExists = disc.IsAppendable();
    switch (cdb[1] & 0x03) {
    case 0: // block address
        *track = TrackHolding(disc, address);
        return *track || (invisibleExists && address >= disc.NextWritable() && address < disc.Capacity());
    case 1: // track number
        if (address == kInvisibleTrack || (last && address == UInt32(last->number) + 1)) {
            // A finished disc has no invisible track; its last track answers.
            *track = invisibleExists ? (last && last->open ? last : nullptr) : last;
            return invisibleExists || last;
        }
        *track = TrackNumbered(disc, address);
        return *track != nullptr;
    case 2: // session number: its first track
        for (const MmcSimSession& session : disc.Sessions())
            if (UInt32(session.number) == address && !session.tracks.empty()) {
                *track = &session.tracks.front();
                return true;
            }
        *track = nullptr;
        return invisibleExists && address == disc.Sessions().size() + 1;
    default:
        return false;
    }
}

void ReadTrackInformation(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    MmcSimDrive::State& state = drive.GetState();
    const MmcSimTrack* track = nullptr;
    if (!FindTrack(state.disc, command.CDB(), &track)) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    TrackReply reply;
    reply.Fill(state, track);
    // An MMC-1 drive knows only the first 28 bytes.
    UInt64 size = state.capabilities.mmc3 ? sizeof reply.bytes : 28;
    WriteBE16(reply.bytes, UInt16(size - 2));
    command.Reply(reply.bytes, size, ReadBE16(command.CDB() + 7));
}

} // namespace

void RegisterDiscInfoCommands(MmcSimCommandTable& table) {
    table.Set(0x51, ReadDiscInformation);
    table.Set(0x52, ReadTrackInformation);
}

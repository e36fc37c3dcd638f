// READ TOC/PMA/ATIP in its six formats: the formatted TOC (0), the session
// information (1), the full TOC of every closed session with its points A0,
// A1, A2, B0 and C0 (2), the PMA (3), the ATIP (4) and the CD-Text packs of
// the lead-in (5).
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"

#include <vector>

namespace {

enum TocFormat : UInt8 {
    kFormattedToc = 0,
    kSessionInfo = 1,
    kFullToc = 2,
    kPma = 3,
    kAtip = 4,
    kCDText = 5
};

constexpr UInt8 kLeadOutTrack = 0xAA;
constexpr UInt8 kAdrPosition = 0x10; // Q mode 1: track positions
constexpr UInt8 kAdrMode5 = 0x50;    // Q mode 5: multi-session pointers
// The ATIP's power and disc application bytes as a plain 80-minute disc gives them.
constexpr UInt8 kAtipPowerByte = 0x50;

// The reply under construction: a 4-byte header whose length counts the
// bytes after its own field.
class TocReply {
public:
    TocReply(UInt8 first, UInt8 last) : fBytes{0, 0, first, last} {}
    void Add(const UInt8* bytes, std::size_t size) { fBytes.insert(fBytes.end(), bytes, bytes + size); }
    void Send(MmcSimCommand& command) {
        WriteBE16(fBytes.data(), UInt16(fBytes.size() - 2));
        command.Reply(fBytes.data(), fBytes.size(), ReadBE16(command.CDB() + 7));
    }

private:
    std::vector<UInt8> fBytes;
};

void PutAddress(UInt8* out, SInt64 block, bool msf) {
    if (!msf) {
        WriteBE32(out, UInt32(block));
        return;
    }
    out[0] = 0;
    MmcSimPutMsf(out + 1, block);
}

// The tracks a TOC lists: every track no longer being written.
std::vector<const MmcSimTrack*> ListedTracks(const MmcSimDisc& disc) {
    std::vector<const MmcSimTrack*> tracks;
    for (const MmcSimSession& session : disc.Sessions())
        for (const MmcSimTrack& track : session.tracks)
            if (!track.open) tracks.push_back(&track);
    return tracks;
}

const MmcSimSession* LastClosedSession(const MmcSimDisc& disc) {
    const MmcSimSession* last = nullptr;
    for (const MmcSimSession& session : disc.Sessions())
        if (session.closed && !session.tracks.empty()) last = &session;
    return last;
}

void FormattedToc(const MmcSimDisc& disc, MmcSimCommand& command) {
    std::vector<const MmcSimTrack*> tracks = ListedTracks(disc);
    const UInt8* cdb = command.CDB();
    bool msf = cdb[1] & 0x02;
    UInt8 from = cdb[6];
    if (tracks.empty() || (from > tracks.back()->number && from != kLeadOutTrack)) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    TocReply reply(UInt8(tracks.front()->number), UInt8(tracks.back()->number));
    for (const MmcSimTrack* track : tracks) {
        if (from == kLeadOutTrack || track->number < from) continue;
        UInt8 entry[8] = {0, UInt8(kAdrPosition | track->control), UInt8(track->number), 0};
        PutAddress(entry + 4, track->start, msf);
        reply.Add(entry, sizeof entry);
    }
    UInt8 leadOut[8] = {0, UInt8(kAdrPosition | tracks.back()->control), kLeadOutTrack, 0};
    PutAddress(leadOut + 4, tracks.back()->End(), msf);
    reply.Add(leadOut, sizeof leadOut);
    reply.Send(command);
}

void SessionInfo(const MmcSimDisc& disc, MmcSimCommand& command) {
    const MmcSimSession* last = LastClosedSession(disc);
    std::vector<const MmcSimTrack*> tracks = ListedTracks(disc);
    if (tracks.empty()) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    // Without a closed session the open one's first track stands in.
    const MmcSimTrack& first = last ? last->tracks.front() : *tracks.front();
    TocReply reply(1, UInt8(last ? last->number : first.session));
    UInt8 entry[8] = {0, UInt8(kAdrPosition | first.control), UInt8(first.number), 0};
    PutAddress(entry + 4, first.start, command.CDB()[1] & 0x02);
    reply.Add(entry, sizeof entry);
    reply.Send(command);
}

// One 11-byte descriptor of the full TOC: session, ADR/control, TNO, POINT,
// MIN SEC FRAME, ZERO, PMIN PSEC PFRAME.
struct FullTocEntry {
    UInt8 bytes[11] = {};
    FullTocEntry(int session, UInt8 adrControl, UInt8 point) {
        bytes[0] = UInt8(session);
        bytes[1] = adrControl;
        bytes[3] = point;
    }
    void Time(SInt64 block) { MmcSimPutMsf(bytes + 4, block); }
    void PTime(SInt64 block) { MmcSimPutMsf(bytes + 8, block); }
    void P(UInt8 min, UInt8 sec, UInt8 frame) {
        bytes[8] = min;
        bytes[9] = sec;
        bytes[10] = frame;
    }
};

void AddSessionPoints(const MmcSimDisc& disc, const MmcSimSession& session, bool last, TocReply& reply) {
    const MmcSimTrack& first = session.tracks.front();
    const MmcSimTrack& end = session.tracks.back();
    UInt8 adr = UInt8(kAdrPosition | first.control);
    FullTocEntry a0(session.number, adr, 0xA0);
    a0.P(UInt8(first.number), session.format, 0);
    FullTocEntry a1(session.number, UInt8(kAdrPosition | end.control), 0xA1);
    a1.P(UInt8(end.number), 0, 0);
    FullTocEntry a2(session.number, UInt8(kAdrPosition | end.control), 0xA2);
    a2.PTime(disc.LeadOutStart(session));
    for (const FullTocEntry* entry : {&a0, &a1, &a2})
        reply.Add(entry->bytes, sizeof entry->bytes);
    for (const MmcSimTrack& track : session.tracks) {
        FullTocEntry point(session.number, UInt8(kAdrPosition | track.control), UInt8(track.number));
        point.PTime(track.start);
        reply.Add(point.bytes, sizeof point.bytes);
    }
    bool followed = !last || disc.IsAppendable();
    UInt8 pointers = session.number == 1 && disc.IsWritable() ? 2 : 1;
    if (followed) {
        // The next session's program area starts with its first track's pregap.
        FullTocEntry b0(session.number, UInt8(kAdrMode5 | first.control), 0xB0);
        b0.Time(disc.NextSessionStart(session) - kMmcSimPregap);
        b0.bytes[7] = pointers;
        b0.PTime(disc.Capacity());
        reply.Add(b0.bytes, sizeof b0.bytes);
    }
    if (session.number == 1 && disc.IsWritable()) {
        FullTocEntry c0(session.number, UInt8(kAdrMode5 | first.control), 0xC0);
        c0.bytes[4] = kAtipPowerByte;
        c0.PTime(kMmcSimAtipLeadInStart);
        reply.Add(c0.bytes, sizeof c0.bytes);
    }
}

void FullToc(const MmcSimDisc& disc, MmcSimCommand& command) {
    const MmcSimSession* last = LastClosedSession(disc);
    if (!disc.IsCD() || !last) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    int from = command.CDB()[6];
    TocReply reply(1, UInt8(last->number));
    for (const MmcSimSession& session : disc.Sessions())
        if (session.closed && !session.tracks.empty() && session.number >= from)
            AddSessionPoints(disc, session, &session == last, reply);
    reply.Send(command);
}

UInt8 Bcd(int value) {
    return UInt8((value / 10) << 4 | value % 10);
}

void PutBcdMsf(UInt8* out, SInt64 block) {
    MmcSimPutMsf(out, block);
    for (int i = 0; i < 3; ++i)
        out[i] = Bcd(out[i]);
}

// The PMA keeps each track's start and stop times, in BCD as they are on disc.
void Pma(const MmcSimDisc& disc, MmcSimCommand& command) {
    if (!disc.IsCD() || !disc.IsWritable()) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    TocReply reply(0, 0);
    for (const MmcSimSession& session : disc.Sessions())
        for (const MmcSimTrack& track : session.tracks) {
            UInt8 entry[11] = {0, UInt8(kAdrPosition | track.control), 0, Bcd(track.number)};
            PutBcdMsf(entry + 4, track.End());
            PutBcdMsf(entry + 8, track.start);
            reply.Add(entry, sizeof entry);
        }
    reply.Send(command);
}

void Atip(const MmcSimDisc& disc, MmcSimCommand& command) {
    if (!disc.IsCD() || !disc.IsWritable()) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    UInt8 atip[24] = {};
    atip[0] = kAtipPowerByte | 0x04;                                 // writing power; reference speed
    atip[1] = 0x40;                                                  // unrestricted use
    atip[2] = UInt8(disc.Medium() == MmcSimMedium::CDRW ? 0x40 : 0); // disc type: rewritable
    MmcSimPutMsf(atip + 4, kMmcSimAtipLeadInStart);
    MmcSimPutMsf(atip + 8, disc.Capacity());
    TocReply reply(0, 0);
    reply.Add(atip, sizeof atip);
    reply.Send(command);
}

void CDText(const MmcSimDisc& disc, MmcSimCommand& command) {
    if (!disc.IsCD()) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    TocReply reply(0, 0);
    reply.Add(disc.CDText().data(), disc.CDText().size());
    reply.Send(command);
}

void ReadToc(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    const UInt8* cdb = command.CDB();
    // Older hosts put the format in the top bits of the control byte.
    UInt8 format = cdb[2] & 0x0F;
    if (format == 0) format = cdb[9] >> 6;
    const MmcSimDisc& disc = drive.GetState().disc;
    switch (format) {
    case kFormattedToc:
        return FormattedToc(disc, command);
    case kSessionInfo:
        return SessionInfo(disc, command);
    case kFullToc:
        return FullToc(disc, command);
    case kPma:
        return Pma(disc, command);
    case kAtip:
        return Atip(disc, command);
    case kCDText:
        return CDText(disc, command);
    default:
        command.Fail(kSenseInvalidFieldInCDB);
    }
}

} // namespace

void RegisterTocCommands(MmcSimCommandTable& table) {
    table.Set(0x43, ReadToc);
}

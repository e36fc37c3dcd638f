/*
 * Fills the track table from a drive's reply, from a DVD's size or from a saved record, and
 * answers queries by scanning it. A reply is read in steps because lengths depend on later
 * entries: the first pass collects the tracks, differences of starts give provisional lengths, and
 * a second pass corrects the last track of each session from its lead-out. Only the first
 * fNumTracks entries of the table count, and a position in it, not the track number stored there,
 * is what the queries take and return.
 */
#include "CTOC.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/audio/titles/CCDRemote.h"
#include "src/audio/titles/UCDDB.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/LException.h"

#include <cstring>
#include <vector>
#include "src/foundation/text/MSF.h"

namespace {

// The full TOC: a 16-bit data length, the first and last session numbers,
// then 11-byte descriptors.
constexpr long kHeaderSize = 4;
constexpr long kDescriptorSize = 11;

// Descriptor bytes.
enum { kSession = 0, kAdrControl = 1, kTNO = 2, kPoint = 3, kPMin = 8 };

// Points that are not tracks.
constexpr UInt8 kLastTrackPoint = 0x99;
constexpr UInt8 kDiscTypePoint = 0xA0;
constexpr UInt8 kLeadOutPoint = 0xA2;
constexpr UInt8 kNextProgramAreaPoint = 0xB0;

// ADR 1 in the high half, control 4 in the low half; the 4 is the bit that IsDataTrack tests.
constexpr UInt8 kDataTrackControl = 0x14;

// The PMIN, PSEC, PFRAME address of a descriptor as a sector.
long Address(const UInt8* pmsf, bool hexadecimal) { return hexadecimal ? MSF2Long(pmsf) : BCD2Long(pmsf); }

enum { kAnyTrack, kAudioTracks, kDataTracks };

} // namespace

// A virtual call in a constructor runs this class's own Flush, not an override.
CTOC::CTOC() { Flush(); }

// The track entries keep their old contents; a count of 0 puts them out of use. The media kind is
// reset too, so it has to be set after the table is filled.
void CTOC::Flush() {
    fNumTracks = 0;
    fNumSessions = 0;
    fDiscType = 0;
    fIsDVD = false;
    fMediaKind = kUnknownMedia;
    fLeadOutLimit = 0;
    fCallerValue = -1;
}

// Does not check for room: the caller makes sure that fewer than kMaxTracks entries are in use.
// The length stays 0 until it is worked out later.
void CTOC::AddTrack(UInt8 adrControl, UInt8 track, UInt8 session, SInt32 start) {
    fTracks[fNumTracks++] = {adrControl, track, session, 0, start, 0};
}

void CTOC::InitializeFromDeviceTOC(const char* reply, long length, bool hexadecimal, long keep) {
    Flush();
    // Has to follow Flush, which sets the value to -1. It is kept even when the reply is too short
    // to use.
    fCallerValue = keep;
    if (!reply || length < kHeaderSize)
        return;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(reply);
    // The reply's own length, or as much of it as the buffer holds.
    long available = ReadBE16(bytes) + 2;
    if (available > length)
        available = length;
    // Only whole descriptors count. A length field of 46 means 48 bytes; less the header that is
    // 44, or 4 descriptors. A field of 0 gives -2 / 11, which truncates to 0.
    long count = (available - kHeaderSize) / kDescriptorSize;

    for (long i = 0; i < count; ++i) {
        const UInt8* d = bytes + kHeaderSize + i * kDescriptorSize;
        UInt8 point = d[kPoint] ? d[kPoint] : d[kTNO];
        if (point >= 1 && point <= kLastTrackPoint) {
            // A drive listing more tracks than a disc can hold: the rest is ignored.
            if (fNumTracks == kMaxTracks)
                continue;
            // The same byte means different tracks: 0x12 is track 12 in BCD but 18 as a plain
            // number.
            UInt8 number = hexadecimal ? point : BCD2Decimal(point);
            AddTrack(d[kAdrControl], number, d[kSession], SInt32(Address(d + kPMin, hexadecimal)));
            // The last track listed decides, so this is the session count only when the drive
            // lists its sessions in rising order.
            fNumSessions = d[kSession];
        } else if (point == kDiscTypePoint) {
            // In point A0 the PSEC byte holds the disc type and is not part of an address.
            fDiscType = d[kPMin + 1];
        } else if (point == kNextProgramAreaPoint) {
            fLeadOutLimit = SInt32(Address(d + kPMin, hexadecimal));
        }
    }

    // A CD-i disc may list no tracks at all. It gets one data track from sector 0, whose length
    // comes from the lead-out of session 1 below.
    if (fNumTracks == 0 && fDiscType == kCDIDiscType) {
        AddTrack(kDataTrackControl, 1, 1, 0);
        fNumSessions = 1;
    }
    // With starts 0 and 15000 the first track is 15000 long. A lead-out at 40000 then gives the
    // second one 25000 in the loop below.
    for (short n = 1; n < fNumTracks; ++n)
        fTracks[n - 1].length = fTracks[n].start - fTracks[n - 1].start;
    // The last track of each session ends at the session's lead-out, not at
    // the next session's first track.
    for (long i = 0; i < count; ++i) {
        const UInt8* d = bytes + kHeaderSize + i * kDescriptorSize;
        if (d[kPoint] != kLeadOutPoint)
            continue;
        // 0 when the lead-out belongs to a session without tracks; there is nothing to correct
        // then.
        short last = LastTrackNumInSession(d[kSession]);
        if (last > 0)
            fTracks[last - 1].length = SInt32(Address(d + kPMin, hexadecimal)) - fTracks[last - 1].start;
    }
}

void CTOC::CreateDVDTOC(long sectors) {
    Flush();
    AddTrack(kDataTrackControl, 1, 1, 0);
    fTracks[0].length = SInt32(sectors);
    fNumSessions = 1;
    fIsDVD = true;
}

// Answers 1, not 0, for a session without tracks, so Session and IsDataSession then speak of track
// 1. A caller that must know compares the track's session, as FindTrack does.
short CTOC::FirstTrackNumInSession(short s) const {
    for (short n = 1; n <= fNumTracks; ++n)
        if (Track(n).session == s)
            return n;
    return 1;
}

short CTOC::LastTrackNumInSession(short s) const {
    for (short n = fNumTracks; n >= 1; --n)
        if (Track(n).session == s)
            return n;
    return 0;
}

short CTOC::CountInSession(short s, int kind) const {
    short count = 0;
    for (short n = 1; n <= fNumTracks; ++n)
        if (Track(n).session == s && (kind == kAnyTrack || (kind == kDataTracks) == bool(IsDataTrack(n))))
            ++count;
    return count;
}

short CTOC::NumTracksInSession(short s) const { return CountInSession(s, kAnyTrack); }
short CTOC::NumAudioTracksInSession(short s) const { return CountInSession(s, kAudioTracks); }
short CTOC::NumDataTracksInSession(short s) const { return CountInSession(s, kDataTracks); }

short CTOC::FirstAudioTrackNumInSession(short s) const {
    for (short n = 1; n <= fNumTracks; ++n)
        if (Track(n).session == s && IsAudioTrack(n))
            return n;
    return 0;
}

// Adds up track lengths only, so the gap between two sessions is in neither of them. DiscSize is
// the end address of the last track and does include such gaps.
long CTOC::SessionSize(short s) const {
    long size = 0;
    for (short n = 1; n <= fNumTracks; ++n)
        if (Track(n).session == s)
            size += Track(n).length;
    return size;
}

long CTOC::LeadOutStart(short s) const {
    if (s < 0 || s > fNumSessions)
        return 0;
    short last = LastTrackNumInSession(s);
    return last ? Track(last).start + Track(last).length : 0;
}

long CTOC::DiscSize() const {
    return fNumTracks ? Track(fNumTracks).start + Track(fNumTracks).length : 0;
}

// Looks inside the tracks first and only then in the kDiscAddressOffset sectors before each
// session's first track, so a track's own sectors win over a pregap. With the first track at 0,
// sector -1 is found in track 1 with offset -1. When nothing is found, offset is left untouched.
short CTOC::FindTrack(long sector, long* offset) const {
    short found = 0;
    for (short n = 1; n <= fNumTracks && !found; ++n)
        if (Track(n).start <= sector && sector < Track(n).start + Track(n).length)
            found = n;
    for (short s = 1; s <= fNumSessions && !found; ++s) {
        short first = FirstTrackNumInSession(s);
        // Filters out the fallback answer 1 that FirstTrackNumInSession gives for a session
        // without tracks.
        if (first > fNumTracks || Track(first).session != s)
            continue;
        long start = Track(first).start;
        if (start - kDiscAddressOffset <= sector && sector < start)
            found = first;
    }
    if (found && offset)
        *offset = sector - Track(found).start;
    return found;
}

unsigned long CTOC::GetDiscID() const { return CCDRemote::GetDiscID(*this); }

bool CTOC::operator==(const CTOC& other) const {
    return UCDDB::GetCDDBID(const_cast<CTOC&>(*this)) == UCDDB::GetCDDBID(const_cast<CTOC&>(other));
}

// Two tracks make 6 + 2 * 12 = 30 bytes, with numbers high byte first. The DVD flag, media kind,
// lead-out limit and caller value are not in the record, and Restore leaves them as they are.
void CTOC::Save(CKavorSaver& saver, short id) const {
    std::vector<UInt8> record(size_t(kRecordHeaderSize + kRecordEntrySize * fNumTracks), 0);
    WriteBE16(record.data(), UInt16(fNumTracks));
    WriteBE16(record.data() + 2, UInt16(fNumSessions));
    record[4] = fDiscType;
    for (short n = 1; n <= fNumTracks; ++n) {
        UInt8* e = record.data() + kRecordHeaderSize + kRecordEntrySize * (n - 1);
        const tTOCTrackEntry& t = Track(n);
        e[0] = t.adrControl;
        e[1] = t.track;
        e[2] = t.session;
        e[3] = 0;
        WriteBE32(e + 4, UInt32(t.start));
        WriteBE32(e + 8, UInt32(t.length));
    }
    saver.SaveConfiguration(kRecordType, id, record.data(), long(record.size()));
}

bool CTOC::Restore(CKavorSaver& saver, short id) {
    Handle h = saver.GetConfigurationResource(kRecordType, id, false);
    if (!h) return false;
    long size = GetHandleSize(h);
    std::vector<UInt8> record(static_cast<size_t>(size));
    if (size > 0) std::memcpy(record.data(), *h, size_t(size));
    // The bytes have been copied by now; the handle must not be used after its release.
    ReleaseResource(h);
    const UInt8* r = record.data();
    // A record too short for its header counts as -1 and is refused below without being read. The
    // checks come before any member changes, so a refusal leaves the table as it was. Three tracks
    // need at least 42 bytes.
    long count = size >= kRecordHeaderSize ? SInt16(ReadBE16(r)) : -1;
    if (count < 0 || count > kMaxTracks || size < kRecordHeaderSize + kRecordEntrySize * count)
        LException::Throw(paramErr);
    fNumTracks = short(count);
    fNumSessions = SInt16(ReadBE16(r + 2));
    fDiscType = r[4];
    for (short n = 1; n <= fNumTracks; ++n) {
        const UInt8* e = r + kRecordHeaderSize + kRecordEntrySize * (n - 1);
        fTracks[n - 1] = {e[0], e[1], e[2], 0, SInt32(ReadBE32(e + 4)), SInt32(ReadBE32(e + 8))};
    }
    return true;
}

// The table of contents of one CD or DVD: its tracks with their kind, number,
// session, start and length in sectors, the number of sessions and the disc
// type. Filled from a drive's full TOC or made up for a DVD; answers
// questions by track and by session and finds the track that holds a sector.
//
// Tracks and sessions are numbered from 1; the questions do not check their
// track numbers, so callers pass numbers from 1 to the track count.
#pragma once

#include "base/MacTypes.h"

class CKavorSaver;

// One track: ADR and control as the drive reports it (bit 2 set for data),
// the track number (plain, not BCD), the session, a zero byte, the start
// sector (0 at 00:02:00) and the length in sectors.
struct tTOCTrackEntry {
    UInt8 adrControl = 0;
    UInt8 track = 0;
    UInt8 session = 0;
    UInt8 reserved = 0;
    SInt32 start = 0;
    SInt32 length = 0;
};

class CTOC {
public:
    static constexpr short kMaxTracks = 99;
    // The platform's media kinds of a drive.
    static constexpr short kUnknownMedia = 128;
    // The disc type of a CD-i disc, from point A0 of the full TOC.
    static constexpr UInt8 kCDIDiscType = 0x10;

    CTOC();
    virtual ~CTOC() = default;

    virtual void Flush();
    // Fills the table from a READ TOC full-TOC reply (format 2) of length
    // bytes; hexadecimal when the drive gives plain numbers rather than BCD.
    // keep is stored as it is for the caller.
    virtual void InitializeFromDeviceTOC(const char* reply, long length, bool hexadecimal, long keep);
    // One data track of sectors, as a DVD has it.
    virtual void CreateDVDTOC(long sectors);

    short NumTracks() const { return fNumTracks; }
    short NumSessions() const { return fNumSessions; }
    UInt8 DiscType() const { return fDiscType; }
    Boolean IsDVD() const { return fIsDVD; }
    short MediaKind() const { return fMediaKind; }
    void SetMediaKind(short kind) { fMediaKind = kind; }
    SInt32 LeadOutLimit() const { return fLeadOutLimit; }
    long CallerValue() const { return fCallerValue; }

    const tTOCTrackEntry& Track(short n) const { return fTracks[n - 1]; }
    long TrackStart(short n) const { return Track(n).start; }
    long TrackSize(short n) const { return Track(n).length; }
    Boolean IsDataTrack(short n) const { return (Track(n).adrControl & kDataTrackBit) != 0; }
    Boolean IsAudioTrack(short n) const { return !IsDataTrack(n); }

    short FirstTrackNumInSession(short s) const;
    short LastTrackNumInSession(short s) const;
    short NumTracksInSession(short s) const;
    short NumAudioTracksInSession(short s) const;
    short NumDataTracksInSession(short s) const;
    short FirstAudioTrackNumInSession(short s) const;
    const tTOCTrackEntry& Session(short s) const { return Track(FirstTrackNumInSession(s)); }
    long SessionStart(short s) const { return Session(s).start; }
    Boolean IsDataSession(short s) const { return IsDataTrack(FirstTrackNumInSession(s)); }
    Boolean IsAudioSession(short s) const { return !IsDataSession(s); }
    long SessionSize(short s) const;
    long LeadOutStart(short s) const;
    long DiscSize() const;
    // The track holding sector (or whose pregap does), 0 when none; offset
    // from the track's start, negative in a pregap.
    short FindTrack(long sector, long* offset) const;

    // The identity of an audio CD that keys titles, drives and segments.
    unsigned long GetDiscID() const;
    // Equal when the title database would take both for the same disc.
    bool operator==(const CTOC& other) const;

    // The 'TOC ' record with that id in the document. Restore answers false,
    // changing nothing, when the record is missing; a record whose count or
    // length does not add up is refused with -50.
    void Save(CKavorSaver& saver, short id) const;
    bool Restore(CKavorSaver& saver, short id);
    static constexpr unsigned long kRecordType = 'TOC ';
    static constexpr long kRecordHeaderSize = 6;
    static constexpr long kRecordEntrySize = 12;

protected:
    // For tables built from other forms of a drive's TOC.
    void AppendTrack(UInt8 adrControl, UInt8 track, UInt8 session, SInt32 start) {
        if (fNumTracks < kMaxTracks) AddTrack(adrControl, track, session, start);
    }
    void SetTrackLength(short n, long length) { fTracks[n - 1].length = SInt32(length); }
    void SetTrackSession(short n, UInt8 session) { fTracks[n - 1].session = session; }
    void SetNumSessions(short count) { fNumSessions = count; }

private:
    static constexpr UInt8 kDataTrackBit = 0x04;

    void AddTrack(UInt8 adrControl, UInt8 track, UInt8 session, SInt32 start);
    short CountInSession(short s, int kind) const;

    short fNumTracks;
    short fNumSessions;
    UInt8 fDiscType;
    Boolean fIsDVD;
    short fMediaKind;
    tTOCTrackEntry fTracks[kMaxTracks];
    SInt32 fLeadOutLimit;
    long fCallerValue;
};

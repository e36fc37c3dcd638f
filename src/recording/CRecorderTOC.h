// The table of contents of the disc in the recorder, made from the recorder's
// track list and session list, with each track's block count corrected for
// what lies between tracks and sessions (lead-out, lead-in, pregap and
// run-out blocks), so that the sizes are those of the data written. The
// multisession import and the session append read it for the sessions, their
// starts, sizes and kinds.
#pragma once

#include "base/MacTypes.h"

class CRecorder;
struct tSessionList;
struct tTrackList;

// One track: the control nibble of ADR and control (bit 2 set for data),
// track and session numbers, start and size in blocks.
struct tTOCEntry {
    UInt8 control = 0;
    UInt8 track = 0;
    UInt8 session = 0;
    UInt8 reserved = 0;
    SInt32 start = 0;
    SInt32 size = 0;
};

class CRecorderTOC {
public:
    static constexpr short kMaxEntries = 100;

    explicit CRecorderTOC(CRecorder* recorder) : fRecorder(recorder) {}

    // Rebuilds the table from the disc in the recorder: its track list and,
    // on a CD, its session list. The recorder's status; the table stays
    // empty when a list cannot be read, -108 without memory for them.
    short GetTOC();

    // Rebuilds the table from lists the recorder has read; onCD selects the
    // corrections of CD media (DVD tracks lie back to back). An empty track
    // list gives an empty table.
    void Build(const tTrackList& tracks, const tSessionList& sessions, Boolean onCD);
    void Empty();

    short Count() const { return fCount; }
    short NumSessions() const { return fSessions; }

    // Entries count from 1; outside 1 to Count() the entry is left as it was.
    void GetTrack(short track, tTOCEntry& entry) const;
    long GetTrackSize(short index) const;
    // The entry of the session's first track, left as it was when there is none.
    void GetSession(short session, tTOCEntry& entry) const;
    long GetSessionStart(short session) const;
    short GetFirstTrackInSession(short session) const;
    short GetNumTracksInSession(short session) const;
    // The session's tracks with 150 blocks of pregap each.
    long GetSessionSize(short session) const;
    Boolean IsDataTrack(short track) const;
    Boolean IsDataSession(short session) const;

    CRecorder* Recorder() const { return fRecorder; }

private:
    short SessionOfTrack(const tSessionList& sessions, UInt8 track) const;
    bool HasEntry(short index) const { return index >= 1 && index <= fCount; }

    CRecorder* fRecorder;
    tTOCEntry fEntries[kMaxEntries];
    SInt16 fCount = 0;
    SInt16 fSessions = 0;
};

#include "src/recording/CRecorderTOC.h"

#include "src/recording/CRecorder.h"
#include "src/recording/tSessionList.h"
#include "src/recording/tTrackList.h"

#include <memory>
#include <new>

namespace {

// Blocks between the last track of a session and the first of the next: the
// lead-out, and after the first session the next session's lead-in too.
constexpr SInt32 kSessionLeadOut = 6750;
constexpr SInt32 kFirstSessionLeadIn = 4500;
// Run-out and pregap blocks between two tracks written one at a time, and
// between tracks of different kinds (audio and data).
constexpr SInt32 kTrackGap = 152;
constexpr SInt32 kModeChangeGap = 227;
// What lies between the last track and the open session's first track: its
// run-out, a later session's lead-out, the lead-in and the pregap.
constexpr SInt32 kOpenSessionGap = 6902;
constexpr SInt32 kPregap = 150;

} // namespace

short CRecorderTOC::GetTOC() {
    Empty();
    std::unique_ptr<tTrackList> tracks(new (std::nothrow) tTrackList);
    std::unique_ptr<tSessionList> sessions(new (std::nothrow) tSessionList);
    if (!tracks || !sessions)
        return -108;
    tracks->Clear();
    sessions->Clear();
    bool dvd = fRecorder->IsDVDMedia();
    short result = 0;
    if (!dvd)
        result = fRecorder->ReadTOC(tracks.get());
    else if (!fRecorder->IsNewDisc())
        result = fRecorder->ReadTOC(tracks.get());
    if (result == 0 && !dvd)
        result = fRecorder->ReadSessions(sessions.get());
    if (result != 0)
        return result;
    Build(*tracks, *sessions, !dvd);
    return 0;
}

void CRecorderTOC::Empty() {
    fCount = 0;
    fSessions = 0;
}

// The session of a track: the last session entry whose first track is not
// beyond it, never the open session.
short CRecorderTOC::SessionOfTrack(const tSessionList& sessions, UInt8 track) const {
    short entries = sessions.Count();
    short s = 1;
    while (s <= entries && sessions.FirstTrack(s - 1) <= track) {
        if (s == entries || sessions.FirstTrack(s) > track || s + 1 == sessions.OpenSession())
            break;
        ++s;
    }
    return s;
}

void CRecorderTOC::Build(const tTrackList& tracks, const tSessionList& sessions, Boolean onCD) {
    Empty();
    short entries = sessions.Count();
    short beforeOpen = 0; // the entry of the last track before the open session
    short descriptors = tracks.Count();
    for (short j = 0; j + 1 < descriptors && tracks.TrackNumber(j) != tTrackList::kLeadOut; ++j) {
        if (fCount == kMaxEntries)
            break;
        UInt8 number = tracks.TrackNumber(j);
        SInt32 start = tracks.Start(j);
        SInt32 size = tracks.Start(j + 1) - start;
        short s = SessionOfTrack(sessions, number);
        bool remember = false;
        bool endsSession = false;
        if (s < entries) {
            endsSession = sessions.FirstTrack(s) == tracks.TrackNumber(j + 1);
            if (endsSession)
                size -= kSessionLeadOut + (s == 1 ? kFirstSessionLeadIn : 0);
            else if (s + 1 == sessions.OpenSession())
                remember = true;
        }
        if (onCD) {
            // The longer pregap where audio and data meet belongs to the next
            // track of the session and so lies in this track's span.
            bool kindChanges = !endsSession && tracks.TrackNumber(j + 1) != tTrackList::kLeadOut &&
                               tracks.IsDataTrack(j) != tracks.IsDataTrack(j + 1);
            size -= kindChanges ? kModeChangeGap : kTrackGap;
        }
        if (s > fSessions)
            fSessions = s;
        tTOCEntry& entry = fEntries[fCount++];
        entry = {tracks.Control(j), number, UInt8(s), 0, start, size};
        if (remember)
            beforeOpen = fCount;
    }
    // The last track before the open session ends where its run-out, its
    // session's lead-out and the open session's lead-in and pregap begin.
    // The open session's start in the list is its first track's, 150 past
    // the next program area, so its pregap is already counted.
    short open = sessions.OpenSession();
    if (beforeOpen > 0 && open >= 1 && open <= entries) {
        tTOCEntry& last = fEntries[beforeOpen - 1];
        last.size = sessions.Start(open - 1) - last.start - kOpenSessionGap -
                    (last.session == 1 ? kFirstSessionLeadIn : 0);
    }
}

void CRecorderTOC::GetTrack(short track, tTOCEntry& entry) const {
    if (HasEntry(track))
        entry = fEntries[track - 1];
}

long CRecorderTOC::GetTrackSize(short index) const { return HasEntry(index) ? fEntries[index - 1].size : 0; }

short CRecorderTOC::GetFirstTrackInSession(short session) const {
    for (short i = 0; i < fCount; ++i)
        if (fEntries[i].session == session)
            return short(i + 1);
    return 0;
}

void CRecorderTOC::GetSession(short session, tTOCEntry& entry) const { GetTrack(GetFirstTrackInSession(session), entry); }

long CRecorderTOC::GetSessionStart(short session) const {
    short first = GetFirstTrackInSession(session);
    return first ? fEntries[first - 1].start : 0;
}

short CRecorderTOC::GetNumTracksInSession(short session) const {
    short n = 0;
    for (short i = 0; i < fCount; ++i)
        if (fEntries[i].session == session)
            ++n;
    return n;
}

long CRecorderTOC::GetSessionSize(short session) const {
    long size = 0;
    for (short i = 0; i < fCount; ++i)
        if (fEntries[i].session == session)
            size += fEntries[i].size + kPregap;
    return size;
}

Boolean CRecorderTOC::IsDataTrack(short track) const {
    return HasEntry(track) && (fEntries[track - 1].control & tTrackList::kDataTrackBit) != 0;
}

Boolean CRecorderTOC::IsDataSession(short session) const { return IsDataTrack(GetFirstTrackInSession(session)); }

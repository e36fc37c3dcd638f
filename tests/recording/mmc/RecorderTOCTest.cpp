/*
 * Checks how CRecorderTOC turns a drive's raw track descriptors and session entries into track
 * sizes, session starts and lookups. The tests fill the two lists, through the helpers or by hand,
 * pass them to Build and then query the table. A track's size comes from the start of whatever
 * follows it, less the gap blocks a CD places in between, so the expected values are differences
 * of starts with those gaps taken off. Build's last argument is true for the CD layouts and false
 * for the DVD one, where no gap is taken off.
 */
#include "src/recording/CRecorderTOC.h"
#include "src/recording/tSessionList.h"
#include "src/recording/tTrackList.h"

#include <gtest/gtest.h>

namespace {

constexpr UInt8 kAudio = 0x10;
constexpr UInt8 kData = 0x14;

struct Track {
    UInt8 adrControl;
    UInt8 number;
    SInt32 start;
};

struct Session {
    UInt8 number;
    UInt8 firstTrack;
    SInt32 start;
};

// Descriptors go in from index 0 in the order given, and the count is set from the number stored.
// Callers end the list with point 0xAA, the lead-out, which bounds the last track.
tTrackList Tracks(std::initializer_list<Track> tracks) {
    tTrackList list;
    list.Clear();
    short i = 0;
    for (const Track& t : tracks)
        list.SetDescriptor(i++, t.adrControl, t.number, t.start);
    list.SetCount(i);
    return list;
}

// The last session is set to the number of entries, so callers number their sessions from 1
// without holes. Passing 0 for open stands for a disc with no open session.
tSessionList Sessions(std::initializer_list<Session> sessions, UInt8 open) {
    tSessionList list;
    list.Clear();
    short i = 0;
    for (const Session& s : sessions)
        list.SetEntry(i++, s.number, s.firstTrack, s.start);
    list.SetCount(i);
    list.SetLastSession(i);
    list.SetOpenSession(open);
    return list;
}

// Session 1: a data track of 1000 blocks, closed. Session 2: a data track of
// 500 blocks, left open, so a third session can still be written.
TEST(CRecorderTOC, TwoSessionsWithAnOpenOneGiveTheWrittenLengths) {
    const SInt32 secondStart = 1000 + 6750 + 4500 + 152;
    // Both sizes follow from session starts: 12402 - 0 - 11402 = 1000 and 19804 - 12402 - 6902 =
    // 500. Measured to the lead-out at 12904, track 2 would come to 502 - 152 = 350, so the open
    // session's start has to take precedence.
    const SInt32 openStart = secondStart + 500 + 6902;
    tTrackList tracks = Tracks({{kData, 1, 0}, {kData, 2, secondStart}, {kData, 0xAA, secondStart + 502}});
    tSessionList sessions = Sessions({{1, 1, 0}, {2, 2, secondStart}, {3, 0, openStart}}, 3);

    CRecorderTOC toc(nullptr);
    toc.Build(tracks, sessions, true);
    ASSERT_EQ(toc.Count(), 2);
    EXPECT_EQ(toc.NumSessions(), 2);
    EXPECT_EQ(toc.GetTrackSize(1), 1000);
    EXPECT_EQ(toc.GetTrackSize(2), 500);
    EXPECT_EQ(toc.GetSessionStart(2), secondStart);
    // Session 3 has an entry but no tracks, so it is neither counted nor given a start.
    EXPECT_EQ(toc.GetSessionStart(3), 0);
    EXPECT_EQ(toc.GetFirstTrackInSession(2), 2);
    // 500 blocks of track plus 150 for the one track in the session.
    EXPECT_EQ(toc.GetSessionSize(2), 650);
    EXPECT_TRUE(toc.IsDataSession(2));

    tTOCEntry entry;
    toc.GetSession(2, entry);
    EXPECT_EQ(entry.track, 2);
    EXPECT_EQ(entry.session, 2);
    EXPECT_EQ(entry.control, 0x04);
}

// The open session of a first session: its lead-in counts too.
TEST(CRecorderTOC, OpenSessionAfterTheFirst) {
    // 11702 - 6902 - 4500 gives the 300 blocks; the lead-out at 302 would leave only 150.
    const SInt32 openStart = 300 + 6902 + 4500;
    CRecorderTOC toc(nullptr);
    toc.Build(Tracks({{kData, 1, 0}, {kData, 0xAA, 302}}), Sessions({{1, 1, 0}, {2, 0, openStart}}, 2), true);
    ASSERT_EQ(toc.Count(), 1);
    EXPECT_EQ(toc.GetTrackSize(1), 300);
    EXPECT_EQ(toc.NumSessions(), 1);
}

// The data track's longer pregap lies between it and the audio track before.
TEST(CRecorderTOC, AudioTracksLoseTheirGapsAndTheTrackBeforeADataTrackMore) {
    // Tracks 1 and 2 are 1152 blocks long with their gaps, and 1152 - 152 = 1000. Track 3 spans
    // 3531 - 2304 = 1227 and loses 227, which is 75 more, because a data track follows.
    tTrackList tracks =
        Tracks({{kAudio, 1, 0}, {kAudio, 2, 1152}, {kAudio, 3, 2304}, {kData, 4, 3531}, {kData, 0xAA, 5000}});
    CRecorderTOC toc(nullptr);
    toc.Build(tracks, Sessions({{1, 1, 0}}, 0), true);
    ASSERT_EQ(toc.Count(), 4);
    EXPECT_EQ(toc.GetTrackSize(1), 1000);
    EXPECT_EQ(toc.GetTrackSize(2), 1000);
    EXPECT_EQ(toc.GetTrackSize(3), 1000);
    EXPECT_EQ(toc.GetTrackSize(4), 5000 - 3531 - 152);
    EXPECT_EQ(toc.GetNumTracksInSession(1), 4);
    EXPECT_EQ(toc.GetSessionSize(1), 3 * 1000 + 1317 + 4 * 150);
    EXPECT_FALSE(toc.IsDataSession(1));
    EXPECT_TRUE(toc.IsDataTrack(4));
    EXPECT_FALSE(toc.IsDataTrack(0));
    EXPECT_FALSE(toc.IsDataTrack(5));

    tTOCEntry entry;
    // The value 77 shows that a lookup outside 1 to 4 leaves the caller's entry untouched.
    entry.track = 77;
    toc.GetTrack(0, entry);
    EXPECT_EQ(entry.track, 77);
    toc.GetTrack(5, entry);
    EXPECT_EQ(entry.track, 77);
    EXPECT_EQ(toc.GetTrackSize(9), 0);
}

TEST(CRecorderTOC, DVDTracksLieBackToBack) {
    CRecorderTOC toc(nullptr);
    tSessionList none;
    none.Clear();
    toc.Build(Tracks({{kData, 1, 0}, {kData, 0xAA, 2295104}}), none, false);
    ASSERT_EQ(toc.Count(), 1);
    EXPECT_EQ(toc.GetTrackSize(1), 2295104);
    EXPECT_EQ(toc.NumSessions(), 1);

    tTrackList blank;
    blank.Clear();
    // Building again on the same object replaces the earlier table, so no track of the first disc
    // remains.
    toc.Build(blank, none, false);
    EXPECT_EQ(toc.Count(), 0);
}

// A drive that claims more descriptors and sessions than the buffers hold
// is read only as far as the buffers go, and the table keeps 100 tracks.
TEST(CRecorderTOC, ClaimedCountsAreBoundedByTheBuffers) {
    tTrackList tracks;
    tracks.Clear();
    for (short i = 0; i < tTrackList::kCapacity; ++i)
        tracks.SetDescriptor(i, kData, UInt8(i + 1), 1000 * i);
    tracks.SetCount(0x7FFF);
    tSessionList sessions;
    sessions.Clear();
    sessions.SetEntry(0, 1, 1, 0);
    // A negative count is taken as 0, and the tracks must still be built without any session.
    sessions.SetCount(-3);
    EXPECT_EQ(tracks.Count(), tTrackList::kCapacity);
    EXPECT_EQ(sessions.Count(), 0);

    CRecorderTOC toc(nullptr);
    toc.Build(tracks, sessions, true);
    EXPECT_EQ(toc.Count(), CRecorderTOC::kMaxEntries);
    // Track 100 is the last one kept, yet its end still comes from the descriptor after it: 1000 -
    // 152 = 848.
    EXPECT_EQ(toc.GetTrackSize(100), 1000 - 152);
}

} // namespace

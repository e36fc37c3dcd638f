/*
 * Checks the sector arithmetic and track handling that disc kinds share, using a TestDisc filled
 * with stub tracks of known length. Expected sizes are worked out by hand from track lengths,
 * pauses and gaps. A FakeRecorder made current through StRecorder decides between disc-at-once and
 * track-at-once, which changes both the sizes and the way pauses are divided between neighbouring
 * tracks. The last tests cover names, image types, moving tracks between discs, and the lookup
 * tables for subtypes and disc codes.
 */
#include "DiscTestSupport.h"

#include "src/disc/UDisc.h"
#include "src/disc/kinds/UDiscSubType.h"
#include "src/foundation/core/LException.h"

#include <gtest/gtest.h>

namespace {

// With no tracks the disc counts as an audio disc and as empty at once, so IsAudioDisc alone does
// not prove that there is audio.
TEST(Disc, WithoutTracks) {
    TestDisc disc;
    EXPECT_TRUE(disc.IsAudioDisc());
    EXPECT_TRUE(disc.IsEmpty());
    EXPECT_TRUE(disc.WasChanged(true));
    EXPECT_FALSE(disc.WasChanged(false));
    EXPECT_FALSE(disc.AdjustTrackPauses(false));
}

// Positions start at 1. Index 0 is taken as the front and 32000 as the end, so the order becomes
// front, first, back.
TEST(Disc, AddTrackClampsTheIndex) {
    TestDisc disc;
    CTrack* first = disc.AddData(10);
    auto* front = new CCDROMTrack(new TestContent);
    disc.AddTrack(front, 0);
    auto* back = new CCDROMTrack(new TestContent);
    disc.AddTrack(back, 32000);
    EXPECT_EQ(disc.NthTrack(1), front);
    EXPECT_EQ(disc.NthTrack(2), first);
    EXPECT_EQ(disc.NthTrack(3), back);
}

struct SizeCase {
    const char* what;
    std::vector<std::pair<short, long>> tracks; // type, sectors (pause 150)
    bool withGaps;
    long expected;
};

// A track of 200 sectors is raised to 300, and gaps add 150 to make 450. Two audio tracks need
// only the one pause between them: 1000 + 1000 + 150. Going from audio to data costs another 225,
// and the closing 150 follows the data. A track of 0 sectors is not raised and stays 0 even with
// gaps.
TEST(DiscSize, Cases) {
    SizeCase cases[] = {
        {"short data track, no gaps", {{2, 200}}, false, 300},
        {"short data track, gaps", {{2, 200}}, true, 450},
        {"two audio tracks", {{1, 1000}, {1, 1000}}, true, 2150},
        {"audio then data", {{1, 1000}, {2, 1000}}, true, 1000 + 1000 + 150 + 225 + 150},
        {"single empty track", {{2, 0}}, true, 0},
    };
    for (const auto& c : cases) {
        TestDisc disc;
        for (auto [type, sectors] : c.tracks) {
            if (type == 1)
                disc.AddAudio(sectors);
            else
                disc.AddData(sectors);
        }
        EXPECT_EQ(disc.CalcDiscSize(c.withGaps, true), c.expected) << c.what;
    }
}

TEST(DiscSize, TrackAtOnceSpacing) {
    FakeRecorder recorder;
    recorder.fDiscAtOnce = false;
    recorder.fOverhead = 2;
    StRecorder current(&recorder);
    TestDisc disc;
    disc.AddData(1000, 10);
    disc.AddData(1000, 10);
    // Each track: max(pause 10, min 150) + overhead 2.
    EXPECT_EQ(disc.CalcDiscSize(true, false), 2000 + 2 * 152 - 150 + 150);
    long starts[2], lengths[2];
    // The first track starts at 0. The second follows after 1000 sectors and its own spacing of
    // 152, which gives 1152.
    disc.CalcTrackStarts(starts, lengths);
    EXPECT_EQ(starts[0], 0);
    EXPECT_EQ(starts[1], 1152);
    EXPECT_EQ(lengths[1], 1000);
}

TEST(DiscSize, ReferencedDiscAsFurtherSession) {
    TestDisc other;
    other.AddData(20000 - 150); // with gaps: sectors + 150 - 150 + 150
    ASSERT_EQ(other.CalcDiscSize(true, false), 20000);
    TestDisc disc;
    disc.AddData(5000 - 150);
    ASSERT_EQ(disc.CalcDiscSize(true, true), 5000);
    disc.SetDiscReference(new TestReference(&other), true);
    // The two discs make 5000 + 20000 = 25000, and the further session adds 11400. With the second
    // argument false, the same reference adds nothing.
    EXPECT_EQ(disc.CalcDiscSize(true, true), 36400);
    EXPECT_EQ(disc.CalcDiscSize(true, false), 5000);
    // Without the session flag the referenced disc counts even when the second argument is false,
    // and only its bare 20000 is added. A reference that yields no disc leaves the size at 5000.
    disc.SetDiscReference(new TestReference(&other), false);
    EXPECT_EQ(disc.CalcDiscSize(true, false), 25000);
    disc.SetDiscReference(new TestReference(nullptr), true);
    EXPECT_EQ(disc.CalcDiscSize(true, true), 5000);
}

// The 100 audio sectors are raised to the minimum of 300, and gaps add 150; the 5000 data sectors
// are left out.
TEST(DiscSize, AudioSizeCountsAudioOnly) {
    TestDisc disc;
    disc.AddAudio(100);
    disc.AddData(5000);
    EXPECT_EQ(disc.CalcAudioSize(false), 300);
    EXPECT_EQ(disc.CalcAudioSize(true), 450);
}

// The result is 0 when the disc does not fit and 1 from an exact fit upwards. It becomes 2 only
// when more than 11702 sectors would remain: 21702 - 10000 still gives 1.
TEST(DiscSize, CheckAgainstFreeSpace) {
    TestPrefs prefs;
    gPrefs = &prefs;
    FakeRecorder recorder;
    StRecorder current(&recorder);
    TestDisc disc;
    disc.AddData(10000 - 150);
    ASSERT_EQ(disc.CalcDiscSize(true, true), 10000);
    struct Case {
        long free;
        short expected;
    } cases[] = {{9999, 0}, {10000, 1}, {21702, 1}, {21703, 2}};
    for (auto c : cases) {
        recorder.fFree = c.free;
        EXPECT_EQ(disc.CheckDiscSize(false), c.expected) << c.free;
        EXPECT_EQ(prefs.fCDFill, c.free);
    }
    // Empty tracks bring the disc to 99. However much space is free, a disc with that many tracks
    // gets 1 and not 2.
    while (disc.GetNumTracks() < 99)
        disc.AddTrack(new CCDROMTrack(new TestContent(0)), 32000);
    recorder.fFree = 10000000;
    EXPECT_EQ(disc.CheckDiscSize(false), 1);
    // prefs is a local variable, so the global must not keep its address after the test.
    gPrefs = nullptr;
}

// The return value tells whether a pause was changed. The first call raises 0 to 150; the second
// finds nothing left to do.
TEST(DiscLayout, FirstAudioPauseBecomesStandard) {
    TestDisc disc;
    disc.AddAudio(1000, 0);
    disc.AddAudio(1000, 150);
    EXPECT_TRUE(disc.AdjustTrackPauses(false));
    EXPECT_EQ(disc.NthTrack(1)->GetTrackPause(), 150);
    EXPECT_FALSE(disc.AdjustTrackPauses(false));
}

// The second audio track has no pause, so sound runs on across the border: the first does not fade
// out, the second does not fade in, and the first is joined to it. The outer ends do fade. The
// call returns false because no track pause had to change, though gaps and fades were set.
TEST(DiscLayout, DiscAtOnceSplitsAndJoins) {
    FakeRecorder recorder; // at once: no spacing, minimum pause 0
    StRecorder current(&recorder);
    TestDisc disc;
    CTrack* data = disc.AddData(1000, 150);
    CCDDATrack* first = disc.AddAudio(1000, 150);
    CCDDATrack* second = disc.AddAudio(1000, 0);
    EXPECT_FALSE(disc.AdjustTrackPauses(false));
    EXPECT_EQ(data->GetPauseBeforeTrack(), 150);
    EXPECT_EQ(data->GetPauseAfterTrack(), 150); // ends the data run
    EXPECT_EQ(first->GetPauseBeforeTrack(), 150);
    EXPECT_EQ(first->GetPauseAfterTrack(), 0);
    EXPECT_EQ(second->GetPauseBeforeTrack(), 0);
    EXPECT_EQ(second->GetPauseAfterTrack(), 0); // a final audio track gets no post-gap
    auto* a = static_cast<TestAudioContent*>(first->GetTrackData());
    auto* b = static_cast<TestAudioContent*>(second->GetTrackData());
    EXPECT_TRUE(a->fFadeIn);
    EXPECT_FALSE(a->fFadeOut);
    EXPECT_FALSE(b->fFadeIn);
    EXPECT_TRUE(b->fFadeOut);
    EXPECT_EQ(a->fJoinedTo, b);
}

// A pause of 0 would normally join the two tracks, but their content is not a sound content.
// Adjusting has to cope with that and leave the first track without markers.
TEST(DiscLayout, AudioTrackOverContentThatIsNotSound) {
    TestDisc disc;
    disc.AddTrack(new CCDDATrack(new TestContent(1000, 2352)), 1);
    disc.AddTrack(new CCDDATrack(new TestContent(1000, 2352)), 2);
    disc.NthTrack(2)->SetTrackPause(0);
    disc.AdjustTrackPauses(false);
    EXPECT_EQ(disc.NthTrack(1)->GetMarkers(0, nullptr), 0);
}

// A pause of 300 is split here: 150 stays in front of the second track and the remaining 150 goes
// behind the first. The tracks are not joined, so the first fades out.
TEST(DiscLayout, TrackAtOnceAudioPauses) {
    FakeRecorder recorder;
    recorder.fDiscAtOnce = false;
    StRecorder current(&recorder);
    TestDisc disc;
    CCDDATrack* first = disc.AddAudio(1000, 150);
    CCDDATrack* second = disc.AddAudio(1000, 300);
    disc.AdjustTrackPauses(false);
    EXPECT_EQ(first->GetPauseBeforeTrack(), 150);
    EXPECT_EQ(first->GetPauseAfterTrack(), 150); // next pause - 150
    EXPECT_EQ(second->GetPauseBeforeTrack(), 150);
    EXPECT_EQ(second->GetPauseAfterTrack(), 0); // a final audio track gets no post-gap
    EXPECT_TRUE(static_cast<TestAudioContent*>(first->GetTrackData())->fFadeOut);
}

// A name that already ends in "CD" is kept, whether a space or an underscore comes before it. A
// name set by hand is used as it stands, without a suffix.
TEST(Disc, Names) {
    struct Case {
        const char* description;
        const char* expected;
    } cases[] = {{"Backup", "Backup CD"}, {"Backup_CD", "Backup_CD"}, {"Backup CD", "Backup CD"}};
    for (auto c : cases) {
        TestDisc disc;
        disc.AddTrack(new CCDROMTrack(new TestContent(10, 2048, c.description)), 1);
        EXPECT_EQ(disc.GetName(), TCFString(c.expected));
    }
    TestDisc unnamed;
    unnamed.SetDiscName(TCFString("My Disc"));
    EXPECT_EQ(unnamed.GetName(), TCFString("My Disc"));
}

TEST(Disc, UPCOfAtMostThirteen) {
    TestDisc disc;
    // The first byte holds the length. The literal is split after it because a hex escape would
    // otherwise take in the digits that follow.
    const unsigned char ok[] = "\x0D" "1234567890123";
    const unsigned char tooLong[] = "\x0E" "12345678901234";
    disc.SetUPC(ok);
    disc.SetUPC(tooLong);
    unsigned char out[32];
    disc.GetUPC(out);
    EXPECT_EQ(out[0], 13);
}

TEST(Disc, ImageFileTypes) {
    TestDisc audio(6);
    EXPECT_EQ(audio.GetImageFileType(), OSType('Sd2f'));
    struct Case {
        short type;
        OSType expected;
    } cases[] = {{1, 'hImg'}, {2, 'iImg'}, {3, 'HImg'}, {5, 'GImg'}, {7, 'CdIm'}, {10, 'DImg'}, {14, 'UImg'}};
    for (auto c : cases) {
        TestDisc disc(c.type);
        disc.AddData(10);
        EXPECT_EQ(disc.GetImageFileType(), c.expected) << c.type;
    }
    TestDisc unknown(8);
    unknown.AddData(10);
    EXPECT_THROW(unknown.GetImageFileType(), LException);
}

// Leased tracks must survive the borrower, so the owner is counted after the inner block has
// destroyed it. Stealing moves the tracks and leaves the owner with none.
TEST(Disc, LeasedTracksStayWithTheirOwner) {
    TestDisc owner(6);
    owner.AddAudio(100);
    owner.AddAudio(100);
    {
        TestDisc borrower;
        borrower.LeaseAudioTracks(&owner);
        EXPECT_EQ(borrower.GetNumTracks(), 2);
    }
    EXPECT_EQ(owner.GetNumTracks(), 2);
    TestDisc taker;
    taker.StealAudioTracks(&owner);
    EXPECT_EQ(owner.GetNumTracks(), 0);
    EXPECT_EQ(taker.GetNumAudioTracks(), 2);
}

TEST(DiscSubtypes, Table) {
    // Row i must hold subtype i, so that a subtype can serve as an index into the table.
    for (long i = 0; i < UDiscSubType::kNumSubtypes; ++i)
        EXPECT_EQ(UDiscSubType::kDiscSubtypeMappings[i].subtype, i);
    EXPECT_EQ(UDiscSubType::DefaultDiscSubType(6), 6);
    EXPECT_EQ(UDiscSubType::DefaultDiscSubType(13), 0);
    // Disc types and subtypes are separate sets of numbers: type 18 has subtype 10 as its default,
    // while subtype 16 belongs to type 5.
    EXPECT_EQ(UDiscSubType::DefaultDiscSubType(18), 10);
    EXPECT_EQ(UDiscSubType::DefaultDiscSubType(11), 0);
    EXPECT_EQ(UDiscSubType::TabFromDiscType(15), 4);
    EXPECT_EQ(UDiscSubType::NthSubtype(3, 2, 0), 8);
    EXPECT_EQ(UDiscSubType::NthSubtype(5, 3, 0), 0);
    EXPECT_EQ(UDiscSubType::GetSubtypeIndex(9, 2), 4);
    EXPECT_EQ(UDiscSubType::GetSubtypeIndex(14, 4), 2);
    EXPECT_EQ(UDiscSubType::GetSubtypeIndex(18, 4), 1);
    EXPECT_EQ(UDiscSubType::GetMediaRequirement(12), 2);
    EXPECT_EQ(UDiscSubType::GetMediaRequirement(15), 3);
    EXPECT_EQ(UDiscSubType::DiscTypeFromDiscSubtype(16), 5);
    EXPECT_THROW(UDiscSubType::GetMediaRequirement(18), LException);
}

// An unknown code gives null and no exception, so a caller has to test the pointer or ask
// DiscTypeSupported first.
TEST(DiscFactory, UnknownCodesGiveNull) {
    for (short code : {short(0), short(8), short(9), short(12), short(17), short(20), short(-1)}) {
        EXPECT_EQ(UDisc::NewDisc(code), nullptr) << code;
        EXPECT_FALSE(UDisc::DiscTypeSupported(code)) << code;
    }
}

} // namespace

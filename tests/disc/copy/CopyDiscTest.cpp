// A CD in an emulated source drive becomes a copy disc: its tracks, the kind
// of disc it amounts to, and its sectors as the image recorder writes them.
#include "CopyDiscSupport.h"

#include "base/Endian.h"
#include "src/audio/CTOC.h"
#include "src/contents/sound/CDataAudioDiscSegment.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/tracks/CDataTrackData.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/UDisc.h"
#include "src/foundation/collections/CArray.h"

namespace {

using namespace copytest;

constexpr long kLeadOut = 6750;

// Numbered 2048-byte blocks.
std::string Blocks(long count, int seed) {
    std::string data(size_t(count) * 2048, '\0');
    // The pattern repeats every 256 bytes inside a block, and each block starts 13 higher than the
    // one before, modulo 256. With seed 3, block 0 starts with 3 and block 1 with 16, so a block
    // read from a neighbouring place shows up.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char((i / 2048 * 13 + i * 7 + seed) & 0xFF);
    return data;
}

class CopyDiscTest : public CopyTest {};

TEST_F(CopyDiscTest, ADataCDCopiedWithTheImageRecorderIsTheISOWrittenToIt) {
    if (!Have("xorriso")) GTEST_SKIP() << "xorriso is not installed";
    // The tree holds a random file and a small named one: the first makes the content differ from
    // run to run, the second gives the listing at the end a name to look for.
    ASSERT_EQ(
        Run("mkdir -p tree/Docs && head -c 150000 /dev/urandom > tree/random.bin && "
            "echo hello > tree/Docs/readme.txt && xorriso -as mkisofs -quiet -V COPIED -o data.iso tree"),
        0);
    std::string iso = Read("data.iso");
    // The sector count below is a plain division, so an image with a partial last sector would
    // lose its tail.
    ASSERT_EQ(iso.size() % 2048, 0u);
    long sectors = long(iso.size() / 2048);
    // Written track at once: two run-out blocks follow the data.
    TDriver source = LoadSource("session 1 final 0\ntrack 1 0 " + std::to_string(sectors) + " 8 0 2 4 0\n",
                                Mode1Medium(iso + std::string(2 * 2048, '\0')));
    ASSERT_FALSE(source.IsEmpty());

    CCopyDisc disc;
    disc.SetDriver(source);
    ASSERT_EQ(disc.GetNumTracks(), 1);
    // The medium holds two blocks more than this, the zero-filled ones appended to the ISO.
    EXPECT_EQ(disc.NthTrack(1)->GetNumSectors(), sectors) << "the run-out is not copied";
    EXPECT_EQ(disc.NthTrack(1)->GetSectorSize(), 2048);
    EXPECT_EQ(disc.GetOutputDiscType(), 4);
    EXPECT_EQ(disc.GetTocType(), 1);
    EXPECT_FALSE(disc.IsMultisession());
    // A CD has at most 99 tracks, so the array has room for any result; the return value tells how
    // many entries were filled.
    short tracks[99];
    EXPECT_EQ(UDisc::GetTracksToPreCache(&disc, tracks), 0) << "the recorder is another drive";

    CImageFileRecorder recorder;
    TFSSpec target = Spec("copy.iso");
    ASSERT_EQ(recorder.CreateDiscImage(&disc, nullptr, target, DiskImageOptions()), 0);
    disc.DoneWriting();
    std::string copy = Read("copy.iso");
    ASSERT_GE(copy.size(), iso.size());
    EXPECT_TRUE(copy.compare(0, iso.size(), iso) == 0) << "the copy holds the ISO";
    // Searches from the ISO's end for a byte that is not zero. npos also comes back when nothing
    // follows, so a copy of exactly the ISO's size passes.
    EXPECT_EQ(copy.find_first_not_of('\0', iso.size()), std::string::npos) << "only padding follows";
    std::string out;
    EXPECT_EQ(Run("xorriso -indev copy.iso -find / -type f 2>/dev/null", &out), 0);
    EXPECT_NE(out.find("readme.txt"), std::string::npos) << out;
}

// The disc type byte of the session and the sessions decide the copy.
TEST_F(CopyDiscTest, XAAndCDISourcesAndOnlyTheFirstSessionIsCopied) {
    struct Case {
        const char* layout;
        short tracks, output, toc;
        bool multisession;
        long firstSectors;
    } cases[] = {
        {"session 1 final 32\ntrack 1 0 300 13 0 2 4 0\n", 1, 5, 3, false, 300},
        {"session 1 final 16\ntrack 1 0 300 13 0 2 4 0\n", 1, 7, 4, false, 300},
        // A second session after the first's lead-out and the next lead-in.
        {"session 1 closed 0\ntrack 1 0 300 8 0 2 4 0\nsession 2 final 0\ntrack 2 11552 300 8 0 2 4 0\n", 1,
         4, 1, true, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        fRecorder.Stop();
        // The medium file holds the 302 blocks of the first session in every case; the second
        // session of the last case exists in the layout alone.
        TDriver source = LoadSource(c.layout, Mode1Medium(Blocks(302, 1)));
        ASSERT_FALSE(source.IsEmpty());
        CCopyDisc disc;
        disc.SetDriver(source);
        ASSERT_EQ(disc.GetNumTracks(), c.tracks);
        EXPECT_EQ(disc.GetOutputDiscType(), c.output);
        EXPECT_EQ(disc.GetTocType(), c.toc);
        EXPECT_EQ(disc.IsMultisession(), c.multisession);
        EXPECT_EQ(disc.NthTrack(1)->GetNumSectors(), c.firstSectors);
        TCFString name, text;
        disc.GetDataDescription(name, text, nullptr);
        EXPECT_FALSE(text.IsEmpty());
    }
}

TEST_F(CopyDiscTest, ADVDsOnlyTrackIsCopiedWhole) {
    // The blocks are passed as they are, 2048 bytes apart, without the 2352-byte stride that
    // Mode1Medium gives a CD.
    TDriver source =
        LoadSource("session 1 final 0\ntrack 1 0 300 8 0\n", Blocks(300, 5), {}, MmcSimMedium::DVDROM);
    ASSERT_FALSE(source.IsEmpty());
    CCopyDisc disc;
    disc.SetDriver(source);
    ASSERT_EQ(disc.GetNumTracks(), 1);
    EXPECT_EQ(disc.NthTrack(1)->GetNumSectors(), 300) << "a DVD has no run-out";
    EXPECT_EQ(disc.GetOutputDiscType(), 4);
    TCFString name, text;
    disc.GetDataDescription(name, text, nullptr);
    EXPECT_TRUE(text.HasSuffix(TCFString(" DVD")));
}

// Audio blocks that are never digital silence, and silent ones.
std::string Sound(long blocks) {
    return std::string(size_t(blocks) * 2352, char(0x55));
}
std::string Silence(long blocks) {
    return std::string(size_t(blocks) * 2352, '\0');
}

// The layout puts track 2 at 452: 300 data blocks, 2 of run-out and a gap of 150. The medium
// follows it with 302 data blocks, 150 silent ones and 600 of sound for the two audio tracks.
TEST_F(CopyDiscTest, AMixedModeDataTrackLosesItsRunOutAndTheGapBeforeTheAudio) {
    std::string data = Mode1Medium(Blocks(302, 3));
    TDriver source = LoadSource("session 1 final 0\ntrack 1 0 300 8 0 2 4 0\n"
                                "track 2 452 300 0 1\ntrack 3 752 300 0 1\n",
                                data + Silence(150) + Sound(600));
    ASSERT_FALSE(source.IsEmpty());
    CCopyDisc disc;
    disc.SetDriver(source);
    ASSERT_EQ(disc.GetNumTracks(), 3);
    // The distance to track 2 less the gap and the run-out: 452 - 150 - 2 = 300.
    EXPECT_EQ(disc.NthTrack(1)->GetNumSectors(), 452 - 152);
    EXPECT_EQ(disc.NthTrack(2)->GetTrackType(), CTrack::kCDDA);
    // The audio tracks do not change the kind of disc: both values equal those of a copy with a
    // data track alone.
    EXPECT_EQ(disc.GetOutputDiscType(), 4);
    EXPECT_EQ(disc.GetTocType(), 1);
}

TEST_F(CopyDiscTest, AnAudioCDKeepsItsGapsOnceItsPausesAreConsolidated) {
    // Track 1 ends in 75 silent blocks, the gap before track 2; none before
    // track 3.
    TDriver source = LoadSource("session 1 final 0\ntrack 1 0 375 0 1\ntrack 2 375 300 0 1\n"
                                "track 3 675 150 0 1\n",
                                Sound(300) + Silence(75) + Sound(450));
    ASSERT_FALSE(source.IsEmpty());
    CCopyDisc disc;
    disc.SetDriver(source);
    ASSERT_EQ(disc.GetNumTracks(), 3);
    EXPECT_EQ(disc.GetOutputDiscType(), 6);
    EXPECT_EQ(disc.GetTocType(), 0);
    EXPECT_NE(disc.GetDiscID(), 0u);
    // Before consolidation track 1 has the usual two seconds, 150 blocks, and the others have
    // none, since the 75 silent blocks still count as part of track 1's 375.
    long pauses[] = {150, 0, 0};
    for (short t = 1; t <= 3; ++t)
        EXPECT_EQ(disc.NthTrack(t)->GetTrackPause(), pauses[t - 1]) << "track " << t;

    disc.ConsolidateAudioPauses();
    // The silence is stripped to 9 blocks past the last sound; the rest of
    // the source's gap becomes the pause.
    EXPECT_EQ(disc.NthTrack(1)->GetNumSectors(), 309);
    // Track 1 shrinks to 300 + 9 = 309 blocks and track 2's pause grows to 375 - 309 = 66, so
    // track 2 still starts where it did on the source. Track 2 is sound up to its end and leaves
    // no gap for track 3.
    long gaps[] = {150, 375 - 309, 0};
    for (short t = 1; t <= 3; ++t)
        EXPECT_EQ(disc.NthTrack(t)->GetTrackPause(), gaps[t - 1]) << "track " << t;
    short tracks[99];
    EXPECT_EQ(UDisc::GetTracksToPreCache(&disc, tracks), 0) << "the recorder is another drive";

    // With a region of a CD in no drive, both CDs are listed, each once.
    CArray ids(sizeof(UInt32), 4);
    UDisc::GetOfflineDiscs(&disc, ids);
    EXPECT_EQ(ids.GetNumItems(), 0) << "nothing is offline";
    UInt8 flavor[CDataAudioDiscSegment::kFlavorSize] = {};
    // The flavor is big-endian. The value at byte 8 is the disc ID that GetOfflineDiscs hands back
    // below; it must differ from the source's own ID for two entries to appear.
    WriteBE32(flavor + 8, 0x0A0B0C0D);
    WriteBE32(flavor + 16, 300);
    auto* absent = new CDataAudioDiscSegment;
    absent->UseVerisaDragFlavor(flavor, sizeof flavor);
    // The new track takes the segment and the disc takes the track, so nothing is deleted here.
    // Position 4 puts it after the three copied tracks.
    disc.AddTrack(new CCDDATrack(absent), 4);
    EXPECT_TRUE(UDisc::ReferencesOfflineDiscs(&disc));
    // One absent CD is enough to bring the source into the list as well, and its three tracks
    // share a single entry.
    UDisc::GetOfflineDiscs(&disc, ids);
    ASSERT_EQ(ids.GetNumItems(), 2);
    UInt32 first = 0, second = 0;
    ids.GetArrayItem(&first, 1);
    ids.GetArrayItem(&second, 2);
    EXPECT_EQ(first, UInt32(disc.GetDiscID())) << "the CD in the drive too";
    EXPECT_EQ(second, 0x0A0B0C0Du);
}

// A default-made driver stands for no disc. The copy then has no tracks but still reports TOC type
// 1, unlike an empty bin/cue disc, which reports 0. With nothing to cache, PreCache returns false.
TEST_F(CopyDiscTest, ASourceWithoutADiscGivesAnEmptyCopy) {
    TDriver none;
    CCopyDisc disc;
    disc.SetDriver(none);
    EXPECT_EQ(disc.GetNumTracks(), 0);
    EXPECT_EQ(disc.GetTocType(), 1);
    EXPECT_FALSE(UDisc::DiscIsPreCached(&disc));
    EXPECT_FALSE(UDisc::PreCache(&disc));
}

} // namespace

/*
 * Tests Sound Designer II files, whose samples fill the data fork while format, regions and
 * markers sit in the resource fork. MakeWithSndfile wraps a fork written by libsndfile; MakeByHand
 * builds one from chosen resources, with RegionList and MarkerList supplying the binary lists.
 * OpenRegion then opens a region by number, and 0 opens the file without needing a region list.
 * Positions in the lists are frames of the whole file, while the reader answers relative to the
 * region.
 */
#include "src/audio/soundfiles/CSD2Region.h"
#include "src/audio/soundfiles/SoundFileStrings.h"
#include "tests/audio/SoundFileFixture.h"

#include <filesystem>
#include "tests/support/TestPaths.h"

namespace {

class SD2FileTest : public SoundFileTest {
protected:
    // sndfile-convert leaves the resource fork bare in "._name"; the file
    // system keeps forks in AppleDouble files there, so it is wrapped.
    void MakeWithSndfile(const std::string& name) {
        // The source stays in the folder, since a test compares the converted samples with it.
        MakeWithSox("source.wav", 2, 16);
        Run("sndfile-convert " + Quoted("source.wav") + " " + Quoted(name));
        std::string fork = ReadFile("._" + name);
        // The map length patched below lies in the last 4 of the fork header's 16 bytes.
        ASSERT_GT(fork.size(), 16u);
        // libsndfile writes its last resource name longer than the map it
        // declares, which the strict fork reader refuses: the map is
        // lengthened to hold it.
        fork.append(8, '\0');
        WriteBE32(fork.data() + 12, ReadBE32(fork.data() + 12) + 8);
        std::filesystem::remove(Path("._" + name));
        WriteMacForks(Path(name), fork, 'Sd2f', 'Sd2a');
    }

    // A file of frames 16-bit stereo frames (sparse) with the given format
    // texts and further resources.
    void MakeByHand(const std::string& name, long frames, std::vector<Resource> resources,
                    const char* sampleBytes = "2", const char* channels = "2") {
        WriteFile(name, "");
        // Growing the file this way fills it with zeros; 4 bytes make a 16-bit stereo frame
        // whatever the format texts claim.
        std::filesystem::resize_file(Path(name), std::uintmax_t(frames) * 4);
        // The list is passed by value, so these format texts are added to a copy and the caller's
        // cases stay unchanged.
        resources.push_back({'STR ', 1000, PString(sampleBytes)});
        resources.push_back({'STR ', 1001, PString("44100.000")});
        resources.push_back({'STR ', 1002, PString(channels)});
        WriteMacForks(Path(name), ResourceFork(resources), 'Sd2f', 'Sd2a');
    }

    // The end is exclusive: 1000 to 5000 is 4000 frames.
    struct Region {
        UInt32 number, first, end;
        std::string name;
    };
    // A region list: version 1, 12 more header bytes, 56-byte records.
    static std::string RegionList(const std::vector<Region>& regions, UInt32 headerRest = 12, UInt32 recordSize = 56) {
        // The header length counts the record size field too, hence the 4 taken off; a headerRest
        // under 4 would wrap around.
        std::string list = BE16(1) + BE32(headerRest) + BE32(recordSize) + std::string(headerRest - 4, '\0');
        for (const Region& r : regions) {
            std::string record = BE32(r.number) + BE32(r.first) + BE32(r.end) + std::string(12, '\0') + PString(r.name);
            // The name starts at byte 24 of the record, so 56 bytes leave room for its length byte
            // and 31 characters; the resize pads or cuts to fit.
            record.resize(recordSize, '\0');
            list += record;
        }
        return list;
    }

    struct Marker {
        UInt16 kind;
        UInt32 position;
        std::string text;
    };
    // The count is passed apart from the markers so that a test can claim more than the list
    // holds.
    static std::string MarkerList(const std::vector<Marker>& markers, UInt16 count) {
        std::string list = BE16(1) + BE32(0) + BE16(count);
        // A record is 20 bytes plus its text, so the next one is found only through the text
        // length.
        for (const Marker& m : markers)
            list += BE16(m.kind) + BE16(1) + BE32(m.position) + std::string(8, '\0') + BE32(UInt32(m.text.size())) + m.text;
        return list;
    }

    std::unique_ptr<CSD2File> OpenRegion(const std::string& name, long region) {
        auto file = std::make_unique<CSD2Region>(region);
        file->Specify(Spec(name));
        file->Open(fsRdPerm);
        return file;
    }

    SInt32 RegionCode(const std::string& name, long region) {
        return CodeOf([&] { OpenRegion(name, region); });
    }
};

} // namespace

TEST_F(SD2FileTest, ReadsWhatLibsndfileWrites) {
    MakeWithSndfile("tone.sd2");
    auto file = Open("tone.sd2");
    ASSERT_NE(dynamic_cast<CSD2File*>(file.get()), nullptr);
    tSoundInfo info;
    file->GetSoundInfo(&info);
    EXPECT_EQ(info.numChannels, SndfileInfo("Channels", "tone.sd2"));
    EXPECT_EQ(info.sampleRate, SndfileInfo("Sample Rate", "tone.sd2"));
    EXPECT_EQ(info.numFrames, SndfileInfo("Frames", "tone.sd2"));
    EXPECT_EQ(info.sampleSize, 16);
    EXPECT_EQ(info.bytesPerFrame, 4);
    EXPECT_EQ(file->GetHeaderLengthBytes(), Int64(0));
    EXPECT_FALSE(file->SoundBytesAreSwapped());
    EXPECT_EQ(ReadAll(*file), SoxSamples("source.wav"));
}

TEST_F(SD2FileTest, ReadsARegionAndItsName) {
    // Region 3 is the second record, so it has to be found by its number and not by its place.
    MakeByHand("regions.sd2", 6000, {{'ddRL', 1000, RegionList({{1, 0, 10, "One"}, {3, 1000, 5000, "Third"}})}});
    auto file = OpenRegion("regions.sd2", 3);
    tSoundInfo info;
    file->GetSoundInfo(&info);
    EXPECT_EQ(info.numFrames, 4000);
    // 1000 frames of 4 bytes come before the region; that this equals its frame count is chance.
    EXPECT_EQ(file->GetHeaderLengthBytes(), Int64(4000));
    file->SetSoundMark(0);
    EXPECT_EQ(file->GetMark(), Int64(4000));

    // The kind's wording comes from the application's resources, so they must be open before
    // GetDescription is called.
    ASSERT_GT(OpenApplicationResFile((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str()), 0);
    TCFString name, kind;
    file->GetDescription(name, kind);
    EXPECT_EQ(name, TCFString("Third"));
    EXPECT_EQ(kind, TCFString(kSoundFileKinds, kSD2RegionKind).PlugParams(TCFString("regions.sd2")));
    // Were the wording missing, both sides above could be equally empty; this shows that the file
    // name was really filled in.
    EXPECT_NE(kind.Find(TCFString("regions.sd2")).location, kCFNotFound);
}

// Markers after the region's start and before its last second, ascending, in
// frames from the region's start; kinds and the most wanted as asked.
TEST_F(SD2FileTest, PlacesMarkersInsideTheRegion) {
    const UInt32 start = 1000, end = 101000;
    // Out of order on purpose. The markers at 1000 and 56900 lie exactly on the limits and are
    // dropped, while 56899 is kept and comes back as 55899.
    std::vector<Marker> markers = {
        {1, start, "at the start"},     {1, 9000, "later"},          {1, 2000, "early"},
        {1, end - 44100, "last second"}, {1, end - 44101, "just in"}, {2, 3000, "kind two"},
        {1, 500, "before"},
    };
    MakeByHand("marked.sd2", end + 10,
               {{'ddRL', 1000, RegionList({{2, start, end, "Long"}})},
                {'sdML', 1000, MarkerList(markers, UInt16(markers.size()))}});
    auto file = OpenRegion("marked.sd2", 2);
    unsigned long positions[10] = {};
    ASSERT_EQ(file->GetMarkers(1, 10, positions), 3);
    EXPECT_EQ(positions[0], 1000u);
    EXPECT_EQ(positions[1], 8000u);
    EXPECT_EQ(positions[2], end - 44101 - start);
    // Kinds combine as bits: 3 takes the three markers of kind 1 and the one of kind 2. Without an
    // array they are just counted.
    EXPECT_EQ(file->GetMarkers(3, 10, nullptr), 4);
    EXPECT_EQ(file->GetMarkers(2, 10, positions), 1);
    EXPECT_EQ(positions[0], 2000u);
    EXPECT_EQ(file->GetMarkers(1, 1, positions), 1);
    // The limit applies in list order, before sorting: 9000 stands ahead of 2000 in the list, so
    // 8000 is the one returned.
    EXPECT_EQ(positions[0], 8000u);
    EXPECT_EQ(file->GetMarkers(0, 10, positions), 0);
}

// Damaged or unusual resources fail cleanly instead of dividing by zero or
// reading past the resource.
TEST_F(SD2FileTest, RefusesBadFormatsAndRegions) {
    struct Case {
        const char* what;
        long frames;
        std::vector<Resource> resources;
        const char* sampleBytes;
        const char* channels;
        long region;
        SInt32 code;
    };
    // The region cases differ by one frame: an end of 100 fits 100 frames, 101 does not. Code 0
    // means that the region opened.
    const Case cases[] = {
        {"no channels", 100, {}, "2", "0", 0, paramErr},
        {"no sample bytes", 100, {}, "0", "2", 0, paramErr},
        {"no region list", 100, {}, "2", "2", 1, resNotFound},
        {"no such region", 100, {{'ddRL', 1000, RegionList({{1, 0, 10, "a"}})}}, "2", "2", 2, resNotFound},
        {"region ends before its start", 100, {{'ddRL', 1000, RegionList({{1, 50, 40, "a"}})}}, "2", "2", 1, paramErr},
        {"region past the data", 100, {{'ddRL', 1000, RegionList({{1, 50, 101, "a"}})}}, "2", "2", 1, paramErr},
        {"region up to the data's end", 100, {{'ddRL', 1000, RegionList({{1, 50, 100, "a"}})}}, "2", "2", 1, 0},
        {"header past the resource", 100, {{'ddRL', 1000, BE16(1) + BE32(4000) + BE32(56) + std::string(60, '\1')}},
         "2", "2", 1, paramErr},
        {"records of no size", 100, {{'ddRL', 1000, BE16(1) + BE32(12) + BE32(0) + std::string(80, '\1')}}, "2", "2",
         1, paramErr},
        {"unknown version", 100, {{'ddRL', 1000, BE16(2) + RegionList({{1, 0, 10, "a"}}).substr(2)}}, "2", "2", 1,
         paramErr},
    };
    for (const Case& c : cases) {
        MakeByHand("bad.sd2", c.frames, c.resources, c.sampleBytes, c.channels);
        EXPECT_EQ(RegionCode("bad.sd2", c.region), c.code) << c.what;
    }
}

TEST_F(SD2FileTest, MarkerWalkStaysInTheResource) {
    // The list claims more markers than it holds, and the last text runs on.
    std::string list = MarkerList({{1, 50000, "in"}, {1, 60000, "runs on"}}, 40);
    // Of the 7 bytes of the last text 4 remain, while its record still declares 7.
    list.resize(list.size() - 3);
    MakeByHand("markers.sd2", 200000, {{'sdML', 1000, list}});
    auto file = OpenRegion("markers.sd2", 0);
    // As long as the claimed count, so the array could hold even 40 markers.
    unsigned long positions[40] = {};
    // The second marker still counts, because its kind and position are complete; the walk ends
    // there.
    EXPECT_EQ(file->GetMarkers(1, 40, positions), 2);
}

// Audio disc image resources through real resource forks: regions and
// markers written and read back, the track records with their defaults and
// refusals, the sample format, and the cue sheet made from them.
#include "ImageTestSupport.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "files/Files.h"
#include "resources/Resources.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/core/Fail.h"
#include "src/images/formats/CAudioImageCueSheet.h"
#include "src/images/formats/CImageFileResources.h"
#include "src/images/formats/CSd2MarkersArray.h"
#include "src/images/formats/CSd2RegionDataArray.h"
#include "src/images/formats/ImageFileResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Each test first builds a file whose resource fork holds the records of interest, then gives its
// path to the reading classes and checks what they make of it. Writers such as WriteToCurrResFile
// and AddBytes put resources into whichever resource file is current, so they may run just inside
// the function passed to WithResourceFile. Readers take a file specification and run after that
// function returns, when the fork has been closed.
class ImageFileResourcesTest : public ImageTest {
protected:
    // Runs fill with a new file's resource fork as the current resource file.
    void WithResourceFile(const std::string& name, const std::function<void()>& fill) {
        CResFile file;
        file.Specify(Spec(name));
        file.CreateNew('KAvr', 'Sd2f');
        file.Open(fsRdWrPerm);
        short saved = CurResFile();
        file.MakeCurrent();
        fill();
        // The former current file is restored before this one closes, so later Resource Manager
        // calls do not refer to a closed file.
        UseResFile(saved);
        file.DoClose(true);
    }

    // The bytes are stored as they stand, so a caller adding a Pascal string must include its
    // length byte. The handle is not disposed of here: after AddResource it belongs to the
    // Resource Manager.
    void AddBytes(ResType type, short id, const std::string& bytes) {
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        const unsigned char noName[1] = {0};
        AddResource(h, type, id, noName);
        ASSERT_EQ(ResError(), noErr);
    }
};

// The id 99 is a filler that does not survive writing: regions read back are found under 1, 2 and
// so on, in the order of the array. The name must fit a Pascal string, whose length is one byte.
SDII_RegionRec Region(SInt32 start, SInt32 end, const char* name) {
    SDII_RegionRec region;
    region.id = 99;
    region.start = region.start2 = start;
    region.end = end;
    region.name[0] = UInt8(std::strlen(name));
    std::memcpy(region.name + 1, name, region.name[0]);
    return region;
}

// Type 1 matters to the readers, which choose by type which markers to load.
SDII_MarkerInfo Marker(SInt32 position, const char* name) {
    SDII_MarkerInfo marker;
    marker.position = position;
    marker.type = 1;
    marker.name[0] = UInt8(std::strlen(name));
    std::memcpy(marker.name + 1, name, marker.name[0]);
    return marker;
}

std::string Name(const unsigned char* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST_F(ImageFileResourcesTest, RegionsAndMarkersComeBackAsWritten) {
    WithResourceFile("audio.img", [&] {
        CSd2RegionDataArray regions;
        // The later region is added first, so that SortRegions has work to do; without it,
        // "Second" would come back as id 1.
        SDII_RegionRec second = Region(176400, 400000, "Second"), first = Region(0, 176400, "First");
        regions.Add(&second);
        regions.Add(&first);
        SortRegions(regions);
        const unsigned char wholeFile[6] = {5, 'w', 'h', 'o', 'l', 'e'};
        regions.WriteToCurrResFile(wholeFile);

        CSd2MarkersArray markers;
        SDII_MarkerInfo a = Marker(5000, "index 2"), b = Marker(1000, "Track Start"), c = Marker(5000, "replaced");
        markers.PutMarker(&a);
        markers.PutMarker(&b);
        // This marker sits at 5000 like the first one and takes its place, which leaves two items
        // instead of three.
        markers.PutMarker(&c);
        EXPECT_EQ(markers.GetNumItems(), 2);
        markers.WriteToCurrResFile();
        Handle list = Get1Resource('sdML', 1000);
        ASSERT_NE(list, nullptr);
        // 8 bytes, then 20 for each of the two markers, plus the names without padding: 11 for
        // "Track Start" and 8 for "replaced", 67 in all.
        EXPECT_EQ(GetHandleSize(list), 8 + 20 * 2 + 11 + 8);
    });

    CSd2RegionDataArray regions(Spec("audio.img"));
    ASSERT_EQ(regions.GetNumItems(), 2) << "the whole-file record (id 0) is skipped";
    SDII_RegionRec region;
    ASSERT_TRUE(regions.GetRegionFromID(&region, 1));
    EXPECT_EQ(Name(region.name), "First");
    EXPECT_EQ(region.end, 176400);
    ASSERT_TRUE(regions.GetRegionFromID(&region, 2));
    EXPECT_EQ(region.start, 176400);
    EXPECT_FALSE(regions.GetRegionFromID(&region, 3));

    CSd2MarkersArray markers(Spec("audio.img"), 0, 10000, true, false);
    SDII_MarkerInfo marker;
    ASSERT_TRUE(markers.GetFirstIn(&marker, 0, 2000));
    EXPECT_EQ(Name(marker.name), "Track Start");
    // Starting at 1001 passes over the marker at 1000, so the one at 5000 is the first found.
    // Below, a range that ends at 4000 finds none, and neither does one whose end lies before its
    // start.
    ASSERT_TRUE(markers.GetFirstIn(&marker, 1001, 6000));
    EXPECT_EQ(Name(marker.name), "replaced");
    EXPECT_FALSE(markers.GetFirstIn(&marker, 1001, 4000));
    EXPECT_FALSE(markers.GetFirstIn(&marker, 10, 5));

    long numbered = 0, named = 0;
    // With a null array the call just counts. Both markers come out as numbered, though neither is
    // called "index N".
    AddSd2MarkersToArray(nullptr, Spec("audio.img"), 0, 10000, true, true, &numbered, &named, 0, true);
    EXPECT_EQ(numbered, 2);
    EXPECT_EQ(named, 0);
    CSd2MarkersArray onlyType2(Spec("audio.img"), 0, 10000, false, true);
    EXPECT_EQ(onlyType2.GetNumItems(), 0);
}

TEST_F(ImageFileResourcesTest, TrackRecordsDefaultsAndRefusals) {
    // The fork holds one string but no track, disc code or disc name records, so the values below
    // are defaults.
    WithResourceFile("none.img", [&] { AddBytes('STR ', 1000, std::string("\x01" "2", 2)); });
    CImageFileResources defaults(Spec("none.img"), 3);
    ASSERT_EQ(defaults.GetNumItems(), 3);
    EXPECT_EQ(defaults.GetTrackInfo(2).copyProhibited, 1);
    EXPECT_EQ(defaults.GetTrackInfo(2).preEmphasis, 0);
    EXPECT_EQ(defaults.GetTrackInfo(2).isrc[0], 0);
    // "none.img" has eight characters.
    EXPECT_EQ(defaults.GetName().Length(), 8) << "the file's name stands in for a missing disc name";

    WithResourceFile("two.img", [&] {
        // A track record has 16 bytes: pre-emphasis, copy prohibition, then the ISRC as a Pascal
        // string of 12 characters and a closing zero. Track numbers and record ids both start at
        // 1.
        AddBytes('KAit', 1, std::string("\x01\x00\x0cUSABC1234567\x00", 16));
        AddBytes('KAit', 2, std::string(16, '\0'));
        // The literal is split after the length byte because a hex escape takes in every hex digit
        // that follows; joined, the digits of the code would become part of it.
        AddBytes('KAid', 0, std::string("\x0d" "0123456789012", 14));
        AddBytes('KAat', 0, std::string("\x04" "Disc", 5));
    });
    CImageFileResources two(Spec("two.img"), 2);
    EXPECT_EQ(two.GetTrackInfo(1).preEmphasis, 1);
    EXPECT_EQ(two.GetTrackInfo(1).copyProhibited, 0);
    EXPECT_EQ(Name(two.GetTrackInfo(1).isrc), "USABC1234567");
    EXPECT_EQ(Name(two.GetUPC()), "0123456789012");

    // Written into another file and read back the same.
    WithResourceFile("copy.img", [&] { two.WriteToCurrResFile(); });
    CImageFileResources copy(Spec("copy.img"), 2);
    EXPECT_EQ(Name(copy.GetTrackInfo(1).isrc), "USABC1234567");
    // The default for a missing record is 1, so 0 shows that track 2's record was really written
    // and read.
    EXPECT_EQ(copy.GetTrackInfo(2).copyProhibited, 0);
    EXPECT_EQ(Name(copy.GetUPC()), "0123456789012");
    char name[16];
    copy.GetName().UTF8(sizeof name, name);
    EXPECT_STREQ(name, "Disc");

    // Three tracks with records for two are refused. Defaults apply when no track has a record,
    // not to fill in the third.
    EXPECT_EQ(CodeOf([&] { CImageFileResources three(Spec("two.img"), 3); }), kSilentErr)
        << "records for only some tracks";
}

TEST_F(ImageFileResourcesTest, SampleFormat) {
    // The format is stored as decimal text in Pascal strings: 1001 is the sample rate, 1000 and
    // 1002 are the two short values.
    WithResourceFile("format.img", [&] {
        AddBytes('STR ', 1000, std::string("\x01" "2", 2));
        AddBytes('STR ', 1001, std::string("\x05" "44100", 6));
        AddBytes('STR ', 1002, std::string("\x01" "2", 2));
    });
    short channels = 0, size = 0;
    double rate = 0;
    ReadSd2CoreResourcesFSSpec(Spec("format.img"), &channels, &size, &rate);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(rate, 44100.0);

    WithResourceFile("partial.img", [&] { AddBytes('STR ', 1000, std::string("\x01" "2", 2)); });
    EXPECT_EQ(CodeOf([&] { ReadSd2CoreResourcesFSSpec(Spec("partial.img"), &channels, &size, &rate); }),
              resNotFound);
    // The variables still held 2 and 44100 from the successful read, so the zeros show that a
    // failed read clears its results.
    EXPECT_EQ(channels, 0);
    EXPECT_EQ(rate, 0.0);
}

// Values no short holds, and rates that are no number, are damage: refused
// rather than cut to whatever the cast makes of them.
TEST_F(ImageFileResourcesTest, SampleFormatOutOfRangeIsRefused) {
    // Each case spoils one of the three strings. 40000 and -32769 lie just outside what a short
    // can be expected to hold; 65538 is subtler, as cutting it to 16 bits gives 2, which would
    // look like a good value.
    struct Case {
        short id;
        const char* text;
    } cases[] = {{1000, "nan"}, {1000, "inf"}, {1000, "1e45"},  {1000, "40000"}, {1000, "-32769"},
                 {1002, "nan"}, {1002, "-inf"}, {1002, "1e45"}, {1002, "65538"}, {1001, "nan"},
                 {1001, "inf"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        // A running number names the files, since the texts repeat between ids and each case
        // creates a new file.
        const std::string file = "odd" + std::to_string(++n) + ".img";
        WithResourceFile(file, [&] {
            for (short id : {1000, 1001, 1002}) {
                // The string under test gets the bad text while the other two stay valid, so the
                // refusal can come from that one alone.
                const std::string text = id == c.id ? c.text : id == 1001 ? "44100" : "2";
                AddBytes('STR ', id, std::string(1, char(text.size())) + text);
            }
        });
        // Starting from 9 tells results cleared by the call apart from results never touched.
        short channels = 9, size = 9;
        double rate = 9;
        EXPECT_EQ(CodeOf([&] { ReadSd2CoreResourcesFSSpec(Spec(file), &channels, &size, &rate); }), paramErr);
        EXPECT_EQ(channels, 0);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(rate, 0.0);
    }
}

// A disc code record is 14 bytes; a shorter one is refused, whatever its
// count byte claims, and read no further than it goes.
TEST_F(ImageFileResourcesTest, AShortDiscCodeIsRefused) {
    // Lengths 0, 1 and 13. The last two claim 13 characters, but even the longest holds 12 after
    // its count byte.
    const std::string records[] = {std::string(), std::string("\x0d", 1), std::string("\x0d" "012345678901", 13)};
    for (const std::string& record : records) {
        SCOPED_TRACE(record.size());
        const std::string file = "short" + std::to_string(record.size()) + ".img";
        WithResourceFile(file, [&] { AddBytes('KAid', 0, record); });
        EXPECT_EQ(CodeOf([&] { CImageFileResources resources(Spec(file), 1); }), paramErr);
    }
}

// The cue sheet says what the regions and markers say: a gap between two
// regions is the pause (INDEX 00) of the second, a "Track Start" marker
// starts a track whose pause lies in its own region, "index N" markers are
// further index points; the track records give the flags, the ISRC and the
// catalogue number.
TEST_F(ImageFileResourcesTest, TheCueSheetFollowsRegionsMarkersAndRecords) {
    // 588 samples make one frame, 75 frames make a second at 44100 samples per second. Positions
    // in units of k are therefore frames of the cue sheet's minute:second:frame times.
    constexpr SInt32 k = 588;
    WithResourceFile("album.Sd2f", [&] {
        CSd2RegionDataArray regions;
        // The gap from frame 300 to 450 gives track 2 its INDEX 00 at 300 / 75 = 4 seconds and its
        // INDEX 01 at 6. The third region touches the second, so its pause comes from the marker
        // instead.
        SDII_RegionRec first = Region(0, 300 * k, "One"), second = Region(450 * k, 800 * k, "Two"),
                       third = Region(800 * k, 1200 * k, "Three");
        regions.Add(&first);
        regions.Add(&second);
        regions.Add(&third);
        regions.WriteToCurrResFile(nullptr);
        CSd2MarkersArray markers;
        // Frame 800 is 10 seconds and 50 frames, the start of track 3's pause; "Track Start" at
        // 820 puts INDEX 01 at 00:10:70, and "index 2" at 900 gives 00:12:00. The marker "note"
        // matches neither form and leaves no line.
        SDII_MarkerInfo start = Marker(820 * k, "Track Start"), index = Marker(900 * k, "index 2"),
                        other = Marker(500 * k, "note");
        markers.PutMarker(&start);
        markers.PutMarker(&index);
        markers.PutMarker(&other);
        markers.WriteToCurrResFile();
        // The second byte prohibits copying, so track 1 with 1 gets no flags. Tracks 2 and 3 have
        // 0 there and get DCP; track 2 also gets PRE from its first byte.
        AddBytes('KAit', 1, std::string("\x00\x01", 2) + std::string(14, '\0'));
        AddBytes('KAit', 2, std::string("\x01\x00\x0cUSABC1234567\x00", 16));
        AddBytes('KAit', 3, std::string("\x00\x00", 2) + std::string(14, '\0'));
        AddBytes('KAid', 0, std::string("\x0d" "0123456789012", 14));
    });
    EXPECT_EQ(CAudioImageCueSheet(Spec("album.Sd2f")).GetText(),
              "CATALOG 0123456789012\n"
              "FILE \"album.Sd2f\" MOTOROLA\n"
              "  TRACK 01 AUDIO\n"
              "    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n"
              "    FLAGS DCP PRE\n"
              "    ISRC USABC1234567\n"
              "    INDEX 00 00:04:00\n"
              "    INDEX 01 00:06:00\n"
              "  TRACK 03 AUDIO\n"
              "    FLAGS DCP\n"
              "    INDEX 00 00:10:50\n"
              "    INDEX 01 00:10:70\n"
              "    INDEX 02 00:12:00\n");
    EXPECT_EQ(CAudioImageCueSheet::CueSpecFor(Spec("album.Sd2f")), Spec("album.cue"));

    // An image without regions gets no sheet.
    WithResourceFile("bare.Sd2f", [&] { AddBytes('STR ', 1000, std::string("\x01" "2", 2)); });
    CAudioImageCueSheet bare(Spec("bare.Sd2f"));
    EXPECT_EQ(bare.GetText(), "");
    // With no text to write, WriteBeside must not leave an empty cue file next to the image.
    bare.WriteBeside();
    EXPECT_FALSE(Spec("bare.cue").Exists());
}

} // namespace

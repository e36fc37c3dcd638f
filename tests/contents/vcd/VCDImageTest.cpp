// CD-i and Video CD images: the checks of an image file, where its volume
// descriptor lies (after a pregap, scrambled), the MPEG tracks found in its
// tree, how the image is cut into tracks, damaged trees, and the discs and
// the content factory that make these contents.
#include "tests/contents/vcd/VCDTestSupport.h"

#include "src/contents/ScrambleBlock.h"
#include "src/contents/vcd/CDataCDIImage.h"
#include "src/contents/vcd/CDataVCDImage.h"
#include "src/disc/kinds/CCDIDisc.h"
#include "src/disc/tracks/CCDITrack.h"
#include "src/disc/kinds/CCDROMDisc.h"
#include "src/disc/UDisc.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/files/CBigFile.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace contentstest;
using namespace vcdtest;

// Cuts a real Video CD image into tracks and compares the result with the imager's own cue sheet
// and bytes. The suite builds the image once, and the tests work on altered copies of it held in
// memory. A copy goes through Use, which writes it to a file and opens it as a content, and then
// usually through Split, which takes the MPEG tracks out and leaves the data track in the content.
// Refusals come back as an error code together with an alert that names the file. The last two
// tests reach the same contents through discs, tracks and the content factory.
constexpr size_t kRaw = 2352;

// Gives an empty string when the file can't be opened, which SetUp relies on to notice that the
// imager made nothing.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Overwrites each occurrence in place, so from and to must have the same length. AVSEQ02.DAT and
// AVSEQ05.DAT both have 11 bytes, so the sectors and directory records after them stay where they
// were.
std::string Replace(std::string bytes, const std::string& from, const std::string& to) {
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
        bytes.replace(at, to.size(), to);
    return bytes;
}

class VCDImageTest : public ContentsTest {
protected:
    // One image of three MPEG tracks made by the Video CD imager, shared by
    // the suite, with where each track's index 1 lies.
    static void SetUpTestSuite() {
        ContentsTest::SetUpTestSuite();
        // Leaving here keeps sImage and sIndex empty, so SetUp skips each test instead of failing
        // it.
        if (!HaveTool("ffmpeg") || !HaveTool("vcdimager")) return;
        char pattern[] = "/tmp/kavor-vcdimage-XXXXXX";
        if (!mkdtemp(pattern)) return;
        sShared = pattern;
        // The file a.mpg is given twice, so the image has three MPEG tracks made from two streams,
        // the first and third from the same one.
        RunCommand("cd " + sShared +
                   " && ffmpeg -v error -y -f lavfi -i testsrc=duration=0.4:size=352x240:rate=30000/1001"
                   " -f lavfi -i sine=duration=0.4 -target ntsc-vcd a.mpg"
                   " && ffmpeg -v error -y -f lavfi -i testsrc2=duration=0.3:size=352x240:rate=30000/1001"
                   " -f lavfi -i sine=duration=0.3 -target ntsc-vcd b.mpg"
                   " && vcdimager -t vcd2 -c video.cue -b video.bin a.mpg b.mpg a.mpg >/dev/null 2>&1");
        sImage = ReadAll(sShared + "/video.bin");
        std::ifstream cue(sShared + "/video.cue");
        std::string line;
        // Only INDEX 01 lines fill all three numbers; other lines, INDEX 00 among them, are passed
        // over. A second has 75 sectors, so 00:04:10 becomes (0 * 60 + 4) * 75 + 10 = 310.
        for (int m, s, f; std::getline(cue, line);)
            if (std::sscanf(line.c_str(), " INDEX 01 %d:%d:%d", &m, &s, &f) == 3) sIndex.push_back((m * 60 + s) * 75 + f);
    }
    static void TearDownTestSuite() {
        // The folder name is empty when the suite stopped before making one, and then nothing may
        // be removed.
        if (!sShared.empty()) RunCommand("rm -rf '" + sShared + "'");
        sShared.clear();
        sImage.clear();
        sIndex.clear();
    }
    void SetUp() override {
        ContentsTest::SetUp();
        // Four entries are the data track and the three MPEG tracks. The tests index sIndex up to
        // 3 without a further check, so a different count has to stop here.
        if (sImage.empty() || sIndex.size() != 4) GTEST_SKIP() << "ffmpeg or vcdimager is missing or failed";
    }

    // The content of an image file, or null after the user was told why not.
    std::unique_ptr<CDataVCDImage> Use(const std::string& name, const std::string& bytes) {
        WriteFile(name, bytes);
        auto content = std::make_unique<CDataVCDImage>();
        try {
            // The checks of the image itself happen in this call; the folder tree is looked at
            // only later, by GetAVTracks.
            content->UseFile(new CBigFile(Spec(name), true));
        } catch (const LException& e) {
            // A refusal is expected to carry code 1, whatever its reason. The reason is in the
            // alert, which Told looks up.
            EXPECT_EQ(e.GetErrorCode(), 1);
            return nullptr;
        }
        return content;
    }
    // The tracks an image is cut into, or the error thrown.
    int Split(CDataVCDImage& content, std::vector<std::unique_ptr<CDataVCDImage>>& tracks) {
        // The list holds untyped pointers and counts from 1. Each item moves into a unique_ptr, so
        // the caller's vector owns the tracks while the list itself goes away here. When
        // GetAVTracks throws, nothing has been added to tracks yet.
        try {
            std::unique_ptr<CVoidPtrArray> list(content.GetAVTracks());
            for (long i = 1; i <= list->GetNumItems(); ++i)
                tracks.emplace_back(static_cast<CDataVCDImage*>(list->NthItem(i)));
        } catch (const LException& e) {
            return int(e.GetErrorCode());
        }
        return 0;
    }
    bool Told(short item, const std::string& name) {
        // The item number indexes this table, so the order of the texts matters: 4 stands for a
        // missing volume descriptor, 8 for a damaged tree.
        const std::string texts[] = {"", "fewer than 300 sectors", "whole sectors", "", "no volume descriptor",
                                     "no MPEGAV or MPEG2 folder", "no MPEG track", "", "cannot be read: it is damaged"};
        return fAlerts.AnyTextContains(texts[item]) && fAlerts.AnyTextContains("“" + name + "”");
    }

    static std::string sShared, sImage;
    static std::vector<long> sIndex;
};

std::string VCDImageTest::sShared, VCDImageTest::sImage;
std::vector<long> VCDImageTest::sIndex;

TEST_F(VCDImageTest, AnImageIsCutIntoItsDataTrackAndOneTrackForEachMPEGFile) {
    // 150 sectors of zeros move the image 352800 bytes into the file, and the content has to
    // report that as its offset.
    std::string pregap = std::string(150 * kRaw, '\0') + sImage;
    std::string scrambled = sImage;
    // Scrambles the copy in place, in whole sectors. sImage stays plain, because it is what the
    // sectors are compared with in all three cases.
    ScrambleBlocks(scrambled.data(), long(scrambled.size() / kRaw));
    struct Case {
        const char* name;
        const std::string* bytes;
        SInt64 offset;
        bool scrambled;
    } cases[] = {
        {"plain.bin", &sImage, 0, false},
        {"pregap.bin", &pregap, 150 * 2352, false},
        {"scrambled.bin", &scrambled, 0, true},
    };
    for (const Case& c : cases) {
        auto content = Use(c.name, *c.bytes);
        ASSERT_TRUE(content) << c.name;
        EXPECT_EQ(content->GetOffset(), c.offset) << c.name;
        // The length leaves out the pregap, so one value fits all three cases. It is asked before
        // Split, since the content stands for the data track alone afterwards.
        EXPECT_EQ(content->GetLength(), SInt64(sImage.size())) << c.name;
        EXPECT_EQ(content->IsScrambled(), c.scrambled) << c.name;
        std::vector<std::unique_ptr<CDataVCDImage>> tracks;
        ASSERT_EQ(Split(*content, tracks), 0) << c.name;
        // The imager's cue has four tracks, but the first stays in content and is not in the list.
        ASSERT_EQ(tracks.size(), 3u) << c.name;
        EXPECT_FALSE(content->IsSVCD());
        EXPECT_EQ(Utf8(content->GetStoredName()), "VIDEOCD");
        // Each MPEG file's extent is its whole track here, margins
        // included, and the tracks are 150 sectors apart.
        std::vector<long> starts;
        // Taking the pregap off first makes the starts comparable with the cue, which counts from
        // the image's own first sector. A track at byte 352800 + 700 * 2352 of pregap.bin starts
        // at 700.
        for (auto& track : tracks)
            starts.push_back(long(track->GetOffset() - c.offset) / 2352);
        EXPECT_EQ(starts, (std::vector<long>{sIndex[1], sIndex[2], sIndex[3]})) << c.name;
        // The 150 sectors before each MPEG track belong to neither neighbour, so a track ends that
        // far before the next one starts. With starts at 1000 and 1500 the first MPEG track has
        // 350 sectors.
        EXPECT_EQ(content->GetNumSectors(), starts[0] - 150);
        EXPECT_EQ(tracks[0]->GetNumSectors(), starts[1] - starts[0] - 150);
        EXPECT_EQ(tracks[1]->GetNumSectors(), starts[2] - starts[1] - 150);
        EXPECT_EQ(Utf8(tracks[2]->GetStoredName()), "AVSEQ03.DAT;1");
        // The last track: its file and margins, and 2 sectors more since
        // the image goes on beyond them.
        const long imageSectors = long(sImage.size() / kRaw);
        EXPECT_LE(starts[2] + tracks[2]->GetNumSectors(), imageSectors);
        for (size_t t = 0; t < tracks.size(); ++t) {
            const long n = tracks[t]->GetNumSectors();
            // The expected bytes come from the plain image in each case, so for scrambled.bin this
            // also proves that reading undoes the scrambling, and for pregap.bin that the offset
            // is applied.
            EXPECT_TRUE(ReadSectors(*tracks[t], n) == sImage.substr(size_t(starts[t]) * kRaw, size_t(n) * kRaw))
                << c.name << " track " << t + 2;
        }
        const long data = content->GetNumSectors();
        EXPECT_TRUE(ReadSectors(*content, data) == sImage.substr(0, size_t(data) * kRaw)) << c.name;
    }
}

TEST_F(VCDImageTest, TheLastTrackGainsTwoSectorsWhenTheImageGoesOn) {
    auto content = Use("video.bin", sImage);
    ASSERT_TRUE(content);
    std::vector<std::unique_ptr<CDataVCDImage>> tracks;
    ASSERT_EQ(Split(*content, tracks), 0);
    // The same image cut short just after the last file's rear margin.
    const long start = long(tracks[2]->GetOffset() / 2352);
    // The whole image goes on after the last track, so its count includes the 2 additional
    // sectors; without them it is the file with its margins.
    const long withMargins = tracks[2]->GetNumSectors() - 2;
    // One sector remains after the rear margin, which is not enough for the gain of two. If the
    // track starts at 1000 and has 200 sectors with its margins, this image has 1201 sectors and
    // the track keeps 200.
    auto cut = Use("cut.bin", sImage.substr(0, size_t(start + withMargins + 1) * kRaw));
    ASSERT_TRUE(cut);
    std::vector<std::unique_ptr<CDataVCDImage>> cutTracks;
    ASSERT_EQ(Split(*cut, cutTracks), 0);
    EXPECT_EQ(cutTracks[2]->GetNumSectors(), withMargins);
    // Now the image ends inside the track, and the count follows the image's end: with the same
    // numbers, 1190 sectors leave a track of 190.
    auto shorter = Use("shorter.bin", sImage.substr(0, size_t(start + withMargins - 10) * kRaw));
    ASSERT_TRUE(shorter);
    std::vector<std::unique_ptr<CDataVCDImage>> shorterTracks;
    ASSERT_EQ(Split(*shorter, shorterTracks), 0);
    EXPECT_EQ(shorterTracks[2]->GetNumSectors(), withMargins - 10);
}

TEST_F(VCDImageTest, AnExtentOfTheStreamAloneGetsItsMarginsAround) {
    // The first file named by where its stream begins and by the stream's
    // own length.
    std::string image = sImage;
    // A name starts 33 bytes into its ISO 9660 directory record, so stepping back from the first
    // hit finds the record's start. Extent and length are stored in both byte orders; the
    // big-endian halves are at 6 and 14.
    const size_t record = image.find("AVSEQ01.DAT") - 33;
    // Moves the extent past a front margin of 30 sectors. The length then drops by 75 sectors, the
    // 30 in front and 45 behind, each counted as 2048 bytes of file data rather than 2352 raw
    // ones. Only the big-endian halves change, so the test depends on those being read.
    WriteBE32(image.data() + record + 6, ReadBE32(image.data() + record + 6) + 30);
    WriteBE32(image.data() + record + 14, ReadBE32(image.data() + record + 14) - 75 * 2048);
    auto plain = Use("plain.bin", sImage), streamOnly = Use("stream.bin", image);
    ASSERT_TRUE(plain && streamOnly);
    std::vector<std::unique_ptr<CDataVCDImage>> expected, tracks;
    ASSERT_EQ(Split(*plain, expected), 0);
    ASSERT_EQ(Split(*streamOnly, tracks), 0);
    ASSERT_EQ(tracks.size(), 3u);
    // Both ways of naming the file must lead to the same track, and so to the same end of the data
    // track before it.
    EXPECT_EQ(tracks[0]->GetOffset(), expected[0]->GetOffset());
    EXPECT_EQ(tracks[0]->GetNumSectors(), expected[0]->GetNumSectors());
    EXPECT_EQ(streamOnly->GetNumSectors(), plain->GetNumSectors());
}

TEST_F(VCDImageTest, TrackNumbersMustRunWithoutAGap) {
    // The folder now holds numbers 1, 5 and 3. The search ends at the missing 2, so the third file
    // is not reached although it is still there.
    auto content = Use("gap.bin", Replace(sImage, "AVSEQ02.DAT", "AVSEQ05.DAT"));
    ASSERT_TRUE(content);
    std::vector<std::unique_ptr<CDataVCDImage>> tracks;
    ASSERT_EQ(Split(*content, tracks), 0);
    EXPECT_EQ(tracks.size(), 1u);
}

TEST_F(VCDImageTest, ImagesThatAreNoVideoCDAreRefusedWithTheReason) {
    std::string noDescriptor = sImage;
    // User data starts 24 bytes into a raw sector, after sync, header and subheader. Byte 25 of
    // sector 16 is therefore the first letter of the descriptor's CD001.
    noDescriptor[16 * kRaw + 25] = 'X';
    std::string noVolume = sImage.substr(0, 300 * kRaw);
    // The first two images sit at the edges of the length checks: 299 sectors is one too few, and
    // 300 and a half is long enough but not whole.
    struct Case {
        const char* name;
        std::string bytes;
        short item;
    } cases[] = {
        {"short.bin", sImage.substr(0, 299 * kRaw), 1},
        {"half.bin", sImage.substr(0, 300 * kRaw + kRaw / 2), 2},
        {"nodescriptor.bin", noDescriptor, 4},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Use(c.name, c.bytes)) << c.name;
        EXPECT_TRUE(Told(c.item, c.name)) << c.name;
    }
    // Exactly 300 sectors pass the checks of the image itself.
    EXPECT_TRUE(Use("exact.bin", sImage.substr(0, 300 * kRaw)));
}

TEST_F(VCDImageTest, ATreeWithoutMPEGFilesOrDamagedIsRefusedWhenCut) {
    // The root directory record of the volume descriptor and the records of
    // the root and MPEGAV folders, as the imager lays them out.
    const size_t descriptor = 16 * kRaw + 24;
    // The volume descriptor holds a copy of the root folder's record at byte 156, and its
    // big-endian extent tells where the folder's records lie.
    const long root = long(ReadBE32(sImage.data() + descriptor + 156 + 6));
    const size_t rootRecords = size_t(root) * kRaw + 24;
    std::string hugeRoot = sImage;
    // 0x7FFFF800 is 1048575 sectors of 2048 bytes, a whole number but far beyond the image. The
    // length is stored both here and in the folder's first record, so both copies are changed.
    WriteBE32(hugeRoot.data() + descriptor + 156 + 14, 0x7FFFF800);
    WriteBE32(hugeRoot.data() + rootRecords + 14, 0x7FFFF800);
    // The first two records are the folder itself and its parent, and byte 0 of each is its
    // length. If both take 48 bytes, the third starts at 96. The UInt8 casts keep a length above
    // 127 from turning negative.
    const size_t third = rootRecords + UInt8(sImage[rootRecords]) + UInt8(sImage[rootRecords + UInt8(sImage[rootRecords])]);
    std::string shortRecord = sImage;
    // The fixed part of a record alone takes 33 bytes.
    shortRecord[third] = char(20);      // too short for a directory record
    std::string longName = sImage;
    // Byte 32 is the name's length. The record's own length stays as it was, so the name would run
    // past its end.
    longName[third + 32] = char(200);   // a name longer than its record
    std::string early = sImage;
    const size_t at = early.find("AVSEQ01.DAT");
    // Sector 10 lies even before the volume descriptor in sector 16. The file doesn't count as a
    // track then, and the refusal is the one for having no MPEG track, not the one for damage.
    WriteBE32(early.data() + at - 33 + 6, 10);         // the first file's extent at sector 10
    struct Case {
        const char* name;
        std::string bytes;
        short item;
    } cases[] = {
        {"nompegav.bin", Replace(sImage, "MPEGAV", "MPEGAX"), 5},
        {"nofiles.bin", Replace(sImage, "AVSEQ01.DAT", "OTHER01.DAT"), 6},
        {"hugeroot.bin", hugeRoot, 8},
        {"shortrecord.bin", shortRecord, 8},
        {"longname.bin", longName, 8},
        {"early.bin", early, 6},
    };
    for (const Case& c : cases) {
        auto content = Use(c.name, c.bytes);
        // Opening must still succeed, because the image's length and descriptor are intact; the
        // fault shows only when the tree is walked.
        ASSERT_TRUE(content) << c.name;
        std::vector<std::unique_ptr<CDataVCDImage>> tracks;
        EXPECT_EQ(Split(*content, tracks), 1) << c.name;
        EXPECT_TRUE(tracks.empty()) << c.name;
        EXPECT_TRUE(Told(c.item, c.name)) << c.name;
    }
}

TEST_F(VCDImageTest, TheCDROMDiscOpensAVideoCDImageAsItsTracks) {
    WriteFile("disc.bin", sImage);
    std::unique_ptr<CDisc> disc(UDisc::NewDisc(4));
    TFSSpec file = Spec("disc.bin");
    EXPECT_EQ(disc->ChooseData(&file, nullptr), noErr);
    // One data track and three MPEG tracks, all with content code 10.
    ASSERT_EQ(disc->GetNumTracks(), 4);
    for (short t = 1; t <= 4; ++t) {
        EXPECT_EQ(UTrackData::GetTrackDataType(disc->NthTrack(t)->GetTrackData()), 10) << t;
        EXPECT_EQ(disc->NthTrack(t)->GetSectorSize(), 2352);
    }
    // A damaged image leaves the disc without tracks.
    WriteFile("nofiles.bin", Replace(sImage, "AVSEQ01.DAT", "OTHER01.DAT"));
    TFSSpec broken = Spec("nofiles.bin");
    // Whether the call throws is left open here. What counts is that the four tracks of the
    // earlier image are gone as well.
    try {
        disc->ChooseData(&broken, nullptr);
    } catch (const LException&) {
    }
    EXPECT_EQ(disc->GetNumTracks(), 0);
}

TEST_F(VCDImageTest, TheCDIDiscAndTheFactoryMakeImageContents) {
    std::unique_ptr<CDisc> disc(UDisc::NewDisc(7));
    ASSERT_NE(dynamic_cast<CCDIDisc*>(disc.get()), nullptr);
    // The track is made but not added to the disc, so the test owns it.
    std::unique_ptr<CTrack> track(disc->CreateNewDataTrack());
    EXPECT_NE(dynamic_cast<CCDITrack*>(track.get()), nullptr);
    EXPECT_EQ(UTrackData::GetTrackDataType(track->GetTrackData()), 2);
    // Code 2 is the CD-i image, which must not be a Video CD image; code 10 is.
    struct Case {
        short code;
        bool vcd;
    } cases[] = {{2, false}, {10, true}};
    for (const Case& c : cases) {
        std::unique_ptr<CTrackData> content(UTrackData::CreateTrackData(c.code));
        EXPECT_EQ(UTrackData::GetTrackDataType(content.get()), c.code);
        EXPECT_EQ(dynamic_cast<CDataVCDImage*>(content.get()) != nullptr, c.vcd);
    }
    // A CD-i image: the whole file from its descriptor's sector 0 on, the
    // last partial sector counted.
    auto* image = static_cast<CDataCDIImage*>(track->GetTrackData());
    WriteFile("cdi.bin", sImage);
    TFSSpec file = Spec("cdi.bin");
    image->UseFSSpec(&file, nullptr);
    EXPECT_EQ(image->GetNumSectors(), long(sImage.size() / kRaw));
    TCFString name, detail;
    image->GetDescription(name, detail, nullptr);
    EXPECT_EQ(Utf8(name), "cdi.bin");
    // Searching backwards from position 0 can match only at the start, so the detail has to begin
    // with the sector count; what follows it is left open.
    EXPECT_EQ(Utf8(detail).rfind(std::to_string(sImage.size() / kRaw) + " sectors", 0), 0u) << Utf8(detail);
}

} // namespace

// The media readers over files made by the outside tools: a DVD title set
// authored by dvdauthor and cut into numbered members, and a Video CD track
// from vcdimager's disc image wrapped as a RIFF CDXA file; both read as one
// byte view and described, checked against ffprobe.
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/readers/CMediaReader.h"
#include "src/media/readers/CMediaReaderRIFFFile.h"
#include "src/media/readers/CMediaReaderVOBFile.h"
#include "src/media/readers/CVOBFile.h"
#include "tests/media/MediaFileTable.h"

#include "base/MacErrors.h"

#include <cstdint>
#include <fstream>
#include <memory>

namespace {

// A path that can't be opened gives an empty vector rather than an error, because iterating over a
// failed stream ends at once. Cases that depend on content therefore check sizes or
// sFiles->Errors() first.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const unsigned char* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// RIFF sizes are stored low byte first. The data size of ten sectors, 23520 or 0x5BE0, goes out as
// E0 5B 00 00.
void PutLE32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A RIFF CDXA file of raw sectors: header, format chunk, data chunk.
std::vector<unsigned char> RIFFOf(const unsigned char* sectors, size_t count, uint32_t formatSize = 16) {
    std::vector<unsigned char> out;
    const uint32_t data = uint32_t(count * 2352);
    for (char c : std::string("RIFF")) out.push_back(static_cast<unsigned char>(c));
    // The RIFF size counts what follows its own field: the whole file less 8 bytes. The headers
    // written here take 44 bytes, so ten sectors give 23520 of data, 23556 in this field and a
    // file of 23564.
    PutLE32(out, 36 + data);
    for (char c : std::string("CDXAfmt ")) out.push_back(static_cast<unsigned char>(c));
    // Only the declared size varies with formatSize. The 16 zero bytes after it are the same for
    // any value, so passing 18 makes a header whose format chunk claims more than was written for
    // it.
    PutLE32(out, formatSize);
    out.insert(out.end(), 16, 0);
    for (char c : std::string("data")) out.push_back(static_cast<unsigned char>(c));
    PutLE32(out, data);
    out.insert(out.end(), sectors, sectors + count * 2352);
    return out;
}

// Takes the code's high byte first, the order in which a literal such as 'ac3 ' reads, so a
// mismatch prints as text and not as a number.
std::string FourCC(OSType code) {
    return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// The cases share one folder, built before the first of them and removed after the last. Some add
// files of their own to it, under names that no other case uses. A failed maker is only recorded
// in the table, so each case starts by asserting that no errors were kept.
class MediaReadersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sFiles = new MediaFileTable;
        MediaFileTable& t = *sFiles;
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=720x576:rate=25:d=3 -f lavfi -i sine=sample_rate=48000:d=3 "
               "-target pal-dvd -aspect 4:3 title.mpg");
        // Make puts "timeout 120" in front of the command, and timeout would take a leading
        // VIDEO_FORMAT=PAL for the program's name. Going through env sets the variable and then
        // runs dvdauthor.
        t.Make("env VIDEO_FORMAT=PAL dvdauthor -o dvd -t title.mpg");
        // The one member dvdauthor made, cut into three at sector boundaries.
        t.Make("cp dvd/VIDEO_TS/VTS_01_1.VOB whole.VOB && mkdir set && "
               "dd if=whole.VOB of=set/VTS_01_1.VOB bs=2048 count=100 status=none && "
               "dd if=whole.VOB of=set/VTS_01_2.VOB bs=2048 skip=100 count=100 status=none && "
               "dd if=whole.VOB of=set/VTS_01_3.VOB bs=2048 skip=200 status=none");
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=352x240:rate=30000/1001:d=2 "
               "-f lavfi -i sine=sample_rate=44100:d=2 -target ntsc-vcd vcd.mpg");
        // Needs the vcd.mpg made just before, and leaves the videocd.bin that MakeTrackFile cuts
        // up, so these three steps can't change places.
        t.Make("vcdimager -t vcd2 -c videocd.cue -b videocd.bin vcd.mpg");
        MakeTrackFile(t);
    }

    static void TearDownTestSuite() {
        delete sFiles;
        sFiles = nullptr;
    }

    // The MPEG sectors of track 2 (from its first pack on) as a RIFF CDXA
    // file, as a Video CD's AVSEQ01.DAT reads on a system that shows raw
    // sectors.
    static void MakeTrackFile(MediaFileTable& t) {
        const std::vector<unsigned char> image = ReadAll(t.Path("videocd.bin"));
        const size_t sectors = image.size() / 2352;
        // Both are sector numbers, last being one past the end. From sector 450 on, first moves up
        // to a sector whose payload, 24 bytes in, opens with the MPEG pack start code 00 00 01 BA.
        // Then last moves back over trailing sectors whose payload doesn't show that code's 01 BA,
        // so padding at the end is left out.
        size_t first = 450, last = sectors;
        while (first < sectors && !(image[first * 2352 + 24] == 0 && image[first * 2352 + 25] == 0 &&
                                    image[first * 2352 + 26] == 1 && image[first * 2352 + 27] == 0xBA))
            ++first;
        while (last > first && !(image[(last - 1) * 2352 + 27] == 0xBA && image[(last - 1) * 2352 + 26] == 1)) --last;
        sTrackSectors = last - first;
        const auto riff = RIFFOf(image.data() + first * 2352, sTrackSectors);
        WriteAll(t.Path("AVSEQ01.DAT"), riff.data(), riff.size());
        // The same sectors' payloads, as ffmpeg reads them.
        std::vector<unsigned char> payloads;
        // Bytes 24 to 2347 of each 2352-byte sector are kept, which makes 2324 a sector. This file
        // is the yardstick for the reader: the same sectors without their headers and last 4
        // bytes.
        for (size_t s = first; s < last; ++s)
            payloads.insert(payloads.end(), image.begin() + long(s * 2352 + 24), image.begin() + long(s * 2352 + 2348));
        WriteAll(t.Path("payloads.mpg"), payloads.data(), payloads.size());
    }

    static TFSSpec Spec(const std::string& name) { return TFSSpec(sFiles->Path(name).c_str()); }

    static MediaFileTable* sFiles;
    // Set by MakeTrackFile and checked by the RIFF case, so that a cut that found almost no packs
    // fails there instead of comparing two nearly empty files.
    static size_t sTrackSectors;
};

MediaFileTable* MediaReadersTest::sFiles = nullptr;
size_t MediaReadersTest::sTrackSectors = 0;

TEST_F(MediaReadersTest, VOBSetReadsAsTheWholeTitle) {
    ASSERT_EQ(sFiles->Errors(), "");
    const auto whole = ReadAll(sFiles->Path("whole.VOB"));
    std::unique_ptr<CMediaReader> reader(CMediaReader::CreateMediaReader(Spec("set/VTS_01_1.VOB"), false));
    reader->Open();
    // Opening member 1 alone must give the length of all three. This is an ASSERT because the
    // buffer below is sized from the whole file.
    ASSERT_EQ(reader->GetLength().Value(), SInt64(whole.size()));
    std::vector<unsigned char> bytes(whole.size());
    reader->Read(bytes.data(), long(bytes.size()), Int64(0));
    EXPECT_TRUE(bytes == whole);
    // 100 bytes across the end of member 1.
    std::vector<unsigned char> straddle(100);
    // Member 1 holds 100 sectors, 204800 bytes. Starting at 204750, the read takes its last 50
    // bytes and the first 50 of member 2.
    reader->Read(straddle.data(), 100, Int64(100 * 2048 - 50));
    EXPECT_TRUE(std::equal(straddle.begin(), straddle.end(), whole.begin() + 100 * 2048 - 50));
    // Half of the bytes asked for exist, yet Read must throw: it delivers the full count or fails.
    // ReadSome is the call that returns short counts.
    EXPECT_THROW(reader->Read(straddle.data(), 100, Int64(SInt64(whole.size()) - 50)), LException);
}

TEST_F(MediaReadersTest, VOBSetMembersAndNames) {
    ASSERT_EQ(sFiles->Errors(), "");
    const auto whole = ReadAll(sFiles->Path("whole.VOB"));
    // Opened on member 2 when member 1 is missing: members 2 and 3, from the
    // first navigation pack of member 2.
    sFiles->Make("mkdir gap && cp set/VTS_01_2.VOB set/VTS_01_3.VOB gap/ && "
                 "mkdir hole && cp set/VTS_01_1.VOB set/VTS_01_2.VOB hole/ && cp set/VTS_01_3.VOB hole/VTS_01_4.VOB");
    CVOBFile gap(Spec("gap/VTS_01_2.VOB"), Int64(0x3FFF8000));
    gap.Open(1);
    size_t firstNavPack = 100 * 2048;
    // A navigation pack is told by three start codes in one 2048-byte sector: a pack header at 0
    // and private stream 2 packets at 38 and 1024. Words are read high byte first; the first byte
    // is widened to unsigned so that its shift by 24 can't run into a sign bit.
    auto isNavPack = [&](size_t at) {
        auto word = [&](size_t i) { return uint32_t(whole[at + i]) << 24 | whole[at + i + 1] << 16 | whole[at + i + 2] << 8 | whole[at + i + 3]; };
        return word(0) == 0x1BA && word(38) == 0x1BF && word(1024) == 0x1BF;
    };
    while (!isNavPack(firstNavPack)) firstNavPack += 2048;
    // Sectors of member 2 ahead of its first navigation pack don't count. If that pack were at
    // sector 105 of the whole title, the length would be the title's less 215040 bytes.
    EXPECT_EQ(gap.GetLength().Value(), SInt64(whole.size() - firstNavPack));
    std::vector<unsigned char> start(2048);
    gap.Read(start.data(), 2048, Int64(0));
    EXPECT_TRUE(std::equal(start.begin(), start.end(), whole.begin() + long(firstNavPack)));
    CVOBFile hole(Spec("hole/VTS_01_1.VOB"), Int64(0x3FFF8000));
    hole.Open(1);
    // Members 1, 2 and 4 are there, and the set ends at the missing number: two members of 100
    // sectors, 409600 bytes. The mark may stand exactly at that end, but not one byte beyond.
    EXPECT_EQ(hole.GetLength().Value(), 200 * 2048);
    hole.SetMark(Int64(200 * 2048));
    EXPECT_THROW(hole.SetMark(Int64(200 * 2048 + 1)), LException);

    int segment = 0;
    // Case doesn't matter in a segment name, and the number comes back through the pointer. The
    // two names after it have no title and segment numbers and are refused.
    EXPECT_TRUE(CVOBFile::IsValidSegmentName(TCFString("vts_01_1.vob"), &segment));
    EXPECT_EQ(segment, 1);
    EXPECT_FALSE(CVOBFile::IsValidSegmentName(TCFString("VIDEO_TS.VOB"), &segment));
    EXPECT_FALSE(CVOBFile::IsValidSegmentName(TCFString("AUDIO_TS.AOB"), &segment));
    // A name that already has a segment number gets it replaced; one without gets "_2" added
    // before the extension. Segment 10 is refused.
    EXPECT_EQ(CVOBFile::GetSegmentName(TCFString("VTS_01_1.VOB"), 3), TCFString("VTS_01_3.VOB"));
    EXPECT_EQ(CVOBFile::GetSegmentName(TCFString("movie.VOB"), 2), TCFString("movie_2.VOB"));
    EXPECT_THROW(CVOBFile::GetSegmentName(TCFString("movie.VOB"), 10), LException);
    EXPECT_TRUE(CVOBFile::InSameSet(Spec("set/VTS_01_1.VOB"), Spec("set/VTS_01_2.VOB")));
    // Belonging together takes the same title number and, as the next line shows, the same folder:
    // an equal name elsewhere isn't enough.
    EXPECT_FALSE(CVOBFile::InSameSet(Spec("set/VTS_01_1.VOB"), Spec("set/VTS_02_1.VOB")));
    EXPECT_FALSE(CVOBFile::InSameSet(Spec("set/VTS_01_1.VOB"), Spec("hole/VTS_01_1.VOB")));
}

// Read for sequential use, the title's VOBUs come in file order: the whole
// single-angle VOB, then a short count at its end.
TEST_F(MediaReadersTest, VOBReaderFollowsTheNavigationPacks) {
    ASSERT_EQ(sFiles->Errors(), "");
    const auto whole = ReadAll(sFiles->Path("whole.VOB"));
    std::unique_ptr<CMediaReader> reader(CMediaReader::CreateMediaReader(Spec("whole.VOB"), true));
    // The second argument decides the class for the same file: true gives the reader that follows
    // navigation packs, false a reader of another class.
    ASSERT_NE(dynamic_cast<CMediaReaderVOBFile*>(reader.get()), nullptr);
    std::unique_ptr<CMediaReader> plain(CMediaReader::CreateMediaReader(Spec("whole.VOB"), false));
    EXPECT_EQ(dynamic_cast<CMediaReaderVOBFile*>(plain.get()), nullptr);
    reader->Open();
    reader->SetMark(Int64(0));
    std::vector<unsigned char> bytes(whole.size() + 4096);
    long got = 0;
    // Less than the 5000 bytes asked for means the end was reached. The loop stops there, and the
    // call after it must give 0 rather than throw.
    for (long n; (n = reader->ReadSome(bytes.data() + got, 5000)) > 0;) {
        got += n;
        if (n < 5000) break;
    }
    ASSERT_EQ(got, long(whole.size()));
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), bytes.begin()));
    EXPECT_EQ(reader->ReadSome(bytes.data(), 10), 0);
}

// A title set is described from its navigation packs.
TEST_F(MediaReadersTest, VOBSetDescriptionAgreesWithFFprobe) {
    ASSERT_EQ(sFiles->Errors(), "");
    CFileInfo info(Spec("set/VTS_01_1.VOB"));
    auto probe = sFiles->Probe("whole.VOB");
    FileMediaInfo media;
    info.GetMediaInfo(media);
    EXPECT_TRUE(media.isVOB);
    EXPECT_EQ(FourCC(media.mediaFormat), "m2s ");
    EXPECT_EQ(media.video.width, 720);
    EXPECT_EQ(media.video.height, 576);
    EXPECT_EQ(FourCC(media.audio.format), "ac3 ");
    EXPECT_EQ(std::to_string(media.audio.sampleRate), probe["audio.sample_rate"]);
    // Durations are in units of 1/90000 second, so three seconds are 270000. The tolerance of 0.04
    // is one frame at 25 frames a second.
    EXPECT_NEAR(media.video.duration / 90000.0, std::stod(probe["video.duration"]), 0.04);
    EXPECT_EQ(media.sectorSize, 2048);
    EXPECT_TRUE(media.constantSectorSize);
}

TEST_F(MediaReadersTest, RIFFTrackReadsAsItsPayloads) {
    ASSERT_EQ(sFiles->Errors(), "");
    ASSERT_GT(sTrackSectors, 10u);
    const auto payloads = ReadAll(sFiles->Path("payloads.mpg"));
    ASSERT_TRUE(CMediaReaderRIFFFile::IsRIFFFile(Spec("AVSEQ01.DAT")));
    std::unique_ptr<CMediaReader> reader(CMediaReader::CreateMediaReader(Spec("AVSEQ01.DAT"), false));
    ASSERT_NE(dynamic_cast<CMediaReaderRIFFFile*>(reader.get()), nullptr);
    reader->Open();
    ASSERT_EQ(reader->GetLength().Value(), SInt64(payloads.size()));
    std::vector<unsigned char> bytes(payloads.size());
    reader->Read(bytes.data(), long(bytes.size()), Int64(0));
    EXPECT_TRUE(bytes == payloads);
    unsigned char byte = 0;
    // Byte 2324 of the view is the first of the second sector's payload. In the file it lies at 44
    // + 2352 + 24 = 2420, so a reader that failed to skip the sector headers would return
    // something else.
    reader->Read(&byte, 1, Int64(2324));
    EXPECT_EQ(byte, payloads[2324]);
    EXPECT_THROW(reader->Read(&byte, 1, Int64(SInt64(payloads.size()))), LException);

    CFileInfo info(Spec("AVSEQ01.DAT"));
    auto probe = sFiles->Probe("AVSEQ01.DAT");
    FileMediaInfo media;
    info.GetMediaInfo(media);
    EXPECT_EQ(FourCC(media.mediaFormat), "m1s ");
    EXPECT_EQ(std::to_string(media.video.width), probe["video.width"]);
    EXPECT_EQ(std::to_string(media.video.height), probe["video.height"]);
    EXPECT_EQ(std::to_string(media.audio.sampleRate), probe["audio.sample_rate"]);
    EXPECT_EQ(media.sectorSize, 2324);
    // The tolerance is one NTSC frame, about 0.033 seconds.
    EXPECT_NEAR(info.GetDuration() / 90000.0, std::stod(probe["format.duration"]), 1001 / 30000.0);
}

// Headers that are not RIFF CDXA leave the file to the regular reader.
TEST_F(MediaReadersTest, OtherRIFFFilesAreRegularFiles) {
    ASSERT_EQ(sFiles->Errors(), "");
    std::vector<unsigned char> sectors(10 * 2352, 0x55);
    auto wide = RIFFOf(sectors.data(), 10, 18);
    WriteAll(sFiles->Path("wide.dat"), wide.data(), wide.size());
    auto good = RIFFOf(sectors.data(), 10);
    auto lying = good;
    // Stores the full file size, 23564 (0C 5C 00), where the header should hold 8 less. The fourth
    // byte of the field is already zero for a file this small.
    lying[4] = uint8_t(good.size()), lying[5] = uint8_t(good.size() >> 8), lying[6] = uint8_t(good.size() >> 16);
    WriteAll(sFiles->Path("lying.dat"), lying.data(), lying.size());
    WriteAll(sFiles->Path("good.dat"), good.data(), good.size());
    EXPECT_FALSE(CMediaReaderRIFFFile::IsRIFFFile(Spec("wide.dat")));
    EXPECT_FALSE(CMediaReaderRIFFFile::IsRIFFFile(Spec("lying.dat")));
    std::unique_ptr<CMediaReader> reader(CMediaReader::CreateMediaReader(Spec("good.dat"), false));
    reader->Open();
    // Ten payloads of 2324 bytes: the 44-byte header and the sectors' own framing don't count,
    // though the sectors hold nothing but filler.
    EXPECT_EQ(reader->GetLength().Value(), 23240);
}

} // namespace

// The MPEG track of a Video CD: the subheader each payload gets from its
// first start codes, the margins around the stream, the picture format,
// whole payloads only, raw files passed through, files that are no MPEG
// stream, and the sectors of real streams against those the Video CD imager
// writes for them.
#include "tests/contents/vcd/VCDTestSupport.h"

#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/contents/vcd/CDataMPEG.h"
#include "src/contents/vcd/MPEGSubheader.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/foundation/files/CResFile.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace contentstest;
using namespace vcdtest;

// A raw sector is 12 bytes of sync, 4 of header, 8 of subheader, the 2324 bytes of payload and 4
// at the end, 2352 in all. The payload therefore starts at byte 24.
constexpr size_t kPayload = 2324, kRaw = 2352;

// A payload starting with an MPEG-1 pack header, then what follows it.
std::string Pack(const std::string& after, bool mpeg2 = false) {
    // The byte after the start code tells the MPEG versions apart, 0x21 for MPEG-1 and 0x44 for
    // MPEG-2. What follows is put at byte 12, where an MPEG-1 pack header ends, and is cut if it
    // would run past the payload.
    std::string p(kPayload, '\0');
    const char pack[] = {0, 0, 1, char(0xBA)};
    std::memcpy(p.data(), pack, 4);
    p[4] = mpeg2 ? char(0x44) : char(0x21);
    std::memcpy(p.data() + 12, after.data(), std::min(after.size(), kPayload - 12));
    return p;
}

std::string Word(UInt32 value) {
    std::string w(4, '\0');
    // Start codes are big-endian, so 0x000001E0 becomes the bytes 00 00 01 E0.
    WriteBE32(w.data(), value);
    return w;
}

// A system header whose byte 21 of the payload holds the audio bound.
std::string SystemHeader(int audioBound) {
    std::string h = Word(0x000001BB) + std::string(9, '\0');
    // The header is placed at byte 12 of the payload, so payload byte 21 is its byte 9. The bound
    // fills the upper six bits: a bound of 2 is stored as 0x08.
    h[21 - 12] = char(audioBound << 2);
    return h;
}

// A first pack with a sequence header of that picture size, then packs.
std::string Stream(size_t bytes, UInt32 pictureSize) {
    // The video packet's code is at byte 12, the sequence header's at 12 + 4 + 26 = 42 and the
    // picture size at 46. Width and height take 12 bits each: 0x160 by 0x120 is 352 by 288. The
    // sizes passed in leave the low byte free for 0x24.
    std::string first = Pack(Word(0x000001E0) + std::string(26, '\0') + Word(0x000001B3) + Word(pictureSize | 0x24));
    std::string out = first;
    while (out.size() < bytes)
        out += Pack(Word(0x000001E0));
    // Cuts the last pack when `bytes` is not a multiple of the payload, which gives the tests a
    // stream with an incomplete end.
    out.resize(bytes);
    return out;
}

std::string RawSector(const std::string& payload, bool sync = true) {
    std::string s(kRaw, '\0');
    if (sync) {
        std::memset(s.data() + 1, 0xFF, 10);
        s[15] = 2;
    }
    std::memcpy(s.data() + 24, payload.data(), kPayload);
    // The subheader is stored twice, at bytes 16 and 20, and its first byte is the file number.
    // The 7 differs from the numbers the tests expect, so a sector whose number was not rewritten
    // stands out.
    s[16] = s[20] = 7;
    s[18] = s[22] = 0x62;
    return s;
}

class MPEGContentTest : public ContentsTest {
protected:
    // Turns a refusal into false, but only error code 1 counts as one. Another code still returns
    // false and also fails the test.
    bool Adopt(CDataMPEG& content, const std::string& name) {
        TFSSpec file = Spec(name);
        try {
            content.UseFSSpec(&file, nullptr);
            return true;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), 1) << name;
            return false;
        }
    }
    // The sectors to read for a whole track, margins included. A raw file may have margins of 0,
    // so they are asked for and not assumed.
    static long TrackSectors(CDataMPEG& content) {
        return content.GetFrontMargin() + content.GetFileSectors() + content.GetRearMargin();
    }
};

TEST_F(MPEGContentTest, ThePayloadsFirstStartCodesChooseTheSubheader) {
    struct Case {
        const char* what;
        std::string payload;
        UInt32 subheader;
    } cases[] = {
        {"no pack", std::string(kPayload, '\0'), 0x00002000},
        {"MPEG-2 pack, whatever it carries", Pack(Word(0x000001C0), true), 0x01016280},
        {"system header, audio bound 0", Pack(SystemHeader(0)), 0x0001620F},
        {"system header, audio bound 1", Pack(SystemHeader(1)), 0x0001647F},
        {"system header, audio bound 2", Pack(SystemHeader(2)), 0x0001620F},
        {"first video stream", Pack(Word(0x000001E0)), 0x0001620F},
        {"first audio stream", Pack(Word(0x000001C0)), 0x0001647F},
        {"padding", Pack(Word(0x000001BE)), 0x00006000},
        {"private stream", Pack(Word(0x000001BF)), 0x00002000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSectorSubheader(RawSector(c.payload).data()), c.subheader) << c.what;
}

TEST_F(MPEGContentTest, APayloadFileGetsMarginsItsPictureFormatAndWholePayloadsOnly) {
    struct Case {
        const char* name;
        size_t bytes;
        UInt32 picture;
        bool pal;
        long payloads;
    } cases[] = {
        {"pal.mpg", 10000, 0x16012000, true, 4},
        {"ntsc.mpg", 5 * kPayload, 0x1600F000, false, 5},
    };
    for (const Case& c : cases) {
        const std::string stream = Stream(c.bytes, c.picture);
        WriteFile(c.name, stream);
        CDataMPEG content;
        ASSERT_TRUE(Adopt(content, c.name));
        // The file number in the subheaders is the track number less one, so track 4 gives the 03
        // expected below.
        content.SetTrackNumber(4);
        EXPECT_EQ(content.IsPAL(), c.pal) << c.name;
        EXPECT_EQ(content.GetFileSectors(), c.payloads) << c.name;
        EXPECT_EQ(content.GetFrontMargin(), 30);
        EXPECT_EQ(content.GetRearMargin(), 45);
        EXPECT_EQ(content.GetNumSectors(), c.payloads + 75) << "the image recorder spends no gap";
        const std::string track = ReadSectors(content, TrackSectors(content));
        // The first and last sectors of both margins. With 4 payloads these are 0 and 29 in front,
        // 34 and 78 behind.
        for (long s : {0L, 29L, 30L + c.payloads, 74L + c.payloads})
            EXPECT_EQ(Hex(track.substr(size_t(s) * kRaw + 16, 8)), "0300600003006000") << c.name << " margin " << s;
        for (long p = 0; p < c.payloads; ++p) {
            const std::string sector = track.substr(size_t(30 + p) * kRaw, kRaw);
            // The sync pattern, then three zero bytes where the sector's address goes, then mode
            // 2.
            EXPECT_EQ(Hex(sector.substr(0, 16)), "00ffffffffffffffffffff0000000002");
            EXPECT_EQ(sector.substr(24, kPayload), stream.substr(size_t(p) * kPayload, kPayload)) << p;
            EXPECT_EQ(Hex(sector.substr(16, 8)), "0301620f0301620f") << p;
            EXPECT_EQ(Hex(sector.substr(2348)), "00000000");
        }
        TCFString name, time, format;
        content.GetDescription(name, time, &format);
        EXPECT_EQ(Utf8(name), c.name);
        EXPECT_EQ(Utf8(format), c.pal ? "PAL" : "NTSC");
    }
}

TEST_F(MPEGContentTest, ARawFilePassesUnchangedButForItsFileNumbers) {
    struct Case {
        long lead;
        long margins;
    } cases[] = {{0, 30}, {14, 30}, {15, 0}, {20, 0}};
    // Margins depend on how many sectors come before the one with the sequence header. Up to 14
    // the file still gets them, and from 15 on it is taken to bring its own and both margins are
    // 0.
    for (const Case& c : cases) {
        std::string file;
        for (long s = 0; s < c.lead; ++s)
            file += RawSector(std::string(kPayload, char(s)));
        file += RawSector(Stream(kPayload, 0x16012000));
        for (int s = 0; s < 40; ++s)
            file += RawSector(Pack(Word(0x000001C0)));
        const std::string name = "raw" + std::to_string(c.lead) + ".dat";
        WriteFile(name, file);
        CDataMPEG content;
        ASSERT_TRUE(Adopt(content, name));
        content.SetTrackNumber(3);
        EXPECT_TRUE(content.IsRaw());
        EXPECT_TRUE(content.IsPAL());
        EXPECT_EQ(content.GetFrontMargin(), c.margins) << c.lead;
        EXPECT_EQ(content.GetRearMargin(), c.margins ? 45 : 0) << c.lead;
        const std::string track = ReadSectors(content, TrackSectors(content));
        std::string expected = file;
        // Track 3 gives file number 2, which replaces the 7 in both copies of the subheader.
        // Everything else must come through byte for byte.
        for (size_t s = 0; s < file.size() / kRaw; ++s)
            expected[s * kRaw + 16] = expected[s * kRaw + 20] = 2;
        // Asserted before the substr below, which needs the track to reach past its front margin.
        // With no lead sectors this is 30 + 41 + 45 = 116 sectors.
        ASSERT_EQ(track.size(), file.size() + size_t(c.margins + (c.margins ? 45 : 0)) * kRaw);
        EXPECT_TRUE(track.substr(size_t(c.margins) * kRaw, file.size()) == expected) << c.lead;
    }
}

TEST_F(MPEGContentTest, FilesThatAreNoVideoCDStreamAreRefused) {
    std::string headerless;
    // Valid packs throughout, but no sequence header to give a picture format.
    for (int s = 0; s < 50; ++s)
        headerless += Pack(Word(0x000001E0));
    std::string lateHeader;
    // Here the sequence header does exist, but behind 45 payloads, which is further than the
    // search for it goes.
    for (int s = 0; s < 45; ++s)
        lateHeader += Pack(Word(0x000001E0));
    lateHeader += Stream(kPayload, 0x16012000);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.mpg", std::string(5000, 'x')},
        {"headerless.mpg", headerless},
        {"late.mpg", lateHeader},
        {"partial.dat", RawSector(Stream(kPayload, 0x16012000)) + "x"},
        {"empty.mpg", ""},
    };
    for (const Case& c : cases) {
        WriteFile(c.name, c.bytes);
        // The list of shown alerts keeps growing over the loop, so each case is measured against
        // the count before it. One refusal must show exactly one alert.
        const size_t before = fAlerts.Shown().size();
        CDataMPEG content;
        EXPECT_FALSE(Adopt(content, c.name));
        EXPECT_EQ(content.GetNumSectors(), 0) << c.name;
        EXPECT_EQ(fAlerts.Shown().size(), before + 1) << c.name;
        EXPECT_TRUE(fAlerts.AnyTextContains(std::string("“") + c.name + "” is not an MPEG stream")) << c.name;
    }
}

TEST_F(MPEGContentTest, TheDocumentRecordNamesTheFileAndTheFactoryMakesTheContent) {
    WriteFile("movie.mpg", Stream(3 * kPayload, 0x16012000));
    std::unique_ptr<CTrackData> made(UTrackData::CreateTrackData(13));
    // The cast only borrows the content, which `made` owns until the end of the test.
    auto* saved = dynamic_cast<CDataMPEG*>(made.get());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(UTrackData::GetTrackDataType(saved), 13);
    ASSERT_TRUE(Adopt(*saved, "movie.mpg"));
    {
        CKavorSaver saver(Spec("Disc.kavor"));
        saved->Save(saver, 2);
        saver.ExchangeFiles();
    }
    EXPECT_FALSE(saved->WasChanged());
    CResFile document;
    document.SetResolveAlias(false);
    document.Specify(Spec("Disc.kavor"));
    document.Open(1);
    // Get1Resource searches the current resource file only, so the document must be open at this
    // point. The handle belongs to that file and is not used after DoClose.
    Handle record = Get1Resource('TRCK', 2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetHandleSize(record), CDataMPEG::kRecordSize);
    EXPECT_NE(ReadBE16(*record), 0);
    // Bytes 2 to 43 of the record must be zero, while the 16-bit value in front of them must not.
    EXPECT_EQ(std::string(*record + 2, 42), std::string(42, '\0'));
    CKavorSaver reader(&document, false);
    CDataMPEG opened;
    EXPECT_TRUE(opened.Open(reader, 2));
    EXPECT_TRUE(opened.RequiresFSSpec(Spec("movie.mpg")));
    // Opening sets the content's fields but must not count as a change, just as saving clears the
    // changed state above.
    EXPECT_FALSE(opened.WasChanged());
    EXPECT_EQ(opened.GetFileSectors(), 3);
    document.DoClose(1);
}

// The sectors of streams ffmpeg makes for a Video CD against the image the
// Video CD imager makes of the same streams.
class MPEGStreamTest : public MPEGContentTest {
protected:
    void SetUp() override {
        MPEGContentTest::SetUp();
        // A skip in SetUp keeps the test body from running, so the bodies can rely on all three
        // tools.
        if (!HaveTool("ffmpeg") || !HaveTool("vcdimager") || !HaveTool("python3"))
            GTEST_SKIP() << "ffmpeg, vcdimager or python3 is missing";
    }
    void MakeStream(const std::string& target, const std::string& name) {
        // The prefix chooses the PAL size and rate, and "svcd" anywhere in the name the larger
        // picture: pal-svcd gives 480x576 at 25 frames a second, ntsc-vcd gives 352x240 at
        // 30000/1001.
        const bool pal = target.rfind("pal", 0) == 0;
        const std::string size = target.find("svcd") != std::string::npos ? (pal ? "480x576" : "480x480")
                                                                          : (pal ? "352x288" : "352x240");
        const std::string rate = pal ? "25" : "30000/1001";
        int status = 0;
        std::string out = RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=duration=0.4:size=" + size + ":rate=" + rate +
                                         " -f lavfi -i sine=duration=0.4 -target " + target + " '" + Path(name) + "' 2>&1",
                                     &status);
        // A failed ASSERT leaves this helper only, and the calling test goes on. The tool's error
        // output is part of the message.
        ASSERT_EQ(status, 0) << out;
    }
    // Where track 2 starts in the imager's image of the stream.
    long ImageTrack(const std::string& stream, const std::string& kind) {
        int status = 0;
        std::string out = RunCommand("cd '" + fFolder + "' && vcdimager -t " + kind + " -c image.cue -b image.bin '" +
                                         stream + "' 2>&1",
                                     &status);
        EXPECT_EQ(status, 0) << out;
        // The cue sheet gives positions as minutes, seconds and frames, with 75 frames to a
        // second: 00:04:00 is sector 300. INDEX lines before TRACK 02 are passed over, and -1 is
        // returned if none follows it.
        std::ifstream cue(Path("image.cue"));
        std::string line;
        long start = -1;
        bool second = false;
        while (std::getline(cue, line)) {
            if (line.find("TRACK 02") != std::string::npos) second = true;
            int m = 0, s = 0, f = 0;
            if (second && std::sscanf(line.c_str(), " INDEX 01 %d:%d:%d", &m, &s, &f) == 3)
                start = (m * 60 + s) * 75 + f;
        }
        return start;
    }
};

TEST_F(MPEGStreamTest, EachSectorGetsTheSubheaderTheImagerGivesIt) {
    for (const char* target : {"ntsc-vcd", "pal-vcd"}) {
        const std::string name = std::string(target) + ".mpg";
        MakeStream(target, name);
        CDataMPEG content;
        ASSERT_TRUE(Adopt(content, name));
        // The stream is track 2 in the imager's image, so it must be track 2 here too, or the file
        // numbers of the two would differ.
        content.SetTrackNumber(2);
        EXPECT_EQ(content.IsPAL(), std::string(target) == "pal-vcd");
        const long sectors = TrackSectors(content);
        WriteFile("ours.raw", ReadSectors(content, sectors));
        const long start = ImageTrack(name, "vcd2");
        // Stops the test when the cue sheet named no start for track 2, since the script would
        // then compare the wrong sectors.
        ASSERT_GT(start, 0);
        int status = 0;
        std::string out = RunCommand("python3 '" + kavortest::SourceDir() + "/tests/contents/vcd/subheaders.py' '" +
                                         Path("ours.raw") + "' '" + Path("image.bin") + "' " + std::to_string(start) +
                                         " " + std::to_string(sectors) + " 2>&1",
                                     &status);
        EXPECT_EQ(status, 0) << target << "\n" << out;
        // The script's output is checked as well as its status, so that a run over fewer sectors
        // than the whole track does not pass.
        EXPECT_EQ(out, "same " + std::to_string(sectors) + "\n");
    }
}

TEST_F(MPEGStreamTest, EveryPackOfAnMPEG2StreamIsVideo) {
    MakeStream("pal-svcd", "svcd.mpg");
    CDataMPEG content;
    ASSERT_TRUE(Adopt(content, "svcd.mpg"));
    content.SetTrackNumber(2);
    const std::string track = ReadSectors(content, TrackSectors(content));
    long packs = 0;
    // Starts behind the front margin of 30 sectors and ends before the rear one, since margin
    // sectors carry no stream.
    for (long s = 30; s < 30 + content.GetFileSectors(); ++s) {
        // Payloads that don't begin with a pack start code say nothing about the rule and are
        // passed over.
        if (ReadBE32(track.data() + s * kRaw + 24) != 0x000001BA) continue;
        ++packs;
        EXPECT_EQ(Hex(Subheader(track, s)), "01016280") << s;
    }
    // Without this the test would pass even if the loop had found no pack to check.
    EXPECT_GT(packs, 10);
}

} // namespace

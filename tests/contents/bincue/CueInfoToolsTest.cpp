// Sheets over images made by outside tools (an ISO 9660 volume from
// genisoimage, tones from sox), read by us and by the public cue readers
// cuebreakpoints and cd-info: starts, kinds and lengths must agree.
#include "tests/contents/bincue/CueSheetFixture.h"

#include <regex>
#include <sstream>

namespace {

// Builds disc images from a generated volume and generated sound, writes cue sheets over them and
// checks that our parser and two command-line readers see the same tracks. SetUp makes the raw
// material, each test joins it into an image and a sheet whose positions come from the sizes of
// the pieces, and ExpectAgreement parses the pair and compares it track by track with the parsed
// text output of the tools. The description stays filled afterwards, so the tests go on to query
// values that the tools do not report.
std::string BCD(long n) { return std::string(1, char(((n / 10) << 4) | (n % 10))); }

// The volume's 2048-byte sectors framed as raw Mode 1 sectors (sync, address
// and mode; the error codes stay zero, which the readers do not check).
std::string RawMode1(const std::string& volume) {
    std::string raw;
    // Works in steps of 2048, so the volume must be a whole number of sectors; a shorter last
    // piece would make a short frame.
    for (size_t at = 0, sector = 0; at < volume.size(); at += 2048, ++sector) {
        // Addresses run 150 ahead of the sector count, so sector 0 carries 00:02:00.
        long address = long(sector) + 150;
        // Lengths are given explicitly because a literal holding only a zero byte would otherwise
        // become an empty string. The parts add up to 12 + 4 + 2048 + 288 = 2352 bytes.
        raw += std::string("\0", 1) + std::string(10, '\xff') + std::string("\0", 1);
        raw += BCD(address / 4500) + BCD(address / 75 % 60) + BCD(address % 75) + std::string("\1", 1);
        raw += volume.substr(at, 2048);
        raw += std::string(288, '\0');
    }
    return raw;
}

struct ToolTrack {
    long start;
    bool audio;
    long length;
};

} // namespace

class CueToolsTest : public CueSheetTest {
protected:
    void SetUp() override {
        CueSheetTest::SetUp();
        Run("mkdir -p '" + Path("tree") + "' && echo hello > '" + Path("tree/a.txt") + "'");
        Run("genisoimage -quiet -V TOOLS -o '" + Path("vol.iso") + "' '" + Path("tree") + "'");
        // 44100 frames of 4 bytes are 75 sectors a second, so the tone fills 225 sectors exactly.
        Run("sox -n -r 44100 -c 2 -b 16 -e signed -t raw '" + Path("tone.raw") + "' synth 3 sine 440");
        // 2.5 seconds are 187.5 sectors. Divisions by 2352 drop the half, so sheet positions after
        // the noise count 187; only positions are compared, not the sound.
        Run("sox -n -r 44100 -c 2 -b 16 -e signed -t raw '" + Path("noise.raw") + "' synth 2.5 pinknoise");
    }

    // cd-info's track list: start (LSN) and kind per track, then the lead-out.
    std::vector<ToolTrack> CdInfoTracks(const std::string& cue) const {
        std::string out = Run("cd-info --no-device-info --no-cddb --cue-file='" + Path(cue) + "'");
        std::regex line(R"(^\s*(\d+): \d\d:\d\d:\d\d\s+(\d+) (data|audio|leadout))");
        std::vector<ToolTrack> tracks;
        std::istringstream in(out);
        for (std::string text; std::getline(in, text);) {
            std::smatch m;
            if (!std::regex_search(text, m, line)) continue;
            long start = std::stol(m[2]);
            // A track's length is known only when the next line gives its start, so the lead-out
            // line closes the last track and is not stored itself.
            if (!tracks.empty()) tracks.back().length = start - tracks.back().start;
            if (m[3] != "leadout") tracks.push_back({start, m[3] == "audio", 0});
        }
        return tracks;
    }

    // cuebreakpoints' starts of tracks 2 on, in sectors.
    std::vector<long> Breakpoints(const std::string& cue) const {
        std::string out = Run("cuebreakpoints '" + Path(cue) + "'");
        std::regex point(R"((\d+):(\d\d)\.(\d\d))");
        std::vector<long> starts;
        // Times are printed as minutes:seconds.frames, so 0:05.25 becomes 5 * 75 + 25 = 400
        // sectors.
        for (std::sregex_iterator i(out.begin(), out.end(), point), end; i != end; ++i)
            starts.push_back(std::stol((*i)[1]) * 4500 + std::stol((*i)[2]) * 75 + std::stol((*i)[3]));
        return starts;
    }

    void ExpectAgreement(const std::string& cue, const std::string& image) {
        ASSERT_EQ(fCue.InitWithCueAndBinFile(Spec(cue), Spec(image)), noErr);
        std::vector<ToolTrack> info = CdInfoTracks(cue);
        std::vector<long> breaks = Breakpoints(cue);
        // The counts are asserted before the loop, which indexes both lists by track number. A
        // failed assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(info.size(), fCue.GetNumTracks());
        ASSERT_EQ(breaks.size() + 1, fCue.GetNumTracks());
        for (short n = 1; n <= fCue.GetNumTracks(); ++n) {
            SCOPED_TRACE(n);
            BinTrackInfo track = Track(n);
            EXPECT_EQ(track.index1, info[n - 1].start);
            EXPECT_EQ(track.mode == kBinModeAudio, info[n - 1].audio);
            EXPECT_EQ(track.numSectors, info[n - 1].length);
            // The first track has no breakpoint, so track n is found at n - 2.
            if (n > 1) {
                EXPECT_EQ(track.index1, breaks[n - 2]);
            }
        }
    }
};

TEST_F(CueToolsTest, DataAndAudioTracksAgreeWithTheCueReaders) {
    std::string volume = ReadFile("vol.iso");
    std::string tone = ReadFile("tone.raw");
    std::string noise = ReadFile("noise.raw");
    ASSERT_GT(volume.size(), 0u);
    WriteFile("mixed.bin", RawMode1(volume) + tone + noise + tone);
    // Each piece is counted in its own sector size: 2048 for the volume before framing, 2352 for
    // sound. Framing changes the bytes per sector but not the number of sectors.
    long data = long(volume.size() / 2048);
    long toneSectors = long(tone.size() / 2352);
    long noiseSectors = long(noise.size() / 2352);
    WriteFile("mixed.cue", "FILE \"mixed.bin\" BINARY\n"
                           "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                           "  TRACK 02 AUDIO\n    INDEX 01 " + MSF(data) + "\n"
                           "  TRACK 03 AUDIO\n    INDEX 00 " + MSF(data + toneSectors) + "\n"
                           "    INDEX 01 " + MSF(data + toneSectors + 75) + "\n"
                           "  TRACK 04 AUDIO\n    INDEX 01 " + MSF(data + toneSectors + noiseSectors) + "\n");
    ExpectAgreement("mixed.cue", "mixed.bin");
    EXPECT_EQ(fCue.GetEndPosition(), data + 2 * toneSectors + noiseSectors);
    // Gaps are checked on our side alone: data before audio gets a postgap of 150, whereas the 75
    // sectors between INDEX 00 and INDEX 01 of track 3 stay 75 after audio and lie in the image.
    EXPECT_EQ(Track(1).postgap, 150);
    EXPECT_EQ(Track(3).pregap, 75);
    EXPECT_TRUE(fCue.HasPregapData(3));
}

TEST_F(CueToolsTest, AudioOnlyTracksAgreeWithTheCueReaders) {
    std::string tone = ReadFile("tone.raw");
    std::string noise = ReadFile("noise.raw");
    WriteFile("songs.bin", noise + tone + noise);
    long toneSectors = long(tone.size() / 2352);
    long noiseSectors = long(noise.size() / 2352);
    WriteFile("songs.cue", "REM from sox\nFILE songs.bin BINARY\n"
                           "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                           "TRACK 02 AUDIO\nINDEX 01 " + MSF(noiseSectors) + "\n"
                           "TRACK 03 AUDIO\nINDEX 01 " + MSF(noiseSectors + toneSectors) + "\n");
    ExpectAgreement("songs.cue", "songs.bin");
    // With audio alone in the image, the byte offset is simply the start sector times 2352.
    EXPECT_EQ(Track(2).offset, noiseSectors * 2352);
}

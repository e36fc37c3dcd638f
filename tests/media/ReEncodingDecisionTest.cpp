// Whether a described file must be encoded again for a disc's presets, or
// can be taken over unchanged: files made by ffmpeg and sox, described by
// CFileInfo and judged against the presets, some of them adapted to the file
// through its settings source.
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/CFileInfoSettingsSource.h"
#include "src/media/streams/TMediaSettingsDVD.h"
#include "src/media/streams/TMediaSettingsVCD.h"
#include "tests/media/MediaFileTable.h"

#include <fstream>
#include <functional>
#include <memory>

namespace {

// The files are made once and shared by the tests, which only read them. Each test first asserts
// that the table reports no errors, so a tool that failed is not mistaken for a wrong decision.
class ReEncodingDecisionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sFiles = new MediaFileTable;
        MediaFileTable& t = *sFiles;
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
        const std::string ntsc = "-f lavfi -i testsrc=size=352x240:rate=30000/1001:d=2 ";
        const std::string tone44 = "-f lavfi -i sine=frequency=440:sample_rate=44100:d=2 ";
        // The target option sets size, rates, codecs and multiplexing together, so this file fits
        // the NTSC Video CD preset in both parts.
        t.Make(ffmpeg + ntsc + tone44 + "-target ntsc-vcd vcd.mpg");
        // Above a single-speed Video CD's video rate, within a double-speed one's.
        t.Make(ffmpeg + ntsc + tone44 + "-c:v mpeg1video -b:v 1200k -minrate 1200k -maxrate 1200k -bufsize 327680 "
               "-c:a mp2 -b:a 224k -ar 44100 -ac 2 -f vcd vcd-fast.mpg");
        // A PAL DVD stream with AC-3 at 192 kbit/s. The plain AC-3 preset still wants its sound
        // encoded again; only the preset adapted to the file takes it over.
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=720x576:rate=25:d=2 -f lavfi -i sine=sample_rate=48000:d=2 "
               "-c:v mpeg2video -b:v 5000k -maxrate 6000k -bufsize 1835008 -c:a ac3 -b:a 192k -ar 48000 -ac 2 -f dvd "
               "dvd.mpg");
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=352x288:rate=25:d=2 -c:v mpeg1video -b:v 1000k -maxrate 1000k "
               "-bufsize 327680 -f mpeg1video elementary.m1v");
        // A Video CD's NTSC picture size at the PAL frame rate.
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=352x240:rate=25:d=2 -c:v mpeg1video -b:v 1000k -maxrate 1000k "
               "-bufsize 327680 -f mpeg1video odd-rate.m1v");
        // This tone has the rate, channels and bit rate that the Video CD preset accepts; the next
        // one, at 48000 Hz and 192 kbit/s, is refused by it.
        t.Make(ffmpeg + tone44 + "-ac 2 -c:a mp2 -b:a 224k vcd-tone.mp2");
        t.Make(ffmpeg + "-f lavfi -i sine=sample_rate=48000:d=2 -ac 2 -c:a mp2 -b:a 192k dvd-tone.mp2");
        t.Make("sox -n -r 48000 -c 2 -b 16 tone.aiff synth 2 sine 440");
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=352x240:rate=30000/1001:d=2 " + tone44 +
               "-c:v mpeg4 -c:a aac -f mov movie.mov");
        t.Make("convert -size 352x240 gradient:red-blue still.png");
        // A copy of the accepted tone, so that the protection bit is the one difference between
        // the two files and alone explains a different decision. It has to follow the making of
        // vcd-tone.mp2.
        t.Make("cp vcd-tone.mp2 crc-tone.mp2");
        MarkProtected(t.Path("crc-tone.mp2"));
        // Bytes with neither picture nor sound: with nothing to encode, both answers are expected
        // to be false.
        std::ofstream(t.Path("junk.bin")) << std::string(4096, 'k');
    }

    static void TearDownTestSuite() {
        delete sFiles;
        sFiles = nullptr;
    }

    // Clears the first frame header's protection bit: the frame now says it
    // carries a CRC.
    static void MarkProtected(const std::string& path) {
        // Opening for input and output together keeps the file's contents; output alone would
        // empty it.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        char second = 0;
        file.seekg(1);
        file.get(second);
        // Reading the byte moved the file position on to 2, so it is set back to 1. A file stream
        // also needs a seek between reading and writing.
        file.seekp(1);
        // Bit 0 of the header's second byte is set when there is no CRC: 0xFD becomes 0xFC. No CRC
        // is inserted, and the frame's other bytes stay as they were.
        file.put(char(second & ~1));
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite; it is null outside that span.
    static MediaFileTable* sFiles;
};

MediaFileTable* ReEncodingDecisionTest::sFiles = nullptr;

using PresetMaker = std::function<TMediaSettingsSystem(CMediaSettingsSource*)>;

// With a null source the preset stays at its standard's own values; with a source it can follow
// the file, which is what separates the two vcd-fast.mpg cases.
TMediaSettingsSystem VCD(MediaSettingsVideoStandard standard, CMediaSettingsSource* source) {
    return TMediaSettingsSystemVCD(standard, source);
}

// One file judged against one preset. The flags are true where that part must be encoded again,
// and false both for a part that fits and for one the file does not have. The target text serves
// only to name the case in a failure.
struct DecisionCase {
    const char* file;
    const char* target;
    // A function and not a finished preset, because some presets can be made only once the file's
    // settings source exists.
    PresetMaker preset;
    bool video, audio;
};

TEST_F(ReEncodingDecisionTest, TheDescriptionDecidesAgainstThePresets) {
    ASSERT_EQ(sFiles->Errors(), "");
    const PresetMaker vcdNTSC = [](CMediaSettingsSource*) { return VCD(mediaSettingsVideoStandard_NTSC, nullptr); };
    const PresetMaker vcdPAL = [](CMediaSettingsSource*) { return VCD(mediaSettingsVideoStandard_PAL, nullptr); };
    // The Video CD's speed follows its source's video rate.
    const PresetMaker vcdNTSCForSource = [](CMediaSettingsSource* source) {
        return VCD(mediaSettingsVideoStandard_NTSC, source);
    };
    const PresetMaker dvdAC3 = [](CMediaSettingsSource*) {
        return TMediaSettingsSystemDVD(mediaSettingsVideoStandard_PAL, mediaSettingsAudioFormat_AC3, 48000, 2);
    };
    const PresetMaker dvdLPCM = [](CMediaSettingsSource*) {
        return TMediaSettingsSystemDVD(mediaSettingsVideoStandard_PAL, mediaSettingsAudioFormat_LPCM, 48000, 2);
    };
    const PresetMaker dvdMPEG = [](CMediaSettingsSource*) {
        return TMediaSettingsSystemDVD(mediaSettingsVideoStandard_PAL, mediaSettingsAudioFormat_MPEG, 48000, 2);
    };
    // A DVD takes MPEG-2 video of its own standard and AC-3 sound from its
    // source as they are; Video CD video is MPEG-1, which a DVD title set
    // does not take.
    const PresetMaker dvdForSource = [](CMediaSettingsSource* source) {
        TMediaSettingsSystem preset =
            TMediaSettingsSystemDVD(mediaSettingsVideoStandard_PAL, mediaSettingsAudioFormat_AC3, 48000, 2);
        // The file's source is given for both source parameters, so picture and sound settings can
        // each follow it. For dvd.mpg this turns the sound's answer from true to false, while
        // vcd.mpg must still be encoded again in both parts.
        preset.UpdateAllFromFileInfo(source, source, mediaSettingsSystem_DVD, false);
        return preset;
    };
    // Many rows differ from a neighbour in one fact. The 352x288 elementary stream passes for PAL
    // and fails for NTSC; odd-rate.m1v has the NTSC size and fails by its 25 pictures a second.
    // Matching rate and channels are not enough for sound: dvd-tone.mp2 has the 48000 Hz and two
    // channels of the MPEG audio preset and is still to be encoded again.
    const DecisionCase cases[] = {
        {"vcd.mpg", "NTSC Video CD", vcdNTSC, false, false},
        {"vcd.mpg", "PAL Video CD", vcdPAL, true, false},
        {"vcd.mpg", "PAL DVD with AC-3", dvdAC3, true, true},
        {"vcd.mpg", "DVD adapted to the file", dvdForSource, true, true},
        {"vcd-fast.mpg", "NTSC Video CD", vcdNTSC, true, false},
        {"vcd-fast.mpg", "NTSC Video CD at the file's speed", vcdNTSCForSource, false, false},
        {"dvd.mpg", "PAL Video CD", vcdPAL, true, true},
        {"dvd.mpg", "PAL DVD with AC-3", dvdAC3, false, true},
        {"dvd.mpg", "DVD adapted to the file", dvdForSource, false, false},
        {"elementary.m1v", "PAL Video CD", vcdPAL, false, false},
        {"elementary.m1v", "NTSC Video CD", vcdNTSC, true, false},
        {"odd-rate.m1v", "NTSC Video CD", vcdNTSC, true, false},
        {"vcd-tone.mp2", "NTSC Video CD", vcdNTSC, false, false},
        {"crc-tone.mp2", "NTSC Video CD", vcdNTSC, false, true},
        {"dvd-tone.mp2", "NTSC Video CD", vcdNTSC, false, true},
        {"dvd-tone.mp2", "PAL DVD with MPEG audio", dvdMPEG, false, true},
        {"tone.aiff", "PAL DVD with LPCM", dvdLPCM, false, false},
        {"tone.aiff", "PAL DVD with AC-3", dvdAC3, false, true},
        {"tone.aiff", "NTSC Video CD", vcdNTSC, false, true},
        {"movie.mov", "NTSC Video CD", vcdNTSC, true, true},
        {"still.png", "NTSC Video CD", vcdNTSC, true, false},
        {"junk.bin", "NTSC Video CD", vcdNTSC, false, false},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " for a " + c.target);
        // The description is declared before the source built on it, so it is destroyed after it.
        // The preset is then made from that source, and the same description judges the result.
        CFileInfo info(TFSSpec(sFiles->Path(c.file).c_str()));
        CFileInfoSettingsSource source(info);
        const TMediaSettingsSystem preset = c.preset(&source);
        EXPECT_EQ(info.VideoNeedsReEncoding(preset.video), c.video);
        EXPECT_EQ(info.AudioNeedsReEncoding(preset.audio), c.audio);
    }
}

// The presets read the description's own facts through its source.
TEST_F(ReEncodingDecisionTest, TheSettingsSourceAnswersWithTheDescription) {
    ASSERT_EQ(sFiles->Errors(), "");
    CFileInfo info(TFSSpec(sFiles->Path("dvd.mpg").c_str()));
    CFileInfoSettingsSource source(info);
    FileMediaInfo media;
    info.GetMediaInfo(media);
    long width = 0, height = 0;
    source.GetVideoSize(width, height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 576);
    EXPECT_TRUE(source.HasVideo());
    EXPECT_TRUE(source.HasAudio());
    EXPECT_FALSE(source.IsDV());
    // These codes are four characters long, so the shorter names end in a space that belongs to
    // the value.
    EXPECT_EQ(source.GetMediaFormat(), OSType('m2s '));
    EXPECT_EQ(source.GetVideoFormat(), OSType('m2v '));
    // The video's rate is compared with the description's own figure, as the test is about both
    // giving the same answer, whereas the sound's rate was fixed by the command that made the
    // file.
    EXPECT_EQ(source.GetVideoBitRate(), media.video.bitRate);
    EXPECT_EQ(source.GetAudioFormat(), OSType('ac3 '));
    EXPECT_EQ(source.GetAudioSampleRate(), 48000);
    EXPECT_EQ(source.GetAudioBitRate(), 192000);
    EXPECT_EQ(source.GetAudioChannels(), 2);
    // The file is not DV, so the source has no field flag to give and says so by returning false.
    bool fieldFlag = false;
    EXPECT_FALSE(source.GetDVFieldFlag(fieldFlag));
}

} // namespace

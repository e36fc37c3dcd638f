// The media file descriptions against ffprobe: files of every kind the
// classification knows, made by the outside makers, described by CFileInfo,
// field by field against what ffprobe reads in them; the fixed order of the
// recognisers; saving and reading back; and bad input.
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/CMemoryStream.h"
#include "src/media/analysis/MPEGSampleDescription.h"
#include "tests/media/MediaFileTable.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Takes the code apart from its high byte down, so 'm1v ' becomes "m1v " and a failed comparison
// prints readable text. A code of 0 becomes four zero characters, not an empty string.
std::string FourCC(OSType code) {
    return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// Reads a plain number or a fraction, so "30000/1001" gives 29.97. A missing key or "N/A" gives
// -1, which no real size or rate can equal and which lets callers skip a value with a test for >
// 0. A zero denominator gives 0. Other text that is no number makes std::stod throw.
double Number(const std::map<std::string, std::string>& probe, const std::string& key) {
    auto found = probe.find(key);
    if (found == probe.end() || found->second == "N/A") return -1;
    const std::string& text = found->second;
    auto slash = text.find('/');
    if (slash != std::string::npos) {
        const double den = std::stod(text.substr(slash + 1));
        return den ? std::stod(text.substr(0, slash)) / den : 0;
    }
    return std::stod(text);
}

// Turns 16.16 fixed point into a double: 1638400 / 65536 is 25 frames a second.
double Fixed(SInt32 value) { return value / 65536.0; }

// The file of each kind, made once for the suite.
class MediaDescriptionTest : public ::testing::Test {
protected:
    // Makes the shared files before the first test. The results of Make are not looked at here;
    // tests that depend on the files first assert that Errors() is empty. Later tests add files to
    // the same folder, so they must pick new names and leave these originals as they are.
    static void SetUpTestSuite() {
        sFiles = new MediaFileTable;
        MediaFileTable& t = *sFiles;
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
        const std::string picture = "-f lavfi -i testsrc=size=352x240:rate=30000/1001:d=2 ";
        const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=44100:d=2 ";
        t.Make(ffmpeg + picture + tone + "-target ntsc-vcd vcd.mpg");
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=480x576:rate=25:d=2 -f lavfi -i sine=sample_rate=44100:d=2 "
               "-target pal-svcd svcd.mpg");
        // Six channels give the DVD stream AC-3 sound with a low-frequency channel, and 16:9 makes
        // this the one wide-screen case of the MPEG video test.
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=720x576:rate=25:d=2 -f lavfi -i sine=sample_rate=48000:d=2 "
               "-target pal-dvd -aspect 16:9 -ac 6 dvd.mpg");
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=352x288:rate=25:d=2 -c:v mpeg1video -b:v 1000k -f mpeg1video "
               "elementary.m1v");
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=720x480:rate=30000/1001:d=2 -c:v mpeg2video -b:v 4000k "
               "-aspect 4:3 -f mpeg2video elementary.m2v");
        t.Make(ffmpeg + "-f lavfi -i sine=sample_rate=48000:d=2 -ac 2 -c:a mp2 -b:a 192k tone.mp2");
        // The ID3v2 tag puts bytes that are not MPEG audio in front of the first frame, so the
        // recogniser has to get past them.
        t.Make(ffmpeg + "-f lavfi -i sine=sample_rate=44100:d=2 -ac 1 -c:a libmp3lame -b:a 128k "
               "-id3v2_version 3 -metadata title=Tone tone.mp3");
        t.Make(ffmpeg + "-f lavfi -i sine=sample_rate=48000:d=2 -ac 6 -c:a ac3 -b:a 448k tone.ac3");
        t.Make("sox -n -r 48000 -c 2 -b 24 tone.aiff synth 2 sine 440");
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=320x240:rate=25:d=2 -f lavfi -i sine=sample_rate=44100:d=2 "
               "-c:v mpeg4 -c:a aac -f mov movie.mov");
        t.Make(ffmpeg + "-f lavfi -i testsrc=size=720x576:rate=25:d=1 -f lavfi -i sine=sample_rate=48000:d=1 "
               "-target pal-dv pal.dv");
        for (const char* still : {"still.png", "still.jpg", "still.tif", "still.psd"})
            t.Make("convert -size 200x150 gradient:red-blue " + std::string(still));
        MakeSoundDesignerII(t);
    }

    static void TearDownTestSuite() {
        delete sFiles;
        sFiles = nullptr;
    }

    // Raw big-endian samples in the data fork, the format in 'STR '
    // resources of the resource fork.
    static void MakeSoundDesignerII(MediaFileTable& t) {
        // One second of 16-bit mono at 22050 Hz, without any header: the data fork alone does not
        // tell its rate, sample size or channels.
        t.Make("sox -n -r 22050 -c 1 -b 16 -e signed -B -t raw tone.sd2 synth 1 sine 440");
        TFSSpec spec(t.Path("tone.sd2").c_str());
        const FSSpec file = spec.GetFSSpec();
        // Gives the file its creator and type and an empty resource fork, which has to exist
        // before FSpOpenResFile can open it.
        FSpCreateResFile(&file, 'Sd2a', 'Sd2f', 0);
        const short fork = FSpOpenResFile(&file, fsRdWrPerm);
        ASSERT_NE(fork, -1);
        // AddResource writes to the current resource file, so the new fork is made current for the
        // loop, and the file that was current before is put back after the close.
        const short saved = CurResFile();
        UseResFile(fork);
        short id = 1000;
        // Each property is one resource: its name is the key and its data the value, both as text.
        // The sample size is in bytes, so "2" stands for the 16 bits that the test expects.
        for (auto [name, value] : {std::pair{"sample-size", "2"}, {"sample-rate", "22050.000"}, {"channels", "1"}}) {
            unsigned char pascal[64], text[64];
            // Both are Pascal strings, a length byte followed by the characters without a closing
            // zero. "sample-size" takes 12 bytes, the first of them 11.
            pascal[0] = UInt8(std::strlen(name));
            std::memcpy(pascal + 1, name, pascal[0]);
            text[0] = UInt8(std::strlen(value));
            std::memcpy(text + 1, value, text[0]);
            // The resource holds the length byte as well, so "22050.000" needs 10 bytes for its 9
            // characters.
            Handle data = NewHandle(text[0] + 1);
            std::memcpy(*data, text, size_t(text[0] + 1));
            // From here the handle belongs to the resource file, which frees it on closing;
            // disposing of it here would damage the resource map.
            AddResource(data, 'STR ', id++, pascal);
        }
        // Closing writes the added resources to disk. Without it a later reader would not find
        // them.
        CloseResFile(fork);
        UseResFile(saved);
    }

    // The analysis runs in the constructor, so bad input can already throw an LException here, as
    // the short AC-3 file below shows.
    static std::unique_ptr<CFileInfo> Describe(const std::string& name) {
        return std::make_unique<CFileInfo>(TFSSpec(sFiles->Path(name).c_str()));
    }

    static MediaFileTable* sFiles;
};

MediaFileTable* MediaDescriptionTest::sFiles = nullptr;

// An audioFormat of 0 means that the file has no sound. It also decides where the expected
// duration comes from.
struct VideoCase {
    const char* file;
    OSType mediaFormat, videoFormat, audioFormat;
    bool wide;
};

// Multiplexed and elementary MPEG video: the kind, picture, rates, aspect,
// audio and duration as ffprobe reads them.
TEST_F(MediaDescriptionTest, MPEGVideoAgreesWithFFprobe) {
    ASSERT_EQ(sFiles->Errors(), "");
    const VideoCase cases[] = {
        {"vcd.mpg", 'm1s ', 'm1v ', 'm1a ', false},
        {"svcd.mpg", 'm2s ', 'm2v ', 'm2a ', false},
        {"dvd.mpg", 'm2s ', 'm2v ', 'ac3 ', true},
        {"elementary.m1v", 'm1v ', 'm1v ', 0, false},
        {"elementary.m2v", 'm2v ', 'm2v ', 0, false},
    };
    // Each file is described once by CFileInfo and once by ffprobe, and the two are compared; the
    // table adds the format codes, which ffprobe does not give in this form.
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.file);
        auto info = Describe(c.file);
        auto probe = sFiles->Probe(c.file);
        FileMediaInfo media;
        info->GetMediaInfo(media);
        EXPECT_EQ(FourCC(media.mediaFormat), FourCC(c.mediaFormat));
        EXPECT_TRUE(media.isMPEG && media.hasVideo);
        EXPECT_EQ(FourCC(media.video.format), FourCC(c.videoFormat));
        EXPECT_EQ(media.video.width, Number(probe, "video.width"));
        EXPECT_EQ(media.video.height, Number(probe, "video.height"));
        EXPECT_NEAR(Fixed(media.video.frameRate), Number(probe, "video.r_frame_rate"), 0.001);
        // Checked against both ffprobe and the table, so a file made with the wrong shape fails as
        // well, even if both readers agree on it.
        EXPECT_EQ(bool(media.video.wideScreen), probe["video.display_aspect_ratio"] == "16:9");
        EXPECT_EQ(bool(media.video.wideScreen), c.wide);
        // ffprobe gives no bit rate for some streams; Number then returns -1 and the comparison is
        // left out.
        if (Number(probe, "video.bit_rate") > 0) {
            EXPECT_EQ(media.video.bitRate, Number(probe, "video.bit_rate"));
        }
        // One frame in seconds, 0.04 at 25 frames a second. It turns a frame count into a length
        // and is the tolerance of the duration check.
        const double frame = 1 / Number(probe, "video.r_frame_rate");
        // A raw elementary stream has no times: its frames tell its length.
        const double duration =
            c.audioFormat ? Number(probe, "format.duration") : sFiles->CountFrames(c.file) * frame;
        // GetDuration counts 1/90000 second, so two seconds are 180000; at 25 frames a second it
        // may be off by 3600.
        EXPECT_NEAR(info->GetDuration() / 90000.0, duration, frame) << info->GetDuration();
        EXPECT_EQ(bool(media.hasAudio), c.audioFormat != 0);
        // The checks below need a sound stream, and the mux rate a multiplexed one, so elementary
        // video ends here.
        if (!c.audioFormat) continue;
        EXPECT_EQ(FourCC(media.audio.format), FourCC(c.audioFormat));
        EXPECT_EQ(media.audio.sampleRate, Number(probe, "audio.sample_rate"));
        EXPECT_EQ(media.audio.channels, Number(probe, "audio.channels"));
        EXPECT_EQ(media.audio.bitRate, Number(probe, "audio.bit_rate"));
        EXPECT_GT(media.muxRate, 0);
    }
}

struct AudioCase {
    const char* file;
    OSType mediaFormat, audioFormat;
    double frameSeconds; // the tolerance of the duration: one audio frame
};

// Elementary MPEG audio, AC-3 and AIFF: format, rate, channels, bit rate and
// duration as ffprobe reads them.
TEST_F(MediaDescriptionTest, SoundFilesAgreeWithFFprobe) {
    ASSERT_EQ(sFiles->Errors(), "");
    // A compressed file's length may differ by one frame: 1152 samples for MPEG audio, 24 ms at
    // 48000 Hz, and 1536 for AC-3, 32 ms. PCM has no such frames, so AIFF must agree to one
    // sample.
    const AudioCase cases[] = {
        {"tone.mp2", 'm1a ', 'm1a ', 1152 / 48000.0},
        {"tone.mp3", 'm1a ', 'm1a ', 1152 / 44100.0},
        {"tone.ac3", 'ac3 ', 'ac3 ', 1536 / 48000.0},
        {"tone.aiff", 'aiff', 'pcm ', 1 / 48000.0},
    };
    for (const AudioCase& c : cases) {
        SCOPED_TRACE(c.file);
        auto info = Describe(c.file);
        auto probe = sFiles->Probe(c.file);
        FileMediaInfo media;
        info->GetMediaInfo(media);
        EXPECT_EQ(FourCC(media.mediaFormat), FourCC(c.mediaFormat));
        EXPECT_TRUE(media.hasAudio);
        EXPECT_FALSE(media.hasVideo || media.hasPicture);
        EXPECT_EQ(FourCC(media.audio.format), FourCC(c.audioFormat));
        EXPECT_EQ(media.audio.sampleRate, Number(probe, "audio.sample_rate"));
        EXPECT_EQ(media.audio.channels, Number(probe, "audio.channels"));
        // In bits per second for all formats. For the 24-bit stereo AIFF that is 48000 * 2 * 24 =
        // 2304000.
        EXPECT_EQ(media.audio.bitRate, Number(probe, "audio.bit_rate"));
        EXPECT_NEAR(info->GetDuration() / 90000.0, Number(probe, "format.duration"), c.frameSeconds);
        EXPECT_EQ(info->GetSampleDescriptionCount(), 1);
    }
    auto ac3 = Describe("tone.ac3");
    // The six channels made by ffmpeg are three in front, two behind and the low-frequency one.
    EXPECT_EQ(ac3->GetAudioFormatDescription(), TCFString("AC-3 3/2 + LFE"));
    EXPECT_EQ(Describe("tone.mp2")->GetAudioFormatDescription(), TCFString("MPEG1"));
}

// Sound Designer II: raw samples, the format in the resource fork (no outside
// reader knows the form; sox made the samples: 1 s, 22050 Hz, 16-bit mono).
TEST_F(MediaDescriptionTest, SoundDesignerIIFromItsResources) {
    auto info = Describe("tone.sd2");
    FileMediaInfo media;
    info->GetMediaInfo(media);
    EXPECT_EQ(FourCC(media.mediaFormat), "SDII");
    EXPECT_EQ(FourCC(media.audio.format), "pcm ");
    EXPECT_EQ(media.audio.sampleRate, 22050);
    EXPECT_EQ(media.audio.channels, 1);
    EXPECT_EQ(media.audio.bitsPerSample, 16);
    // 22050 samples at 22050 Hz are exactly one second, so no tolerance is needed.
    EXPECT_EQ(info->GetDuration(), 90000);
}

// A movie with a video and a sound track, and a DV file.
TEST_F(MediaDescriptionTest, MoviesAgreeWithFFprobe) {
    ASSERT_EQ(sFiles->Errors(), "");
    for (const char* file : {"movie.mov", "pal.dv"}) {
        SCOPED_TRACE(file);
        auto info = Describe(file);
        auto probe = sFiles->Probe(file);
        FileMediaInfo media;
        info->GetMediaInfo(media);
        EXPECT_TRUE(media.hasVideo && media.hasAudio);
        // isMPEG stays false for movie.mov although its video is MPEG-4: the flag does not cover
        // movie files.
        EXPECT_FALSE(media.isMPEG);
        // A movie has no format code of its own here; it takes the one of its video track, "mp4v"
        // or "dvcp", as checked below.
        EXPECT_EQ(media.mediaFormat, media.video.format);
        long width = 0, height = 0;
        info->GetResolution(&width, &height);
        EXPECT_EQ(width, Number(probe, "video.width"));
        EXPECT_EQ(height, Number(probe, "video.height"));
        EXPECT_NEAR(Fixed(info->GetFrameRate()), Number(probe, "video.r_frame_rate"), 0.001);
        EXPECT_EQ(media.audio.sampleRate, Number(probe, "audio.sample_rate"));
        EXPECT_EQ(media.audio.channels, Number(probe, "audio.channels"));
        const double frame = 1 / Number(probe, "video.r_frame_rate");
        EXPECT_NEAR(info->GetDuration() / 90000.0, Number(probe, "format.duration"), frame);
        // The data rate is compared with the rate of the whole file, and one percent either way is
        // allowed.
        EXPECT_NEAR(info->GetDataRate(), Number(probe, "format.bit_rate"), Number(probe, "format.bit_rate") / 100);
        ASSERT_EQ(info->GetSampleDescriptionCount(), 2);
        unsigned long flags1 = 0, flags2 = 0, format = 0;
        // Entries are counted from 1. The call returns a handle that the caller must dispose of;
        // here just the flags are of interest.
        DisposeHandle(info->GetSampleDescription(1, &flags1, &format));
        DisposeHandle(info->GetSampleDescription(2, &flags2, &format));
        // The mask 6 keeps two kind bits and hides the others. The first entry must have 2 and the
        // second 4, so the order of the entries is checked too.
        EXPECT_EQ(flags1 & 6, 2u);
        EXPECT_EQ(flags2 & 6, 4u);
    }
    auto dv = Describe("pal.dv");
    EXPECT_TRUE(dv->IsDV());
    EXPECT_EQ(FourCC(dv->GetMediaFormat()), "dvcp");
    EXPECT_EQ(FourCC(Describe("movie.mov")->GetMediaFormat()), "mp4v");
}

// Stills: one picture entry of the image's own format and size.
TEST_F(MediaDescriptionTest, StillsByTheirImporters) {
    ASSERT_EQ(sFiles->Errors(), "");
    const std::pair<const char*, const char*> cases[] = {
        {"still.png", "png "}, {"still.jpg", "jpeg"}, {"still.tif", "tiff"}, {"still.psd", "8BPS"}};
    for (auto [file, format] : cases) {
        SCOPED_TRACE(file);
        auto info = Describe(file);
        auto probe = sFiles->Probe(file);
        FileMediaInfo media;
        info->GetMediaInfo(media);
        EXPECT_TRUE(media.hasPicture);
        EXPECT_FALSE(media.hasVideo || media.hasAudio);
        EXPECT_EQ(FourCC(media.mediaFormat), format);
        EXPECT_EQ(FourCC(media.picture.format), format);
        // ffprobe reports a still as a video stream, so its size is found under the video keys.
        EXPECT_EQ(media.picture.width, Number(probe, "video.width"));
        EXPECT_EQ(media.picture.height, Number(probe, "video.height"));
        EXPECT_EQ(media.fileLength, Number(probe, "format.size"));
        EXPECT_EQ(info->GetSampleDescriptionCount(), 1);
    }
}

// The recognisers' order decides what a file that several could read is.
TEST_F(MediaDescriptionTest, ClassificationFollowsTheFixedOrder) {
    ASSERT_EQ(sFiles->Errors(), "");
    // Works on copies, as other tests read the originals. The && chain stops at the first command
    // that fails. TONE.AC3 and tone.ac3 must be two files, so the folder has to tell upper from
    // lower case.
    ASSERT_TRUE(sFiles->Make("cp tone.ac3 TONE.AC3 && cp tone.ac3 tone-ac3.bin && cp vcd.mpg stream.ac3 && "
                             "cp still.png picture.mov && cp tone.mp2 audio.m2v && "
                             "dd if=tone.ac3 of=swapped.ac3 conv=swab status=none"));
    const std::pair<const char*, const char*> cases[] = {
        {"TONE.AC3", "ac3 "},    // an AC-3 candidate by its suffix, whatever its case
        {"swapped.ac3", "ac3 "}, // stored with swapped bytes
        {"stream.ac3", "m1s "},  // the MPEG step comes before the AC-3 step
        {"picture.mov", "png "}, // the still step comes before the movie step
        {"audio.m2v", "m1a "},   // the content decides, not the name
        {"tone.mp3", "m1a "},    // MPEG audio before the movie step
    };
    // Only the resulting format is compared: it shows which recogniser took the file. A change in
    // the order of the steps fails here first.
    for (auto [file, format] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(FourCC(Describe(file)->GetMediaFormat()), format);
    }
    // What the movie services open, as a picture or as a movie.
    bool picture = false, movie = true;
    // Both flags start opposite to what this call must set, so a call that left them alone would
    // fail. The next call has to turn both round.
    EXPECT_TRUE(Describe("picture.mov")->CanOpenWithQuickTime(&picture, &movie));
    EXPECT_TRUE(picture && !movie);
    EXPECT_TRUE(Describe("movie.mov")->CanOpenWithQuickTime(&picture, &movie));
    EXPECT_TRUE(movie && !picture);
    // Without its suffix an AC-3 file is only a movie's sound track.
    auto sound = Describe("tone-ac3.bin");
    EXPECT_TRUE(sound->HasAudio());
    EXPECT_FALSE(sound->IsMPEG());
    // The samples are still AC-3, but the format comes from the movie step and is not the one the
    // AC-3 step gives.
    EXPECT_NE(FourCC(sound->GetMediaFormat()), "ac3 ");
}

// Bad input is unknown (format 0, no entries, no duration) or fails with the
// reading code; never a crash or a hang.
TEST_F(MediaDescriptionTest, BadInputIsUnknownOrFails) {
    ASSERT_EQ(sFiles->Errors(), "");
    ASSERT_TRUE(sFiles->Make(
        "touch empty.mpg && echo 'not a film' > text.mpg && "
        // Garbage of a fixed seed: now and then fresh random bytes hold a
        // frame that decodes, and the file rightly reads as a short sound.
        "python3 -c 'import random, sys; r = random.Random(sys.argv[1]); "
        "sys.stdout.buffer.write(r.randbytes(int(sys.argv[2])))' mpg 100000 > garbage.mpg && "
        "python3 -c 'import random, sys; r = random.Random(sys.argv[1]); "
        "sys.stdout.buffer.write(r.randbytes(int(sys.argv[2])))' ac3 5000 > garbage.ac3 && "
        "head -c 3000 tone.ac3 > short.ac3 && "
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=160x120:d=1 -c:v mpeg2video -f mpegts stream.ts"));
    // garbage.ac3 has 5000 bytes, enough to pass the 4096-byte minimum that short.ac3 fails, so it
    // gets as far as the analysis and is turned down by its content.
    for (const char* file : {"empty.mpg", "garbage.mpg", "text.mpg", "garbage.ac3", "stream.ts"}) {
        SCOPED_TRACE(file);
        auto info = Describe(file);
        EXPECT_EQ(info->GetMediaFormat(), 0u);
        EXPECT_EQ(info->GetSampleDescriptionCount(), 0);
        EXPECT_EQ(info->GetDuration(), 0);
        EXPECT_FALSE(info->HasVideo() || info->HasAudio() || info->HasPicture());
        // Without any picture in the file the preview is null, so there is nothing to release.
        CGImageRef preview = info->GetPreview(0);
        EXPECT_EQ(preview, nullptr);
        // A transport stream is a movie the analysis leaves undescribed.
        bool picture = true, movie = true;
        // Only the transport stream can be opened, and as a movie, although its description above
        // is as empty as that of the other files. Both flags start true, so picture must be
        // cleared by the call.
        EXPECT_EQ(info->CanOpenWithQuickTime(&picture, &movie), std::string(file) == "stream.ts");
        EXPECT_FALSE(picture);
    }
    try {
        Describe("short.ac3");
        // Reached only if the constructor did not throw, so the failure marks a missing exception
        // and not a wrong code.
        ADD_FAILURE() << "an AC-3 candidate shorter than 4096 bytes was read";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), eofErr);
    }
    // Cut streams and streams with damaged middles are still described.
    ASSERT_TRUE(sFiles->Make("head -c 3000 vcd.mpg > cut.mpg && head -c 10 vcd.mpg > stub.mpg && cp vcd.mpg holes.mpg && "
                             "dd if=/dev/urandom of=holes.mpg bs=4096 seek=20 count=30 conv=notrunc status=none"));
    // The first 3000 bytes still hold enough to recognise the stream, while the 10 bytes of the
    // stub give no duration.
    EXPECT_EQ(FourCC(Describe("cut.mpg")->GetMediaFormat()), "m1s ");
    EXPECT_EQ(Describe("stub.mpg")->GetDuration(), 0);
    // The overwritten part starts at 20 * 4096 = 81920 bytes, behind the first headers, and is
    // 122880 bytes long; notrunc keeps what follows. The random bytes differ from run to run, so
    // the test asks just for the width, which the undamaged start supplies.
    auto holes = Describe("holes.mpg");
    long width = 0, height = 0;
    holes->GetResolution(&width, &height);
    EXPECT_EQ(width, 352);
}

// Compares two descriptions field by field, then their sample descriptions byte by byte, then the
// values that have getters of their own. A field added to the info structs must be added here too,
// or the tests of saving and copying will not notice its loss. The file's location is left out;
// the caller compares it.
bool SameDescription(const CFileInfo& a, const CFileInfo& b) {
    FileMediaInfo x, y;
    a.GetMediaInfo(x);
    b.GetMediaInfo(y);
    const bool media = x.mediaFormat == y.mediaFormat && x.hasPicture == y.hasPicture && x.hasVideo == y.hasVideo &&
                       x.hasAudio == y.hasAudio && x.isMPEG == y.isMPEG && x.fixedRate == y.fixedRate &&
                       x.constantSectorSize == y.constantSectorSize && x.isDV == y.isDV && x.isVOB == y.isVOB &&
                       x.fileLength == y.fileLength && x.muxRate == y.muxRate && x.sectorSize == y.sectorSize;
    const bool picture = x.picture.format == y.picture.format && x.picture.width == y.picture.width &&
                         x.picture.height == y.picture.height;
    const FileVideoInfo &v = x.video, &w = y.video;
    const bool video = v.format == w.format && v.width == w.width && v.height == w.height && v.duration == w.duration &&
                       v.frameRate == w.frameRate && v.frameDuration == w.frameDuration && v.bitRate == w.bitRate &&
                       v.vbvBufferSize == w.vbvBufferSize && v.wideScreen == w.wideScreen;
    const FileAudioInfo &s = x.audio, &t = y.audio;
    const bool audio = s.format == t.format && s.channels == t.channels && s.duration == t.duration &&
                       s.sampleRate == t.sampleRate && s.bitRate == t.bitRate && s.layer == t.layer &&
                       s.errorProtection == t.errorProtection && s.frameSize == t.frameSize &&
                       s.channelLayout == t.channelLayout && s.bitsPerSample == t.bitsPerSample;
    bool entries = a.GetSampleDescriptionCount() == b.GetSampleDescriptionCount();
    // Entries are counted from 1, and the loop ends at the first pair that differs. If the counts
    // already differ it does not run at all.
    for (long i = 1; entries && i <= a.GetSampleDescriptionCount(); ++i) {
        unsigned long flagsA = 0, flagsB = 0, formatA = 0, formatB = 0;
        Handle da = a.GetSampleDescription(i, &flagsA, &formatA), db = b.GetSampleDescription(i, &flagsB, &formatB);
        // The order matters: both handles must exist before their sizes are read, and the sizes
        // must be equal before memcmp may run over the length of the first.
        entries = flagsA == flagsB && formatA == formatB && da && db && GetHandleSize(da) == GetHandleSize(db) &&
                  std::memcmp(*da, *db, size_t(GetHandleSize(da))) == 0;
        // Both handles belong to this function and are freed in each pass, also after a mismatch.
        DisposeHandle(da);
        DisposeHandle(db);
    }
    return media && picture && video && audio && entries && a.GetDuration() == b.GetDuration() &&
           a.GetFrameRate() == b.GetFrameRate() && a.GetDataRate() == b.GetDataRate() &&
           a.GetPreviewTime() == b.GetPreviewTime() && a.Is32PullDown() == b.Is32PullDown();
}

// Saved with a document and read back, a description is the same; the
// record ends with the preview time, low word first.
TEST_F(MediaDescriptionTest, SavedDescriptionReadsBackEqual) {
    ASSERT_EQ(sFiles->Errors(), "");
    // A new record's preview time is one second; a movie's is its poster time.
    EXPECT_EQ(Describe("vcd.mpg")->GetPreviewTime(), 90000);
    EXPECT_EQ(Describe("movie.mov")->GetPreviewTime(), 0);
    // One file for each broad kind: multiplexed video, PCM and AC-3 sound, a movie and a still, so
    // each path of saving has to give back what it was given.
    for (const char* file : {"vcd.mpg", "dvd.mpg", "tone.aiff", "movie.mov", "still.png", "tone.ac3"}) {
        SCOPED_TRACE(file);
        auto info = Describe(file);
        CMemoryStream stream;
        info->Save(stream);
        const std::vector<UInt8>& bytes = stream.Bytes();
        // The two reads below count back from the end and need these eight bytes.
        ASSERT_GE(bytes.size(), 8u);
        // Each half is big-endian, but the low half comes first: 90000 is stored as 00 01 5F 90 00
        // 00 00 00. Reading the eight bytes as one big-endian number would give a wrong time.
        EXPECT_EQ(ReadBE32(bytes.data() + bytes.size() - 8), UInt32(info->GetPreviewTime()));
        EXPECT_EQ(ReadBE32(bytes.data() + bytes.size() - 4), UInt32(UInt64(info->GetPreviewTime()) >> 32));
        // A new stream over the saved bytes reads from their start, while the first one stands at
        // the end after writing.
        CMemoryStream reading(bytes);
        CFileInfo back(reading);
        EXPECT_TRUE(SameDescription(*info, back));
        EXPECT_TRUE(back.GetFSSpec() == info->GetFSSpec());
        // Copying does not go through the stream, so the copy constructor needs its own check; a
        // shared or missing sample description would show up here.
        CFileInfo copy(*info);
        EXPECT_TRUE(SameDescription(*info, copy));
    }
}

// A saved file that moved is found again where the platform's aliases follow
// it, else reported by its name like one that vanished, with the resolver's
// code.
TEST_F(MediaDescriptionTest, MovedAndVanishedFiles) {
    // The two files differ in their fate: one is moved into a folder and renamed, the other
    // deleted. The space in the second name checks that the error text holds the whole name.
    ASSERT_TRUE(sFiles->Make("cp tone.mp2 moving.mp2 && cp tone.mp2 'vanishing tone.mp2'"));
    auto moving = Describe("moving.mp2");
    auto vanishing = Describe("vanishing tone.mp2");
    // Both must be described and saved while the files are still in place, as the saved record is
    // what has to find them again later.
    CMemoryStream movingStream, vanishingStream;
    moving->Save(movingStream);
    vanishing->Save(vanishingStream);
    ASSERT_TRUE(sFiles->Make("mkdir -p elsewhere && mv moving.mp2 elsewhere/moved.mp2 && rm 'vanishing tone.mp2'"));
    CMemoryStream movedReading(movingStream.Bytes());
    // Two results are right here. If the move was followed, the new name and the old duration must
    // come back; if not, the error must be fnfErr and name the file as it was saved.
    try {
        CFileInfo moved(movedReading);
        EXPECT_EQ(moved.GetFSSpec().GetName(), TCFString("moved.mp2"));
        EXPECT_EQ(moved.GetDuration(), moving->GetDuration());
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), fnfErr);
        EXPECT_NE(std::string(e.what()).find("moving.mp2"), std::string::npos) << e.what();
    }
    // A deleted file leaves one right result: reading the record must throw, so coming past the
    // constructor is a failure.
    CMemoryStream vanishedReading(vanishingStream.Bytes());
    try {
        CFileInfo vanished(vanishedReading);
        ADD_FAILURE() << "a vanished file was described";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), fnfErr);
        EXPECT_NE(std::string(e.what()).find("vanishing tone.mp2"), std::string::npos) << e.what();
    }
}

} // namespace

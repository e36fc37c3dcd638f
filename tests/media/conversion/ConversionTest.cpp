// Movies and MPEG files converted into the streams of the video discs, each
// result read by the tools that read that stream: ffprobe and ffmpeg for the
// codec, size, rate and a clean decode, vcdimager for Video CD and Super Video
// CD streams, dvdauthor and lsdvd for DVD streams. Clips last a few seconds.
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/CMessenger.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/LXThreadGlobals.h"
#include "src/foundation/threads/LXThreadSet.h"
#include "src/media/conversion/UMediaConversion.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/pipeline/CMediaConverterDataConsumerFile.h"
#include "src/media/streams/TMediaSettingsDVD.h"
#include "src/media/streams/TMediaSettingsVideoStillPicture.h"
#include "tests/media/StageThreads.h"
#include "tests/media/Watchdog.h"
#include "tests/support/FailureCode.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/TestPaths.h"

#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

constexpr const char* kConversionTooLong = "conversion test: a conversion did not end in time";

// Cancels as the user's stop button does once the progress passed a value,
// or runs a step of the test's own there.
class StepIndicator : public CProgressIndicator {
public:
    void SetTotalToDo(long total) override { fTotal = total; }
    void SetProgress(long amount) override {
        last = amount;
        if (!fired && atAmount >= 0 && amount >= atAmount) {
            fired = true;
            if (step) step();
        }
    }
    void CheckCancelCondition() override {
        if (cancel) LException::Throw(userCanceledErr);
    }
    long fTotal = 0;
    long last = -1;
    long atAmount = -1;
    bool fired = false;
    std::function<void()> step;
    std::atomic<bool> cancel{false};
};

// Keeps the notes posted instead of showing them.
class RecordingMessenger : public CMessenger {
public:
    RecordingMessenger() : CMessenger(128, 128) {}
    short PostMessageInternal(short listID, short index) override {
        char text[1024] = {};
        TCFString(listID, index)
            .PlugParams(UMessenger::Param(0), UMessenger::Param(1), UMessenger::Param(2), UMessenger::Param(3))
            .UTF8(sizeof text - 1, text);
        notes.push_back(text);
        return 0;
    }
    std::vector<std::string> notes;
};

struct Probe {
    std::string codec, size, rate, aspect;
    std::string audioCodec;
    int sampleRate = 0, channels = 0;
    double videoDuration = 0, audioDuration = 0;
};

class Conversion : public ScratchFolderTest {
protected:
    Conversion() : ScratchFolderTest("kavor-conversion") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        OSStatus err = LXThread::Init();
        ASSERT_TRUE(err == noErr || err == -50);
        static short resources = -1;
        if (resources < 0) {
            ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                             &resources),
                      noErr);
        }
    }

    void TearDown() override {
        for (int i = 0; i < 2000 && LiveThreads() > 1; ++i)
            LXThreadSleep(1);
        EXPECT_EQ(LiveThreads(), 1) << "stages left running";
        ScratchFolderTest::TearDown();
    }

    // A movie of testsrc pictures and a sine tone.
    std::string MakeMovie(const std::string& name, const std::string& size, const std::string& rate,
                          const std::string& codecs, double seconds = 2) {
        char duration[32];
        std::snprintf(duration, sizeof duration, "%.2f", seconds);
        Run("ffmpeg -v error -y -f lavfi -i testsrc=size=" + size + ":rate=" + rate + ":duration=" + duration +
            " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + duration + " " + codecs + " '" +
            Path(name) + "'");
        return Path(name);
    }

    static TMediaSettingsSystem Preset(MediaSettingsSystemType system, const std::string& source) {
        return UMediaConversion::MakePreset(system, mediaSettingsVideoStandard_NTSC, TFSSpec(source.c_str()));
    }

    SInt32 Convert(const std::string& source, const TMediaSettingsSystem& settings, const std::string& output,
                   CProgressIndicator* progress = nullptr) {
        Watchdog watchdog(240, kConversionTooLong);
        return CodeOf([&] {
            UMediaConversion::ConvertFile(TFSSpec(source.c_str()), settings, TFSSpec(output.c_str()), progress);
        });
    }

    Probe ProbeFile(const std::string& path) {
        Probe p;
        std::istringstream vs(Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                  "stream=codec_name,width,height,r_frame_rate,display_aspect_ratio,nb_read_frames "
                                  "-of default=nw=1 '" + path + "'"));
        std::string w, h, frames, line;
        while (std::getline(vs, line)) {
            const std::string key = line.substr(0, line.find('=')), value = line.substr(line.find('=') + 1);
            if (key == "codec_name") p.codec = value;
            if (key == "width") w = value;
            if (key == "height") h = value;
            if (key == "display_aspect_ratio") p.aspect = value;
            if (key == "r_frame_rate") p.rate = value;
            if (key == "nb_read_frames") frames = value;
        }
        p.size = w + "x" + h;
        std::istringstream as(Run("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,"
                                  "channels -of default=nw=1 '" + path + "'"));
        while (std::getline(as, line)) {
            const std::string key = line.substr(0, line.find('=')), value = line.substr(line.find('=') + 1);
            if (key == "codec_name") p.audioCodec = value;
            if (key == "sample_rate") p.sampleRate = std::atoi(value.c_str());
            if (key == "channels") p.channels = std::atoi(value.c_str());
        }
        p.videoDuration = std::atof(frames.c_str()) * 1001 / 30000;
        const std::string samples = Run("ffprobe -v error -select_streams a:0 -show_entries frame=nb_samples -of "
                                        "csv=p=0 '" + path + "' | awk '{s+=$1} END {print s+0}'");
        if (p.sampleRate > 0) p.audioDuration = std::atof(samples.c_str()) / p.sampleRate;
        return p;
    }

    // vcdimager makes a disc image of a Video CD or Super Video CD stream;
    // dvdauthor makes a DVD-Video folder of a DVD stream, which lsdvd reads.
    void ExpectDiscToolsAccept(MediaSettingsSystemType system, const std::string& stream) {
        const std::string folder = Path(std::string("disc-") + std::to_string(system));
        Run("mkdir -p '" + folder + "'");
        if (system == mediaSettingsSystem_VCD || system == mediaSettingsSystem_SVCD) {
            const std::string out = Run("cd '" + folder + "' && vcdimager -t " +
                                        std::string(system == mediaSettingsSystem_VCD ? "vcd2" : "svcd") +
                                        " -c disc.cue -b disc.bin '" + stream + "'");
            EXPECT_NE(out.find("finished ok"), std::string::npos) << out;
            EXPECT_EQ(out.find("error"), std::string::npos) << out;
            const std::string info = Run("timeout 120 vcd-info -B -c '" + folder + "/disc.cue'");
            EXPECT_NE(info.find(system == mediaSettingsSystem_VCD ? "VCD 2.0 detected" : "SVCD detected"),
                      std::string::npos)
                << info;
        } else if (system == mediaSettingsSystem_DVD) {
            const std::string out = Run("VIDEO_FORMAT=NTSC dvdauthor -o '" + folder + "/dvd' -t '" + stream +
                                        "' && VIDEO_FORMAT=NTSC dvdauthor -o '" + folder + "/dvd' -T");
            EXPECT_EQ(out.find("ERR"), std::string::npos) << out;
            const std::string listing = Run("lsdvd '" + folder + "/dvd'");
            EXPECT_NE(listing.find("Title: 01, Length: 00:00:0"), std::string::npos) << listing;
        }
    }

    // PSNR of the result's luma against the source scaled to the result's
    // picture size.
    double PSNR(const std::string& source, const std::string& result, const std::string& size) {
        std::string out = Run("ffmpeg -v error -i '" + result + "' -i '" + source +
                              "' -filter_complex \"[1:v]scale=" + size +
                              ",format=yuv420p[ref];[0:v]format=yuv420p[res];[res][ref]psnr=stats_file=-\" -an -f "
                              "null - | awk '{for(i=1;i<=NF;i++) if($i ~ /^psnr_y:/){split($i,a,\":\"); "
                              "if(a[2]!=\"inf\"){s+=a[2]; n++}}} END {if(n) printf \"%.2f\", s/n; else print 0}'");
        return std::atof(out.c_str());
    }
};

// Suites of their own, so that each stays well within its time under the
// sanitizers.
class ConversionTargets : public Conversion {};
class ConversionOfMPEG : public Conversion {};

struct TargetCase {
    const char* name;
    MediaSettingsSystemType system;
    // The source: its picture size, frame rate and ffmpeg's codec options.
    const char* sourceSize;
    const char* sourceRate;
    const char* sourceCodecs;
    const char* extension;
    const char* codec;
    const char* size;
    const char* aspect;
    const char* audioCodec;
    int sampleRate;
};

const TargetCase kTargets[] = {
    {"vcd", mediaSettingsSystem_VCD, "320x240", "25", "-c:v mpeg4 -q:v 3 -c:a aac -b:a 128k", "mp4", "mpeg1video",
     "352x240", "880:657", "mp2", 44100},
    {"svcd", mediaSettingsSystem_SVCD, "640x480", "24000/1001", "-c:v libx264 -preset ultrafast -c:a pcm_s16le",
     "mov", "mpeg2video", "480x480", "4:3", "mp2", 44100},
    {"dvd", mediaSettingsSystem_DVD, "800x600", "30", "-c:v mjpeg -q:v 4 -c:a pcm_s16le", "avi", "mpeg2video",
     "720x480", "4:3", "ac3", 48000},
    // An MPEG file the target cannot take as it is: decoded, scaled and
    // encoded again, its sound decoded and encoded at the target's rate.
    {"svcd-from-mpeg", mediaSettingsSystem_SVCD, "352x240", "30000/1001", "-target ntsc-vcd -ar 48000", "mpg",
     "mpeg2video", "480x480", "4:3", "mp2", 44100},
};

} // namespace

// A movie of another size, rate and codec becomes each target's stream: the
// picture resembles the source, the sound lasts as long as the picture, and
// ffmpeg decodes it without a complaint.
TEST_F(ConversionTargets, AMovieBecomesEachTargetsStream) {
    for (const TargetCase& target : kTargets) {
        SCOPED_TRACE(target.name);
        const std::string movie = MakeMovie(std::string("clip-") + target.name + "." + target.extension,
                                            target.sourceSize, target.sourceRate, target.sourceCodecs);
        const std::string out = Path(std::string("clip.") + target.name + ".mpg");
        StepIndicator progress;
        ASSERT_EQ(Convert(movie, Preset(target.system, movie), out, &progress), 0);
        Probe p = ProbeFile(out);
        EXPECT_EQ(p.codec, target.codec);
        EXPECT_EQ(p.size, target.size);
        EXPECT_EQ(p.rate, "30000/1001");
        EXPECT_EQ(p.aspect, target.aspect);
        EXPECT_EQ(p.audioCodec, target.audioCodec);
        EXPECT_EQ(p.sampleRate, target.sampleRate);
        EXPECT_EQ(p.channels, 2);
        EXPECT_NEAR(p.audioDuration, p.videoDuration, 1.001 / 30);
        EXPECT_NEAR(p.videoDuration, 2.0, 0.1);
        EXPECT_EQ(Run("ffmpeg -v error -i '" + out + "' -f null -"), "");
        EXPECT_GT(PSNR(movie, out, target.size), 25.0);
        EXPECT_GT(progress.last, 0);
        EXPECT_LE(progress.last, progress.fTotal);
        ExpectDiscToolsAccept(target.system, out);
        EXPECT_EQ(Run("ls -A '" + Path() + "' | grep -v -e '^clip' -e '^\\._clip' -e '^disc-' || true"), "");
    }
}

// A DV target: the movie's pictures and sound become a DV stream file.
TEST_F(ConversionTargets, AMovieBecomesADVStream) {
    const std::string movie = MakeMovie("clip.mov", "640x360", "25", "-c:v libx264 -preset ultrafast -c:a aac");
    const std::string out = Path("clip.dv");
    ASSERT_EQ(Convert(movie, Preset(mediaSettingsSystem_DV, movie), out), 0);
    Probe p = ProbeFile(out);
    EXPECT_EQ(p.codec, "dvvideo");
    EXPECT_EQ(p.size, "720x480");
    EXPECT_EQ(p.rate, "30000/1001");
    EXPECT_EQ(p.audioCodec, "pcm_s16le");
    EXPECT_EQ(p.sampleRate, 48000);
    EXPECT_NEAR(p.videoDuration, 2.0, 0.1);
    EXPECT_NEAR(p.audioDuration, p.videoDuration, 1.001 / 30);
    EXPECT_EQ(Run("ffmpeg -v error -i '" + out + "' -f null -"), "");
    EXPECT_FALSE(Exists("clip.dv.tmp"));
}

struct RemuxCase {
    const char* name;
    MediaSettingsSystemType system;
    const char* ffmpegTarget;
    bool audioKept;
};

// MPEG files that a target takes as they are are only multiplexed again:
// their video (and, where the target keeps it, their sound) come out byte
// for byte.
TEST_F(ConversionOfMPEG, MPEGThatNeedsNoReEncodingIsOnlyMultiplexedAgain) {
    const RemuxCase cases[] = {
        {"vcd", mediaSettingsSystem_VCD, "-target ntsc-vcd", true},
        {"dvd", mediaSettingsSystem_DVD, "-target ntsc-dvd -b:v 5000000 -maxrate:v 7000000 -c:a mp2 -b:a 192k", false},
    };
    for (const RemuxCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = MakeMovie(std::string("source-") + c.name + ".mpg", "720x480", "30000/1001",
                                             c.ffmpegTarget);
        const TMediaSettingsSystem settings = Preset(c.system, source);
        {
            CMediaConverter converter;
            const TFSSpec spec(source.c_str());
            converter.SetVideoTFSSpec(&spec);
            converter.SetAudioTFSSpec(&spec);
            converter.SetSettings(settings);
            converter.DoPrepare();
            EXPECT_FALSE(converter.GetReEncodeVideo());
            EXPECT_EQ(converter.GetReEncodeAudio(), !c.audioKept);
            EXPECT_EQ(converter.GetTimeForPass0(), 0);
        }
        const std::string out = Path(std::string("remuxed-") + c.name + ".mpg");
        ASSERT_EQ(Convert(source, settings, out), 0);
        auto extract = [&](const std::string& file, const std::string& map, const std::string& format) {
            const std::string es = file + "." + format;
            Run("ffmpeg -v error -y -i '" + file + "' -map " + map + " -c copy -f " + format + " '" + es + "'");
            return ReadFile(es.substr(Path().size() + 1));
        };
        const std::string sourceVideo = extract(source, "0:v", c.system == mediaSettingsSystem_VCD ? "mpeg1video"
                                                                                                    : "mpeg2video");
        ASSERT_GT(sourceVideo.size(), 10000u);
        EXPECT_TRUE(sourceVideo == extract(out, "0:v", c.system == mediaSettingsSystem_VCD ? "mpeg1video"
                                                                                          : "mpeg2video"));
        if (c.audioKept) {
            // The sound before the first picture is left out: what remains
            // is the source's, to its end.
            const std::string sound = extract(source, "0:a", "mp2"), kept = extract(out, "0:a", "mp2");
            ASSERT_GT(kept.size(), sound.size() * 9 / 10);
            EXPECT_EQ(sound.compare(sound.size() - kept.size(), kept.size(), kept), 0);
        }
        Probe p = ProbeFile(out);
        if (!c.audioKept) {
            EXPECT_EQ(p.audioCodec, "ac3");
        }
        EXPECT_NEAR(p.audioDuration, p.videoDuration, 0.05);
        ExpectDiscToolsAccept(c.system, out);
    }
}

// A cancel in the middle of a pass ends every stage thread and leaves
// nothing under the output's name, nor any elementary file.
TEST_F(Conversion, ACancelEndsEveryStageAndLeavesNoOutput) {
    const std::string movie = MakeMovie("long.mp4", "640x480", "25", "-c:v mpeg4 -c:a aac", 6);
    for (MediaSettingsSystemType system : {mediaSettingsSystem_DVD, mediaSettingsSystem_DV}) {
        SCOPED_TRACE(system);
        StepIndicator progress;
        progress.atAmount = 1;
        progress.step = [&] { progress.cancel = true; };
        const std::string out = Path("long.out");
        EXPECT_EQ(Convert(movie, Preset(system, movie), out, &progress), userCanceledErr);
        EXPECT_TRUE(progress.fired);
        for (int i = 0; i < 2000 && LiveThreads() > 1; ++i)
            LXThreadSleep(1);
        EXPECT_EQ(LiveThreads(), 1);
        EXPECT_EQ(Run("ls -A '" + Path() + "'"), "long.mp4\n");
    }
}

// A multiplexed source cut short after it was described: the pass that
// demultiplexes it names it to the user and fails silently.
TEST_F(ConversionOfMPEG, ASourceCutShortMidConversionIsNamed) {
    const std::string source = MakeMovie("Holiday tape.mpg", "352x240", "30000/1001", "-target ntsc-vcd");
    RecordingMessenger messenger;
    const TFSSpec spec(source.c_str());
    CMediaConverter converter;
    converter.SetVideoTFSSpec(&spec);
    converter.SetAudioTFSSpec(&spec);
    converter.SetSettings(Preset(mediaSettingsSystem_SVCD, source));
    converter.SetWorkFolder(TFSSpec(Path().c_str()));
    converter.DoPrepare();
    ASSERT_TRUE(converter.GetReEncodeVideo());
    Watchdog watchdog(120, kConversionTooLong);
    ASSERT_EQ(CodeOf([&] { converter.DoPass0(); }), 0);
    EXPECT_GT(converter.GetNumberOfVideoFrames(), 50);
    ASSERT_EQ(truncate(source.c_str(), 50000 + 17), 0);
    EXPECT_EQ(CodeOf([&] { converter.DoPass1(0, nullptr, false); }), 1);
    ASSERT_EQ(messenger.notes.size(), 1u);
    EXPECT_NE(messenger.notes[0].find("Holiday tape.mpg"), std::string::npos) << messenger.notes[0];
    EXPECT_EQ(Run("ls -A '" + Path() + "'"), "Holiday tape.mpg\n");
}

// The final pass on demand, as the disc image builder reads it: the stream
// read in pieces is the stream that the final pass writes to a file, and a
// read past its end fails with -39 after the bytes that came.
TEST_F(Conversion, TheVirtualFinalPassReadsTheSameStreamInPieces) {
    const std::string movie = MakeMovie("clip.mp4", "320x240", "25", "-c:v mpeg4 -c:a aac");
    const TFSSpec spec(movie.c_str());
    CMediaConverter converter;
    converter.SetVideoTFSSpec(&spec);
    converter.SetAudioTFSSpec(&spec);
    converter.SetSettings(Preset(mediaSettingsSystem_VCD, movie));
    converter.SetWorkFolder(TFSSpec(Path().c_str()));
    Watchdog watchdog(120, kConversionTooLong);
    ASSERT_EQ(CodeOf([&] {
                  converter.DoPrepare();
                  converter.DoPass0();
                  converter.DoPass1(0, nullptr, false);
              }),
              0);
    const SInt64 size = converter.GetMediaSize();
    ASSERT_GT(size, 100000);
    ASSERT_EQ(size % 2324, 0);
    {
        CMediaConverterDataConsumerFile file(TFSSpec(Path("whole.mpg").c_str()), 'MPEG', 'KAVR', false);
        converter.SetDataConsumer(&file);
        ASSERT_EQ(CodeOf([&] { converter.DoPass2(0, nullptr); }), 0);
    }
    const std::string whole = ReadFile("whole.mpg");
    ASSERT_EQ(SInt64(whole.size()), size);
    std::string pieces;
    ASSERT_EQ(CodeOf([&] { converter.StartVirtualPass2(); }), 0);
    std::vector<char> buffer(50000);
    while (SInt64(pieces.size()) + long(buffer.size()) <= size) {
        ASSERT_EQ(CodeOf([&] { converter.ReadVirtualPass2(buffer.data(), long(buffer.size())); }), 0);
        pieces.append(buffer.data(), buffer.size());
    }
    const long rest = long(size - SInt64(pieces.size()));
    EXPECT_EQ(CodeOf([&] { converter.ReadVirtualPass2(buffer.data(), long(buffer.size())); }), eofErr);
    pieces.append(buffer.data(), size_t(rest));
    converter.EndVirtualPass2();
    EXPECT_TRUE(pieces == whole);
    // Reading after the end, or after the pass ended, fails without blocking.
    EXPECT_EQ(CodeOf([&] { converter.ReadVirtualPass2(buffer.data(), 1); }), 'nilP');
}

// DVD pass 1 appends one 72-byte record per video object unit to the
// navigation-pack information file, after what the file already holds.
TEST_F(Conversion, TheFirstPassAppendsTheUnitRecordsToTheInformationFile) {
    const std::string movie = MakeMovie("clip.mp4", "720x480", "30000/1001", "-c:v mpeg4 -c:a aac");
    WriteFile("units.info", "KEEP");
    const TFSSpec spec(movie.c_str()), info(Path("units.info").c_str());
    CMediaConverter converter;
    converter.SetVideoTFSSpec(&spec);
    converter.SetAudioTFSSpec(&spec);
    converter.SetSettings(Preset(mediaSettingsSystem_DVD, movie));
    converter.SetWorkFolder(TFSSpec(Path().c_str()));
    converter.SetNV_PCKInfoTFSSpec(&info);
    Watchdog watchdog(120, kConversionTooLong);
    ASSERT_EQ(CodeOf([&] {
                  converter.DoPrepare();
                  converter.DoPass1(0, nullptr, false);
              }),
              0);
    const long units = converter.GetMediaInformation().GetMediaInformationCount();
    EXPECT_GE(units, 4);
    const std::string written = ReadFile("units.info");
    EXPECT_EQ(written.substr(0, 4), "KEEP");
    // Every record the multiplexer delivered, the closing one at the stream's
    // end among them, which the media information keeps apart.
    EXPECT_EQ((written.size() - 4) % 72, 0u);
    EXPECT_EQ(long(written.size() - 4) / 72, units + 1);
}

// A still picture becomes one intra-coded picture that fits its VBV buffer,
// multiplexed alone; the picture resembles the source.
TEST_F(Conversion, AStillPictureBecomesOnePictureThatFitsItsBuffer) {
    Run("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=1:duration=1 -frames:v 1 '" + Path("still.png") +
        "'");
    const TFSSpec spec(Path("still.png").c_str());
    TMediaSettingsSystem settings = Preset(mediaSettingsSystem_VCD, Path("still.png"));
    settings.video = TMediaSettingsVideoStillPicture(mediaSettingsVideoFormat_MPEG1, mediaSettingsVideoStandard_NTSC,
                                                     352, 240, 1151600, false);
    CMediaConverter converter;
    converter.SetVideoTFSSpec(&spec, true);
    converter.SetSettings(settings);
    converter.SetWorkFolder(TFSSpec(Path().c_str()));
    Watchdog watchdog(120, kConversionTooLong);
    CMediaConverterDataConsumerFile file(TFSSpec(Path("still.mpg").c_str()), 'MPEG', 'KAVR', false);
    converter.SetDataConsumer(&file);
    ASSERT_EQ(CodeOf([&] {
                  converter.DoPrepare();
                  converter.DoPass0();
                  converter.DoPass1(0, nullptr, false);
                  converter.DoPass2(0, nullptr);
              }),
              0);
    EXPECT_EQ(converter.GetNumberOfVideoFrames(), 1);
    const std::string elementary = ReadFile("still.vcd.m1v");
    EXPECT_GT(elementary.size(), 1000u);
    EXPECT_LE(elementary.size(), size_t(settings.video.vbvBufferSize));
    Probe p = ProbeFile(Path("still.mpg"));
    EXPECT_EQ(p.codec, "mpeg1video");
    EXPECT_EQ(p.size, "352x240");
    EXPECT_EQ(Run("ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 '" +
                  Path("still.mpg") + "'"),
              "1\n");
    EXPECT_GT(PSNR(Path("still.png"), Path("still.mpg"), "352x240"), 25.0);
}

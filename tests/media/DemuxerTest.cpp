/*
 * Checks that a demultiplexer takes MPEG program streams apart into the elementary streams they
 * were made from. Each run reads a whole stream from memory and gathers the output by stream
 * number, video under 0xE0 and audio under 0xC0. The streams come from ffmpeg, from the project's
 * own multiplexer and, for the timing tests, from packets built by hand. Runs that compare bytes
 * or count the frames kept turn resynchronising off, because it adds silent frames to the audio;
 * the last test leaves it on to measure that padding.
 */
#include "src/media/streams/CDemuxer.h"
#include "src/media/streams/CDemuxerControl.h"
#include "src/media/streams/CDemuxerInput.h"
#include "src/media/streams/CDemuxerOutput.h"
#include "src/media/streams/CMuxer.h"
#include "src/media/streams/CMuxerDataStream.h"
#include "src/media/streams/CMuxerInputAC3Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Video.h"
#include "src/media/streams/CMuxerOutput.h"
#include "tests/media/DemuxerDoubles.h"
#include "tests/media/MPEGStreamFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

using mediatest::Bytes;
using mediatest::MemoryInput;
using mediatest::StreamCollector;

// The drift starts at -1 so that a test expecting at least 0 also fails when no drift was ever
// reported. The MPEG-2 flag likewise stays false unless the demultiplexer sets it.
class DriftRecorder : public CDemuxerControl {
public:
    void SetDemuxerAudioDrift(long value) override { drift = value; }
    void SetIsMPEG2() override { mpeg2 = true; }
    long drift = -1;
    bool mpeg2 = false;
};

class Demuxing : public MPEGStreamFixture {
protected:
    // Our elementary streams of a program stream, and ffmpeg's copies of them.
    void ExpectSameAsCopy(const std::string& program, const std::string& audioFormat, bool mpeg2) {
        // One ffmpeg run writes both reference copies without re-encoding, so they can be compared
        // byte for byte with our output.
        Run("timeout 120 ffmpeg -nostdin -v error -y -i '" + program + "' -map 0:v -c copy -f " +
            (mpeg2 ? "mpeg2video" : "mpeg1video") + " '" + Path("copy.video") + "' -map 0:a -c copy -f " + audioFormat +
            " '" + Path("copy.audio") + "'");
        MemoryInput input(ReadBytes(program));
        StreamCollector output;
        DriftRecorder control;
        CDemuxer demuxer(&control, &input, &output);
        demuxer.AllowResync(false);
        ASSERT_EQ(demuxer.Demux(false), 0);
        EXPECT_EQ(output.streams[0xE0], ReadBytes(Path("copy.video")));
        EXPECT_EQ(output.streams[0xC0], ReadBytes(Path("copy.audio")));
        EXPECT_EQ(control.mpeg2, mpeg2);
    }
};

TEST_F(Demuxing, SystemStreamMadeByFFmpeg) {
    StreamSet s = MakeVideoCDStreams();
    Run("timeout 120 ffmpeg -nostdin -v error -y -i '" + s.video + "' -i '" + s.audio +
        "' -map 0 -map 1 -c copy -f mpeg '" + Path("ff.mpg") + "'");
    ExpectSameAsCopy(Path("ff.mpg"), "mp2", false);
}

TEST_F(Demuxing, VOBMadeByFFmpeg) {
    StreamSet s = MakeDVDStreams();
    Run("timeout 120 ffmpeg -nostdin -v error -y -i '" + s.video + "' -i '" + s.audio +
        "' -map 0 -map 1 -c copy -f vob '" + Path("ff.vob") + "'");
    ExpectSameAsCopy(Path("ff.vob"), "ac3", true);
}

TEST_F(Demuxing, ElementaryStreamsSurviveARoundTripThroughFFmpeg) {
    // The streams come back as they went in.
    StreamSet s = MakeDVDStreams();
    Run("timeout 120 ffmpeg -nostdin -v error -y -i '" + s.video + "' -i '" + s.audio +
        "' -map 0 -map 1 -c copy -f vob '" + Path("ff.vob") + "'");
    MemoryInput input(ReadBytes(Path("ff.vob")));
    StreamCollector output;
    // The control is optional: with a null one the demultiplexer still runs and has nobody to
    // report drift or format to.
    CDemuxer demuxer(nullptr, &input, &output);
    demuxer.AllowResync(false);
    ASSERT_EQ(demuxer.Demux(false), 0);
    EXPECT_EQ(output.streams[0xE0], ReadBytes(s.video));
    EXPECT_EQ(output.streams[0xC0], ReadBytes(s.audio));
}

class FileDataStream : public CMuxerDataStream {
public:
    explicit FileDataStream(const std::string& path) : CMuxerDataStream(65536), fIn(path, std::ios::binary) {}
    // The count goes in as the room in the buffer and comes back as the bytes read. The end of the
    // file is a short or zero count with result 0, not an error.
    long ReadData(void* buffer, long& count) override {
        fIn.read(static_cast<char*>(buffer), count);
        count = static_cast<long>(fIn.gcount());
        return 0;
    }

private:
    std::ifstream fIn;
};

class ByteSink : public CMuxerOutput {
public:
    long PutData(const void* data, long count) override {
        const auto* bytes = static_cast<const unsigned char*>(data);
        stream.insert(stream.end(), bytes, bytes + count);
        return 0;
    }
    Bytes stream;
};

TEST_F(Demuxing, OurOwnStreamsSplitBackIntoTheirSources) {
    struct Case {
        bool dvd;
        const char* audioFormat;
    };
    for (const Case& c : {Case{false, "mp2"}, Case{true, "ac3"}}) {
        StreamSet s = c.dvd ? MakeDVDStreams(2) : MakeVideoCDStreams(2);
        FileDataStream video(s.video), audio(s.audio);
        CMuxerInputMPEG1Video videoInput(&video, 0xE0, 1, c.dvd ? 232 : 46, false, c.dvd, c.dvd ? 2048 : 2324, 0);
        // Both audio inputs are built over the same file stream, but only the one that fits the
        // format is added to the multiplexer below.
        CMuxerInputMPEG1Audio mp2Input(&audio, 0xC0, 0, 32, 2324, 0);
        CMuxerInputAC3Audio ac3Input(&audio, 0xBD, 1, 58, 2048, 0);
        ByteSink sink;
        CMuxer muxer(c.dvd ? 1260000 : 176400, c.dvd ? 2048 : 2352);
        muxer.SetMPEGFormat(c.dvd ? muxerFormat_MPEG2 : muxerFormat_MPEG1);
        muxer.SetMaxOverrunsPerSecond(100);
        muxer.AddInput(&videoInput);
        // The cast gives both branches a common type; pointers to two different input classes
        // would not compile in one conditional expression.
        muxer.AddInput(c.dvd ? static_cast<CMuxerInput*>(&ac3Input) : &mp2Input);
        muxer.SetOutput(&sink);
        ASSERT_EQ(muxer.Prepare(0, 0), 0);
        ASSERT_EQ(muxer.Mux(), 0);

        MemoryInput input(sink.stream);
        StreamCollector output;
        DriftRecorder control;
        CDemuxer demuxer(&control, &input, &output);
        demuxer.AllowResync(false);
        ASSERT_EQ(demuxer.Demux(false), 0);
        EXPECT_EQ(output.streams[0xE0], ReadBytes(s.video)) << c.audioFormat;
        // AC-3 went in under 0xBD, yet it comes out under 0xC0 just as MP2 does, so one check
        // serves both formats.
        EXPECT_EQ(output.streams[0xC0], ReadBytes(s.audio)) << c.audioFormat;
        // Our pictures at GOP starts carry decoding times: a chunk per group of pictures.
        EXPECT_GT(output.chunks[0xE0], 1) << c.audioFormat;
        EXPECT_GE(control.drift, 0) << c.audioFormat;

        // ffmpeg splits our stream into the same sources.
        std::ofstream(Path("ours.mpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(sink.stream.data()), static_cast<std::streamsize>(sink.stream.size()));
        // The temporary file stream above is closed at the end of its statement, so the data is
        // complete on disk before ffmpeg opens it.
        Run("timeout 120 ffmpeg -nostdin -v error -y -i '" + Path("ours.mpg") + "' -map 0:v -c copy -f " +
            (c.dvd ? "mpeg2video" : "mpeg1video") + " '" + Path("copy.video") + "' -map 0:a -c copy -f " +
            c.audioFormat + " '" + Path("copy.audio") + "'");
        EXPECT_EQ(ReadBytes(Path("copy.video")), ReadBytes(s.video)) << c.audioFormat;
        EXPECT_EQ(ReadBytes(Path("copy.audio")), ReadBytes(s.audio)) << c.audioFormat;
    }
}

} // namespace

namespace {

// An MPEG-1 packet with a PTS.
Bytes TimedPacket(unsigned char id, SInt64 pts, const Bytes& payload) {
    // The 33-bit time is split into 3, 15 and 15 bits, each group followed by a marker bit of 1.
    // For 135000 the five bytes are 21 00 09 1E B1: the middle group holds 4 (4 * 32768 = 131072)
    // and the last holds 3928.
    Bytes body = {static_cast<unsigned char>(0x21 | ((pts >> 29) & 0x0E)), static_cast<unsigned char>(pts >> 22),
                  static_cast<unsigned char>(((pts >> 14) & 0xFE) | 1), static_cast<unsigned char>(pts >> 7),
                  static_cast<unsigned char>(((pts << 1) & 0xFE) | 1)};
    body.insert(body.end(), payload.begin(), payload.end());
    // The length field counts the five time bytes and the payload. It has 16 bits, so the body
    // must stay below 65536 bytes; 30 audio frames make 20165.
    Bytes p = {0, 0, 1, id, static_cast<unsigned char>(body.size() >> 8), static_cast<unsigned char>(body.size())};
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

TEST(DemuxerDrift, AudioIsLinedUpWithTheFirstDisplayedPicture) {
    struct Case {
        const char* name;
        unsigned temporalReference;
        SInt64 audioLead; // how much earlier the audio starts
        long drift;
        size_t framesKept;
    };
    // The drift is how far the audio starts after the first displayed picture. In the first case
    // 45000 / 2160 is 20.8, so 21 frames go, and 21 * 2160 - 45000 leaves 360. In the second, the
    // time stamp belongs to the picture shown third, so display begins two pictures of 3003 ticks
    // earlier, 6006 before the audio, and no frame is dropped.
    const Case cases[] = {
        {"audio 45000 ticks early: 21 frames of 2160 dropped", 0, 45000, 360, 9},
        {"first picture displayed third", 2, 0, 6006, 30},
    };
    for (const Case& c : cases) {
        // The temporal reference has ten bits, the upper eight in one byte and the lower two at
        // the top of the next: 2 gives 00 and 88, the 8 being the picture type.
        Bytes video = {0, 0, 1, 0xB3, 0x16, 0x00, 0xF0, 0xC4, 0x02, 0xCF, 0x60, 0x00, 0, 0, 1, 0xB8, 0, 8, 0, 0x40,
                       0, 0, 1, 0, static_cast<unsigned char>(c.temporalReference >> 2),
                       static_cast<unsigned char>((c.temporalReference & 3) << 6 | 1 << 3), 0xFF, 0xF8};
        Bytes frame(672, 0);
        frame[0] = 0xFF, frame[1] = 0xFD, frame[2] = 0xB4, frame[3] = 0x04;
        Bytes audio;
        for (int i = 0; i < 30; ++i) audio.insert(audio.end(), frame.begin(), frame.end());
        Bytes stream = {0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0x1B, 0x91};
        // Both times count from the same 90 kHz clock, so a lead of 45000 puts the audio at 90000,
        // half a second before the video.
        Bytes v = TimedPacket(0xE0, 135000, video), a = TimedPacket(0xC0, 135000 - c.audioLead, audio);
        stream.insert(stream.end(), v.begin(), v.end());
        stream.insert(stream.end(), a.begin(), a.end());
        MemoryInput input(stream);
        StreamCollector output;
        DriftRecorder control;
        CDemuxer demuxer(&control, &input, &output);
        demuxer.AllowResync(false);
        ASSERT_EQ(demuxer.Demux(false), 0) << c.name;
        EXPECT_EQ(control.drift, c.drift) << c.name;
        EXPECT_EQ(output.streams[0xC0].size(), c.framesKept * 672) << c.name;
    }
}

TEST(DemuxerDrift, ResynchronisingPadsTheAudioWithSilence) {
    // Ten pictures of 3003 ticks against one audio frame: silent frames follow
    // it until the audio lasts as long as the video.
    Bytes video = {0, 0, 1, 0xB3, 0x16, 0x00, 0xF0, 0xC4, 0x02, 0xCF, 0x60, 0x00};
    // The temporal references run from 0 to 9 in stream order, so the pictures are shown in the
    // order they are stored.
    for (unsigned i = 0; i < 10; ++i) {
        Bytes picture = {0, 0, 1, 0, static_cast<unsigned char>(i >> 2), static_cast<unsigned char>((i & 3) << 6 | 1 << 3), 0xFF, 0xF8};
        video.insert(video.end(), picture.begin(), picture.end());
    }
    Bytes frame(672, 0);
    frame[0] = 0xFF, frame[1] = 0xFD, frame[2] = 0xB4, frame[3] = 0x04;
    Bytes stream = {0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0x1B, 0x91};
    Bytes v = TimedPacket(0xE0, 90000, video), a = TimedPacket(0xC0, 90000, frame);
    stream.insert(stream.end(), v.begin(), v.end());
    stream.insert(stream.end(), a.begin(), a.end());
    MemoryInput input(stream);
    StreamCollector output;
    CDemuxer demuxer(nullptr, &input, &output);
    // AllowResync is not called here, so this run relies on resynchronising being on by default.
    ASSERT_EQ(demuxer.Demux(false), 0);
    // 30030 ticks of video: the frame of 2160 and 13 silent ones of 732 bytes.
    EXPECT_EQ(output.streams[0xC0].size(), 672u + 13 * 732);
}

} // namespace

// Broken, truncated and lying streams: every failure is the documented code,
// never a fault or a hang.
#include "src/foundation/core/LException.h"
#include "src/media/streams/CDemuxer.h"
#include "tests/media/DemuxerDoubles.h"
#include "src/media/streams/CDemuxerControl.h"
#include "src/media/streams/CDemuxerInput.h"
#include "src/media/streams/CDemuxerOutput.h"
#include "src/media/streams/CMuxer.h"
#include "src/media/streams/CMuxerDataStream.h"
#include "src/media/streams/CMuxerInputAC3Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Video.h"
#include "src/media/streams/CMuxerOutput.h"
#include "tests/media/MPEGStreamFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

using mediatest::Bytes;
using mediatest::MemoryInput;
using Collector = mediatest::StreamCollector;

class MemoryStream : public CMuxerDataStream {
public:
    explicit MemoryStream(Bytes data) : CMuxerDataStream(4096), fData(std::move(data)) {}
    // On entry count is the number of bytes wanted, on return the number delivered. The end of the
    // data is a count of 0 with result 0, not an error: twelve bytes read eight at a time give 8,
    // 4, 0.
    long ReadData(void* buffer, long& count) override {
        long n = std::min<long>(count, static_cast<long>(fData.size() - fAt));
        if (n > 0) std::memcpy(buffer, fData.data() + fAt, static_cast<size_t>(n));
        fAt += static_cast<size_t>(n);
        count = n;
        return 0;
    }

private:
    // A copy of its own, so a test may pass a temporary.
    Bytes fData;
    size_t fAt = 0;
};

class Discard : public CMuxerOutput {
public:
    // Accepts everything, so a failing run can only come from the input or the muxer.
    long PutData(const void*, long) override { return 0; }
};

Bytes Packet(unsigned char id, Bytes body) {
    // The length is 16 bits, high byte first, and counts the body without these six bytes. A body
    // above 65535 bytes would get a wrong length.
    Bytes p = {0, 0, 1, id, static_cast<unsigned char>(body.size() >> 8), static_cast<unsigned char>(body.size())};
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An MPEG-1 pack header of twelve bytes with clock 0. The last three bytes hold the rate between
// two marker bits: 0x1B91 >> 1 = 3528 units of 50 bytes, or 176400 bytes per second.
const Bytes kPack1 = {0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0x1B, 0x91};
// An MPEG-1 packet without time stamps.
Bytes Plain(unsigned char id, Bytes payload) {
    // A single 0x0F stands in place of the time stamps, so each packet body is one byte longer
    // than its payload.
    payload.insert(payload.begin(), 0x0F);
    return Packet(id, payload);
}

TEST(MPEGBadInput, DemuxerOnBrokenStreams) {
    struct Case {
        const char* name;
        Bytes stream;
        long result;
        // Payload bytes delivered for stream 0xE0 alone, without packet headers.
        size_t videoBytes;
    };
    // The data ending inside a header or packet gives -39; garbage, empty packets and a misfit
    // header give 0 and deliver nothing. In the case of the other stream, the payload of 0xE1 is
    // searched for start codes too: the 0xE0 packet inside it has length 2, the 0x0F and one byte
    // of data, and the real packet adds another byte, so two arrive.
    const Case cases[] = {
        {"empty", {}, 0, 0},
        {"garbage without start codes", Bytes(5000, 0x5A), 0, 0},
        {"pack header cut short", {0, 0, 1, 0xBA, 0x21, 0}, -39, 0},
        {"packet longer than the stream", Join({kPack1, {0, 0, 1, 0xE0, 0x10, 0x00, 0x0F, 1, 2}}), -39, 0},
        {"length field cut off", Join({kPack1, {0, 0, 1, 0xE0, 0x10}}), -39, 0},
        {"zero-length packets", Join({kPack1, {0, 0, 1, 0xE0, 0, 0, 0, 0, 1, 0xC0, 0, 0}}), 0, 0},
        {"system header cut short", Join({kPack1, {0, 0, 1, 0xBB, 0, 12, 1}}), -39, 0},
        {"plain video", Join({kPack1, Plain(0xE0, {1, 2, 3, 4})}), 0, 4},
        {"MPEG-2 header longer than its packet",
         Join({kPack1, Packet(0xE0, {0x81, 0x80, 0xF0, 0x21, 0, 1, 0, 1, 9, 9})}), 0, 0},
        {"stuffing only", Join({kPack1, Packet(0xE0, Bytes(30, 0xFF))}), 0, 0},
        {"other streams are scanned through", Join({kPack1, Plain(0xE1, {0, 0, 1, 0xE0, 0, 2, 0x0F, 7}), Plain(0xE0, {5})}), 0, 2},
        {"private stream with an unknown sub-stream", Join({kPack1, Plain(0xBD, {0x20, 1, 0, 1, 9})}), 0, 0},
        {"AC-3 sub-stream with a lying pointer", Join({kPack1, Plain(0xBD, {0x80, 1, 0xFF, 0xFF, 9})}), 0, 0},
        {"lying start codes only", Bytes{0, 0, 1, 0xB3, 0, 0, 1, 0, 0, 0, 1, 0xB8, 0, 0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        // Input, collector and demuxer are made anew for each case, so no buffered data carries
        // over to the next.
        MemoryInput input(c.stream);
        Collector output;
        CDemuxer demuxer(nullptr, &input, &output);
        EXPECT_EQ(demuxer.Demux(false), c.result) << c.name;
        EXPECT_EQ(output.streams[0xE0].size(), c.videoBytes) << c.name;
    }
}

TEST(MPEGBadInput, DemuxerOutputFailureEndsTheRun) {
    MemoryInput input(Join({kPack1, Plain(0xE0, {1, 2, 3, 4})}));
    Collector output;
    // The stream itself is good, the same as the plain video case above, so the collector's code
    // must come back from Demux unchanged.
    output.failWith = -34;
    CDemuxer demuxer(nullptr, &input, &output);
    EXPECT_EQ(demuxer.Demux(false), -34);
}

// A picture: start code, temporal reference and coding type, a few bytes of data.
Bytes Picture(unsigned temporalReference, unsigned type) {
    // The temporal reference has ten bits: the upper eight fill the first byte, the lower two the
    // top of the second, with the coding type in the three bits below. Reference 5 with type 2
    // gives 01 50.
    return {0, 0, 1, 0, static_cast<unsigned char>(temporalReference >> 2),
            static_cast<unsigned char>((temporalReference & 3) << 6 | type << 3), 0xFF, 0xF8, 1, 2, 3, 4};
}

const Bytes kSequence = {0, 0, 1, 0xB3, 0x16, 0x00, 0xF0, 0xC4, 0x02, 0xCF, 0x60, 0x00};
// Time code zero with its marker bit 0x08; 0x40 marks the GOP as closed.
const Bytes kGOP = {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x40};

long MuxVideo(const Bytes& stream) {
    MemoryStream data(stream);
    CMuxerInputMPEG1Video video(&data, 0xE0, 1, 46, false, false, 2324, 0);
    Discard sink;
    // The muxer receives only the addresses of the input and the sink. It is declared last and so
    // destroyed first, while both still exist.
    CMuxer muxer(176400, 2352);
    // A second holds 176400 / 2352 = 75 sectors, so an allowance of 100 keeps late packets from
    // deciding the result.
    muxer.SetMaxOverrunsPerSecond(100);
    muxer.AddInput(&video);
    muxer.SetOutput(&sink);
    // An error may come from either step; Mux runs only after Prepare has succeeded.
    if (long result = muxer.Prepare(0, 0)) return result;
    return muxer.Mux();
}

TEST(MPEGBadInput, VideoFrameCutter) {
    struct Case {
        const char* name;
        Bytes stream;
        long result;
    };
    // The references of a GOP are checked when the next one begins, so the faulty cases end with
    // another GOP and the last GOP with references 0 and 5 passes. The upper limit is checked
    // without waiting for that: reference 200 fails even in the last GOP.
    const Case cases[] = {
        {"nothing", {}, -39},
        {"garbage without a sequence header", Bytes(10000, 0x33), -39},
        {"sequence header without pictures", kSequence, -39},
        {"a good GOP behind garbage", Join({Bytes(777, 0x42), kSequence, kGOP, Picture(0, 1), Picture(1, 2), kGOP, Picture(0, 1)}), 0},
        {"temporal references 0, 1, 1", Join({kSequence, kGOP, Picture(0, 1), Picture(1, 2), Picture(1, 2), kGOP, Picture(0, 1)}), -18774},
        {"temporal reference 0 missing", Join({kSequence, kGOP, Picture(1, 1), kGOP, Picture(0, 1)}), -18774},
        {"temporal reference above 128", Join({kSequence, kGOP, Picture(0, 1), Picture(200, 2)}), -18774},
        {"the last GOP is not checked", Join({kSequence, kGOP, Picture(0, 1), Picture(5, 2)}), 0},
        {"forbidden frame-rate code", Join({Bytes{0, 0, 1, 0xB3, 0x16, 0x00, 0xF0, 0xCF, 0x02, 0xCF, 0x60, 0x00}, kGOP, Picture(0, 1)}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MuxVideo(c.stream), c.result) << c.name;
}

TEST(MPEGBadInput, AudioFrameCutters) {
    struct Case {
        const char* name;
        bool ac3;
        Bytes stream;
        long result;
    };
    Bytes layerTwo(672, 0);
    // 0xB4 means 224 kbit/s at 48 kHz in Layer II, which makes a frame of 144 × 224000 / 48000 =
    // 672 bytes, the size of the buffer.
    layerTwo[0] = 0xFF, layerTwo[1] = 0xFD, layerTwo[2] = 0xB4, layerTwo[3] = 0x04;
    // Data too short for a header gives -39; enough data without a usable header gives -18775.
    // Once a valid header is found, garbage before it or a frame cut to 300 of its 672 bytes no
    // longer fails the run.
    const Case cases[] = {
        {"empty MPEG audio", false, {}, -39},
        {"too short for a header", false, {0xFF, 0xFD, 0xB4}, -39},
        {"MPEG audio garbage", false, Bytes(3000, 0x11), -18775},
        {"free-format header", false, Join({{0xFF, 0xFD, 0x04, 0x04}, Bytes(100, 0)}), -18775},
        {"one frame behind garbage", false, Join({Bytes(20, 0x11), layerTwo}), 0},
        {"a frame cut short", false, Bytes(layerTwo.begin(), layerTwo.begin() + 300), 0},
        {"AC-3 garbage", true, Bytes(3000, 0x11), -18775},
        {"AC-3 with a reserved rate", true, Join({{0x0B, 0x77, 0, 0, 0xDE, 0x40, 0x40, 0}, Bytes(100, 0)}), -18775},
    };
    for (const Case& c : cases) {
        MemoryStream data(c.stream);
        CMuxerInputMPEG1Audio mp2(&data, 0xC0, 0, 32, 2324, 0);
        CMuxerInputAC3Audio ac3(&data, 0xBD, 1, 58, 2048, 0);
        Discard sink;
        CMuxer muxer(1260000, 2048);
        muxer.SetMPEGFormat(muxerFormat_MPEG2);
        muxer.SetMaxOverrunsPerSecond(100);
        // Both inputs exist in each case, but only the chosen one joins the muxer. The cast is
        // needed because pointers to two different derived classes have no common type for the
        // conditional.
        muxer.AddInput(c.ac3 ? static_cast<CMuxerInput*>(&ac3) : &mp2);
        muxer.SetOutput(&sink);
        long result = muxer.Prepare(0, 0);
        if (result == 0) result = muxer.Mux();
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST(MPEGBadInput, LateDataBeyondTheAllowance) {
    // Pictures of nine sectors each at a Video CD's rate fall further behind
    // the clock with every picture: each slot of the 75 in a second of clock
    // time is a late packet.
    struct Case {
        long allowance;
        long result;
    };
    // The allowances lie on both sides of 75: 0 and 60 are exceeded within the first second of
    // clock time, 100 cannot be.
    for (const Case& c : {Case{0, -18771}, Case{60, -18771}, Case{100, 0}}) {
        Bytes stream = kSequence;
        for (int gop = 0; gop < 30; ++gop) {
            stream.insert(stream.end(), kGOP.begin(), kGOP.end());
            // One picture per GOP with reference 0, so the check of temporal references passes and
            // only lateness can fail.
            Bytes picture = Picture(0, 1);
            // 20000 bytes fill nine sectors of 2324. At about 30 pictures per second that asks for
            // some 270 sectors where the clock allows 75. The filler 0x55 contains no start code.
            picture.resize(20000, 0x55);
            stream.insert(stream.end(), picture.begin(), picture.end());
        }
        MemoryStream data(stream);
        CMuxerInputMPEG1Video video(&data, 0xE0, 1, 46, false, false, 2324, 0);
        Discard sink;
        CMuxer muxer(176400, 2352);
        muxer.SetMaxOverrunsPerSecond(c.allowance);
        muxer.AddInput(&video);
        muxer.SetOutput(&sink);
        // Preparing must succeed in all cases; the lateness shows up only in Mux.
        ASSERT_EQ(muxer.Prepare(0, 1), 0);
        EXPECT_EQ(muxer.Mux(), c.result) << c.allowance;
    }
}

class MPEGTruncated : public MPEGStreamFixture {};

TEST_F(MPEGTruncated, ProgramStreamCutAnywhere) {
    StreamSet s = MakeDVDStreams(0.5);
    // Both streams are copied into the program stream without encoding them again. The test needs
    // ffmpeg on the machine, and timeout ends a run that hangs after 120 seconds.
    Run("timeout 120 ffmpeg -nostdin -v error -y -i '" + s.video + "' -i '" + s.audio +
        "' -map 0 -map 1 -c copy -f vob '" + Path("ff.vob") + "'");
    Bytes whole = ReadBytes(Path("ff.vob"));
    // Also a guard for the cuts below, which would otherwise run past the end of a short or empty
    // file.
    ASSERT_GT(whole.size(), 20000u);
    // Cut inside a pack header, a packet header and a payload: the end of the
    // data inside a packet is -39, and nothing buffered is passed on.
    for (size_t cut : {size_t(6), size_t(14 + 5), size_t(2048 + 100), whole.size() - 1000}) {
        // The pack header takes 14 bytes, so a cut at 6 splits it and a cut at 19 leaves five
        // bytes of the start code and length that follow. 2148 lies 100 bytes into the second
        // sector, and the last cut falls inside the final one.
        MemoryInput input(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        Collector output;
        CDemuxer demuxer(nullptr, &input, &output);
        EXPECT_EQ(demuxer.Demux(false), -39) << cut;
    }
}

} // namespace

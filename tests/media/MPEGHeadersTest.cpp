/*
 * Checks the CMPEGTool header parsers in two ways: with bytes built by hand, whose expected values
 * can be worked out on paper, and with streams that ffmpeg makes and ffprobe reads back. A test
 * puts the bytes in a buffer, wraps it in a BitIO and lets a parser fill an info struct or time
 * stamps; some tests also check where the reader stops. The encoder tests walk a stream from
 * header to header, so a wrong length shows up as a wrong count. Durations are in ticks of 1/90000
 * second.
 */
#include "src/media/streams/CMPEGTool.h"
#include "tests/media/MPEGStreamFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(MPEGHeaders, LayerTwoFrameHeaders) {
    struct Case {
        Bytes header;
        int frameBytes, duration, sampleRate, bitRate, skipped;
    };
    // 0xB2 selects 224 kbit/s and 44100 Hz with the padding bit set: 144 * 224000 / 44100 is 731
    // whole bytes, and padding makes it 732. 0xB4 selects 48000 Hz without padding, exactly 672
    // bytes.
    const Case cases[] = {
        {{0xFF, 0xFD, 0xB2, 0x04}, 732, 2351, 44100, 224, 0},
        {{0xFF, 0xFD, 0xB4, 0x04}, 672, 2160, 48000, 224, 0},
        {{0x00, 0x12, 0xFF, 0xFC, 0xB4, 0x04}, 672, 2160, 48000, 224, 2}, // behind garbage, with CRC
        {{0xFF, 0xFD, 0x04, 0x04}, 0, 0, 0, 0, 0},                      // free format: no length
        {{0xFF, 0xFD, 0xBC, 0x04}, 0, 0, 0, 0, 0},                      // reserved sampling rate
        {{0x12, 0x34, 0x56, 0x78}, 0, 0, 0, 0, 0},                      // no header at all
    };
    for (const Case& c : cases) {
        Bytes data = c.header;
        BitIO io(data.data(), data.size());
        MPEGTool_AudioFrameInfo info;
        // The return value is the unrounded duration, 2351.02 ticks at 44100 Hz, where
        // frameDuration holds 2351. Sums over many frames need the unrounded one.
        double exact = CMPEGTool::GetAudioInfo(&io, &info);
        EXPECT_EQ(info.frameDuration, c.duration);
        if (!c.duration) continue;
        EXPECT_EQ(info.frameBytes, c.frameBytes);
        EXPECT_EQ(info.frameLength, c.frameBytes);
        EXPECT_EQ(info.sampleRate, c.sampleRate);
        EXPECT_EQ(info.bitRate, c.bitRate);
        EXPECT_EQ(info.layer, 2);
        EXPECT_EQ(info.skippedBytes, c.skipped);
        EXPECT_DOUBLE_EQ(exact, 90000.0 * 1152 / c.sampleRate);
        EXPECT_EQ(io.GetBytePosition(), static_cast<unsigned long>(c.skipped + 3));
    }
}

TEST(MPEGHeaders, AC3FrameHeaders) {
    struct Case {
        Bytes header;
        int frameBytes, bitRate, sampleRate, channels, swapped;
    };
    // Byte 4 holds the rate in its top two bits and the frame-size code in the other six. 0x5F is
    // 44100 Hz with code 31: 448000 * 1536 / 44100 / 16 is 975 words, and the odd code adds one,
    // so 1952 bytes. The top three bits of byte 6 give the channel layout.
    const Case cases[] = {
        {{0x0B, 0x77, 0, 0, 0x1C, 0x40, 0x40, 0}, 1536, 384000, 48000, 2, 0},
        {{0x0B, 0x77, 0, 0, 0x1E, 0x40, 0x40, 0}, 1792, 448000, 48000, 2, 0},
        {{0x0B, 0x77, 0, 0, 0x1F, 0x40, 0xE0, 0}, 1792, 448000, 48000, 5, 0},
        {{0x0B, 0x77, 0, 0, 0x5F, 0x40, 0x20, 0}, 1952, 448000, 44100, 1, 0},
        {{0x0B, 0x77, 0, 0, 0x9E, 0x40, 0x40, 0}, 2688, 448000, 32000, 2, 0},
        {{0x77, 0x0B, 0, 0, 0x40, 0x1E, 0, 0x40}, 1792, 448000, 48000, 2, 1},
        {{0x0B, 0x77, 0, 0, 0xDC, 0x40, 0x40, 0}, 0, 0, 0, 0, 0}, // reserved rate
        {{0x0B, 0x77, 0, 0, 0x3F, 0x40, 0x40, 0}, 0, 0, 0, 0, 0}, // frame-size code 63
        {{0x0B, 0x78, 0, 0, 0x1C, 0x40, 0x40, 0}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Bytes data = c.header;
        BitIO io(data.data(), data.size());
        MPEGTool_AC3AudioFrameInfo info;
        CMPEGTool::GetAC3AudioInfo(&io, &info);
        EXPECT_EQ(info.frameBytes, c.frameBytes);
        EXPECT_EQ(info.bitRate, c.bitRate);
        EXPECT_EQ(info.sampleRate, c.sampleRate);
        EXPECT_EQ(info.channels, c.channels);
        // Rounded to the nearest tick: 3134.69 becomes 3135 at 44100 Hz. Rejected headers have a
        // zero rate and must stay out of the division.
        EXPECT_EQ(info.frameDuration, c.frameBytes ? int(0.5 + 1536.0 * 90000 / c.sampleRate) : 0);
        if (c.frameBytes) {
            EXPECT_EQ(info.byteSwapped, c.swapped);
        }
    }
}

// Writes a time stamp field the way a multiplexer does: prefix, then the clock.
void PutStamp(BitIO& io, unsigned prefix, SInt64 t) {
    // The 33-bit clock goes out as 3, 15 and 15 bits, each group followed by a marker bit: five
    // bytes with the prefix. For 2^32 + 12345 the groups are 4, 0 and 12345.
    io.PutBits(4, prefix);
    io.PutBits(3, static_cast<unsigned long>(t >> 30 & 7));
    io.PutBits(1, 1);
    io.PutBits(15, static_cast<unsigned long>(t >> 15 & 0x7FFF));
    io.PutBits(1, 1);
    io.PutBits(15, static_cast<unsigned long>(t & 0x7FFF));
    io.PutBits(1, 1);
}

TEST(MPEGHeaders, PESTimeStamps) {
    const SInt64 kPTS = (SInt64(1) << 32) + 12345, kDTS = 90000;
    struct Case {
        const char* name;
        bool mpeg2;
        unsigned flags; // 2 PTS, 3 both, 1 forbidden
        int stuffing;
        bool stdField;
    };
    const Case cases[] = {
        {"MPEG-2 PTS", true, 2, 0, false},          {"MPEG-2 both with stuffing", true, 3, 3, false},
        {"MPEG-2 forbidden flags 01", true, 1, 0, false}, {"MPEG-2 no stamps", true, 0, 2, false},
        {"MPEG-1 STD and both", false, 3, 2, true},  {"MPEG-1 PTS", false, 2, 0, false},
        {"MPEG-1 nothing", false, 0, 1, false},
    };
    for (const Case& c : cases) {
        Bytes data(64, 0xEE);
        BitIO out(data.data(), data.size());
        if (c.mpeg2) {
            out.PutBits(8, 0x81);
            out.PutBits(2, c.flags);
            out.PutBits(6, 0);
            // The header length counts the stamps and the stuffing behind them. With the forbidden
            // flags 01 a stamp is still written and counted: the parser must report none, yet step
            // over its five bytes.
            int stamps = c.flags == 2 ? 5 : c.flags == 3 ? 10 : c.flags == 1 ? 5 : 0;
            out.PutBits(8, static_cast<unsigned long>(stamps + c.stuffing));
            if (c.flags >= 2) PutStamp(out, c.flags == 3 ? 3 : 2, kPTS);
            if (c.flags == 3) PutStamp(out, 1, kDTS);
            if (c.flags == 1) PutStamp(out, 1, kDTS);
            for (int i = 0; i < c.stuffing; ++i) out.PutByte(0xFF);
        } else {
            // MPEG-1 has no length byte. Stuffing comes first, then the optional STD field, then
            // the stamps or a lone 0x0F; the leading bits tell these apart.
            for (int i = 0; i < c.stuffing; ++i) out.PutByte(0xFF);
            if (c.stdField) out.PutBits(16, 0x4000 | 0x2000 | 46);
            if (c.flags == 0) out.PutByte(0x0F);
            if (c.flags >= 2) PutStamp(out, c.flags == 3 ? 3 : 2, kPTS);
            if (c.flags == 3) PutStamp(out, 1, kDTS);
        }
        unsigned long payload = out.GetBytePosition();
        BitIO io(data.data(), data.size());
        // Starting at -1 proves that the call itself sets absent stamps to 0.
        SInt64 dts = -1, pts = -1;
        CMPEGTool::GetDtsPts(&io, &dts, &pts, 0);
        EXPECT_EQ(pts, c.flags >= 2 ? kPTS : 0) << c.name;
        EXPECT_EQ(dts, c.flags == 3 ? kDTS : 0) << c.name;
        EXPECT_EQ(io.GetBytePosition(), payload) << c.name;
    }
}

TEST(MPEGHeaders, ClockAdjustmentRewritesTheField) {
    Bytes data = {0x21, 0x00, 0x01, 0x00, 0x01};
    BitIO io(data.data(), data.size());
    io.SkipBits(4);
    EXPECT_EQ(CMPEGTool::GetClock(&io, 90000), 90000);
    // A second reader on the same bytes, with no adjustment, finds 90000: the first call must
    // write the sum back into the buffer.
    BitIO again(data.data(), data.size());
    again.SkipBits(4);
    EXPECT_EQ(CMPEGTool::GetClock(&again, 0), 90000);
    EXPECT_EQ(data[0] >> 4, 2); // the prefix stays
    // The sum wraps at 33 bits, whatever the method's name says: 2^33 - 1 + 2 gives 1.
    EXPECT_EQ(CMPEGTool::Modify32BitTimeStamp((1ull << 33) - 1, 2), 1);
}

TEST(MPEGHeaders, UserData) {
    // An entry is a type byte, a length that counts type and length bytes too, then data. Type 1
    // with length 3 has one data byte, whose top bit is the scene change.
    Bytes scene = {0x01, 0x03, 0x80, 0x00, 0x00, 0x01};
    BitIO io(scene.data(), scene.size());
    MPEGTool_VideoFrameInfo info;
    CMPEGTool::GetVideoInfoFromUserData(&io, &info);
    EXPECT_EQ(info.sceneChange, 1);

    Bytes ended = {0x00, 0x03, 0x01, 0x03, 0x80};
    BitIO io2(ended.data(), ended.size());
    MPEGTool_VideoFrameInfo none;
    CMPEGTool::GetVideoInfoFromUserData(&io2, &none);
    EXPECT_EQ(none.sceneChange, 0);

    Bytes stamp(9, 0);
    BitIO w(stamp.data(), stamp.size());
    w.PutByte(2);
    w.PutByte(7);
    // Five filler bits bring the time to five whole bytes, 7 with type and length. Unlike
    // PutStamp's field, this one has no marker after the last group.
    w.PutBits(5, 0);
    w.PutBits(3, 5);
    w.PutBits(1, 1);
    w.PutBits(15, 3);
    w.PutBits(1, 1);
    w.PutBits(15, 9);
    BitIO io3(stamp.data(), stamp.size());
    MPEGTool_VideoFrameInfo timed;
    CMPEGTool::GetVideoInfoFromUserData(&io3, &timed);
    EXPECT_EQ(timed.userTimeStamp, (SInt64(5) << 30) + (3 << 15) + 9);
}

TEST(MPEGHeaders, FrameDurationsOfEveryRateCode) {
    // Rounded to the nearest tick: code 1, 24000/1001 pictures a second, lasts 3753.75 ticks and
    // gives 3754. Codes without a rate give INT32_MAX, not 0.
    const int expected[16] = {INT32_MAX, 3754, 3750, 3600, 3003, 3000, 1800, 1502, 1500, INT32_MAX, INT32_MAX,
                              INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    for (unsigned code = 0; code < 16; ++code) {
        // Two 12-bit sizes, 0x160 = 352 and 0x0F0 = 240, then the aspect code 2 above the rate
        // code under test.
        Bytes header = {0x16, 0x00, 0xF0, static_cast<unsigned char>(0x20 | code), 0xFF, 0xFF, 0xE0, 0};
        BitIO io(header.data(), header.size());
        MPEGTool_VideoFrameInfo info;
        CMPEGTool::GetVideoInfoFromSequenceHeader(&io, &info);
        EXPECT_EQ(info.frameDuration, expected[code]) << code;
        EXPECT_EQ(info.width, 352);
        EXPECT_EQ(info.height, 240);
        EXPECT_EQ(info.aspectRatioCode, 2);
    }
}

TEST(MPEGHeaders, MovieTimes) {
    // A scale of 2997 counts 100 units to a frame of 3003 ticks. 150 units are one and a half
    // frames and go up to two, 6006 ticks, so the way back gives 200.
    EXPECT_EQ(CMPEGTool::MovieTimeTo90000(150, 2997), 6006);
    EXPECT_EQ(CMPEGTool::MovieTimeTo90000(1, 600), 150);
    EXPECT_EQ(CMPEGTool::MovieTimeFrom90000(6006, 2997), 200);
    EXPECT_EQ(CMPEGTool::MovieTimeFrom90000(150, 600), 1);
    // The largest value must pass through unscaled; multiplying it would overflow.
    const SInt64 forever = std::numeric_limits<SInt64>::max();
    EXPECT_EQ(CMPEGTool::MovieTimeTo90000(forever, 600), forever);
    // A begun unit counts in full: 101 / 100 goes up to 2, times 3003.
    EXPECT_EQ(ScaleTime(101, 100, 3003), 6006);
}

class MPEGHeadersFromEncoder : public MPEGStreamFixture {
protected:
    // The sequence header and the first GOP and picture of a video stream.
    MPEGTool_VideoFrameInfo ParseVideo(const std::string& path, int* pictures) {
        Bytes data = ReadBytes(path);
        BitIO io(data.data(), data.size());
        MPEGTool_VideoFrameInfo info;
        *pictures = 0;
        // Stays true until the first picture header is parsed, so later sequence, GOP and picture
        // headers cannot overwrite info. Extensions are parsed all through the stream.
        bool first = true;
        // Scan24 stops on the prefix 00 00 01 itself, so it must be skipped before the code byte
        // can be read.
        while (io.Scan24(1, static_cast<long>(data.size()))) {
            io.SkipBytes(3);
            unsigned code = io.GetByte();
            if (code == 0xB3 && first) CMPEGTool::GetVideoInfoFromSequenceHeader(&io, &info);
            if (code == 0xB8 && first) CMPEGTool::GetVideoInfoFromGOPHeader(&io, &info);
            if (code == 0xB5) CMPEGTool::GetVideoInfoFromExtension(&io, &info);
            if (code == 0x00) {
                if (first) CMPEGTool::GetVideoInfoFromPictureHeader(&io, &info);
                first = false;
                ++*pictures;
            }
        }
        return info;
    }
};

TEST_F(MPEGHeadersFromEncoder, VideoHeadersAgreeWithTheProbe) {
    struct Case {
        std::string path;
        int durationTicks, aspect;
        std::string rate;
        int mpeg2;
    };
    StreamSet vcd = MakeVideoCDStreams();
    StreamSet dvd = MakeDVDStreams();
    // The ticks follow from the rates: 90000 * 1001 / 30000 = 3003 and 90000 / 25 = 3600. An
    // aspect of 0 means that it is not compared.
    const Case cases[] = {{vcd.video, 3003, 0, "30000/1001", 0}, {dvd.video, 3600, 3, "25/1", 1}};
    for (const Case& c : cases) {
        auto streams = Probe(c.path, "stream");
        ASSERT_EQ(streams.size(), 1u);
        auto& probe = streams[0];
        int pictures = 0;
        MPEGTool_VideoFrameInfo info = ParseVideo(c.path, &pictures);
        EXPECT_EQ(std::to_string(info.width), probe["width"]);
        EXPECT_EQ(std::to_string(info.height), probe["height"]);
        EXPECT_EQ(c.rate, probe["r_frame_rate"]);
        EXPECT_EQ(info.frameDuration, c.durationTicks);
        if (probe["bit_rate"] != "N/A") {
            EXPECT_EQ(std::to_string(info.bitRate), probe["bit_rate"]);
        }
        if (c.aspect) {
            EXPECT_EQ(info.aspectRatioCode, c.aspect); // what ffmpeg was asked for
        }
        // A stream opens with an intra picture, type 1. The structure comes from an MPEG-2
        // extension, 3 for a whole frame, so MPEG-1 leaves it at 0.
        EXPECT_EQ(info.pictureCodingType, 1);
        EXPECT_EQ(info.pictureStructure, c.mpeg2 ? 3 : 0);
        auto frames = Run("timeout 120 ffprobe -v error -count_frames -select_streams v -show_entries "
                          "stream=nb_read_frames -of csv=p=0 '" + c.path + "'");
        EXPECT_EQ(pictures, std::atoi(frames.c_str())) << frames;
    }
}

TEST_F(MPEGHeadersFromEncoder, AudioHeadersAgreeWithTheProbe) {
    StreamSet vcd = MakeVideoCDStreams();
    StreamSet dvd = MakeDVDStreams();

    Bytes mp2 = ReadBytes(vcd.audio);
    auto mp2Probe = Probe(vcd.audio, "stream").at(0);
    BitIO io(mp2.data(), mp2.size());
    int frames = 0;
    double ticks = 0;
    MPEGTool_AudioFrameInfo info;
    for (unsigned long at = 0; at + 4 <= mp2.size(); at += static_cast<unsigned long>(info.frameLength)) {
        io.SetBytePosition(at);
        ticks += CMPEGTool::GetAudioInfo(&io, &info);
        ASSERT_GT(info.frameDuration, 0);
        // No skipped bytes means that the length of the frame before led exactly to this header.
        ASSERT_EQ(info.skippedBytes, 0) << "frame " << frames;
        EXPECT_EQ(std::to_string(info.sampleRate), mp2Probe["sample_rate"]);
        // The MPEG audio parser gives kbit/s, the AC-3 parser below bit/s.
        EXPECT_EQ(std::to_string(info.bitRate * 1000), mp2Probe["bit_rate"]);
        ++frames;
    }
    auto mp2Packets = Probe(vcd.audio, "packet");
    EXPECT_EQ(static_cast<size_t>(frames), mp2Packets.size());

    Bytes ac3 = ReadBytes(dvd.audio);
    auto ac3Probe = Probe(dvd.audio, "stream").at(0);
    int ac3Frames = 0;
    for (unsigned long at = 0; at + 8 <= ac3.size();) {
        BitIO frame(ac3.data() + at, ac3.size() - at);
        MPEGTool_AC3AudioFrameInfo a;
        CMPEGTool::GetAC3AudioInfo(&frame, &a);
        // A length of 0 would leave the position unchanged and the loop endless, so this has to be
        // an ASSERT, which leaves the test.
        ASSERT_GT(a.frameBytes, 0);
        EXPECT_EQ(std::to_string(a.sampleRate), ac3Probe["sample_rate"]);
        EXPECT_EQ(std::to_string(a.channels), ac3Probe["channels"]);
        EXPECT_EQ(std::to_string(a.bitRate), ac3Probe["bit_rate"]);
        at += static_cast<unsigned long>(a.frameBytes);
        ++ac3Frames;
    }
    EXPECT_EQ(static_cast<size_t>(ac3Frames), Probe(dvd.audio, "packet").size());
    EXPECT_GT(ticks, 80000);
}

} // namespace

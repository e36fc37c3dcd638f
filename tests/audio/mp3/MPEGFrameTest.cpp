// MPEG audio frame headers: stream properties from the first header, later
// headers checked against it, the frame CRC, the main-data back-pointer and
// the Xing frame.
#include "src/audio/mp3/TMP3_CRC16.h"
#include "src/audio/mp3/TMP3_MPEGFrameDescriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using D = TMP3_MPEGFrameDescriptor;

struct HeaderCase {
    UInt32 header;
    int status;
    SInt32 frameLength;
    SInt32 samples;
    SInt32 channels;
    SInt32 sideInfo;
};

TEST(MPEGFrame, FirstHeaders) {
    const HeaderCase cases[] = {
        {0xFFFB9064, 0, 417, 1152, 2, 32},               // MPEG-1 III 128k 44100 joint stereo
        {0xFFFB9264, 0, 418, 1152, 2, 32},               // the same, padded
        {0xFFF38400, 0, 192, 576, 2, 17},                // MPEG-2 III 64k 24000
        {0xFFF384C0, 0, 192, 576, 1, 9},                 // the same, single channel
        {0xFFFF1800, 0, 48, 384, 2, 0},                  // MPEG-1 I 32k 32000: 12 slots of 4
        {0xFFFD4000, 0, 208, 1152, 2, 0},                // MPEG-1 II 64k 44100, any mode
        {0xFFFD4400 | 0xC0, 0, 192, 1152, 1, 0},         // 64k at 48000, single channel
        {0x12345678, D::kNoFrameSync, 0, 0, 0, 0},       // no sync
        {0xFFEB9064, D::kReservedField, 0, 0, 0, 0},     // version 1
        {0xFFF99064, D::kReservedField, 0, 0, 0, 0},     // layer 0
        {0xFFFB0064, D::kReservedField, 0, 0, 0, 0},     // free format
        {0xFFFBF064, D::kBadBitRate, 0, 0, 0, 0},        // index 15
        {0xFFFB9C64, D::kReservedField, 0, 0, 0, 0},     // sample-rate index 3
        {0xFFFD1000, D::kBadBitRate, 0, 0, 0, 0},        // II 32k stereo
        {0xFFFDE0C0, D::kBadBitRate, 0, 0, 0, 0},        // II 384k single channel
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.header);
        D d;
        ASSERT_EQ(d.Compute(c.header), c.status);
        if (c.status != 0) continue;
        EXPECT_EQ(d.FrameLength(), c.frameLength);
        EXPECT_EQ(d.SamplesPerFrame(), c.samples);
        EXPECT_EQ(d.Channels(), c.channels);
        EXPECT_EQ(d.SideInfoSize(), c.sideInfo);
    }
}

TEST(MPEGFrame, LaterHeaders) {
    D mp3;
    ASSERT_EQ(mp3.Compute(0xFFFB9064), 0);
    EXPECT_EQ(mp3.CrossCompute(0xFFFB9264), 418);        // padding
    EXPECT_EQ(mp3.CrossCompute(0xFFFB906F), 417);        // copyright, home, emphasis
    EXPECT_EQ(mp3.CrossCompute(0xFFFB9464), D::kOtherStream); // another sample rate
    EXPECT_EQ(mp3.CrossCompute(0x00000000), D::kLostSync);
    EXPECT_EQ(mp3.CrossCompute(0xFFFBB064), 626);        // Layer III may change its bit rate: 192k
    EXPECT_EQ(mp3.CrossCompute(0xFFFBF064), D::kOtherStream); // never to a bad index

    D layer2;
    ASSERT_EQ(layer2.Compute(0xFFFD4000), 0);
    EXPECT_EQ(layer2.CrossCompute(0xFFFD5000), D::kOtherStream);
}

TEST(MPEGFrame, CRCIsCheckedOnLayerIIIOnly) {
    // MPEG-1 Layer III with CRC, single channel: 17 bytes of side information.
    std::vector<UInt8> frame(417, 0);
    const UInt8 header[] = {0xFF, 0xFA, 0x90, 0xC4};
    std::copy(header, header + 4, frame.begin());
    for (int i = 0; i < 17; ++i) frame[size_t(6 + i)] = UInt8(i * 7 + 1);
    TMP3_CRC16 crc;
    crc.Add(frame.data() + 2, 2);
    crc.Add(frame.data() + 6, 17);
    frame[4] = UInt8(crc.GetCRC() >> 8);
    frame[5] = UInt8(crc.GetCRC());
    D d;
    ASSERT_EQ(d.Compute(0xFFFA90C4), 0);
    EXPECT_TRUE(d.CrossCheckCRC(frame.data(), 417));
    frame[10] ^= 1;
    EXPECT_FALSE(d.CrossCheckCRC(frame.data(), 417));

    D layer2;
    ASSERT_EQ(layer2.Compute(0xFFFC4000), 0); // Layer II with CRC passes unchecked
    EXPECT_TRUE(layer2.CrossCheckCRC(frame.data(), 417));
}

TEST(MPEGFrame, CRCMatchesTheStandardCheckValue) {
    // CRC-16 with polynomial 0x8005 from 0xFFFF, unreflected: "123456789"
    // gives 0xAEE7.
    TMP3_CRC16 crc;
    crc.Add(reinterpret_cast<const UInt8*>("123456789"), 9);
    EXPECT_EQ(crc.GetCRC(), 0xAEE7);
}

TEST(MPEGFrame, ReferenceFrames) {
    D d;
    ASSERT_EQ(d.Compute(0xFFFB9064), 0); // prefix 36 bytes: 381 bytes of main data a frame
    std::vector<UInt16> lengths(256, 417);
    UInt8 frame[8] = {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0};
    EXPECT_EQ(d.CrossCalcReferenceFrameIndex(frame, lengths.data(), 256, 10), 10); // pointer 0
    frame[4] = 0xFF; // main_data_begin 510 (nine bits)
    frame[5] = 0x00;
    EXPECT_EQ(d.CrossGetMainDataBegin(frame), 510);
    EXPECT_EQ(d.CrossCalcReferenceFrameIndex(frame, lengths.data(), 256, 0), 0);
    // 510 bytes reach back over frame 9 (381) into frame 8.
    EXPECT_EQ(d.CrossCalcReferenceFrameIndex(frame, lengths.data(), 256, 10), 8);
    EXPECT_EQ(d.CrossCalcReferenceFrameIndex(frame, lengths.data(), 256, 1), 0);
}

TEST(MPEGFrame, XingFrame) {
    D d;
    ASSERT_EQ(d.Compute(0xFFFB9064), 0);
    std::vector<UInt8> frame(417, 0);
    const UInt8 tag[] = {'X', 'i', 'n', 'g', 0, 0, 0, 3, 0, 0, 0x03, 0xE8, 0, 0x01, 0x00, 0x00};
    std::copy(tag, tag + sizeof tag, frame.begin() + 36);
    long bytes = 0, samples = 0;
    EXPECT_TRUE(d.IsXingFrame(frame.data(), bytes, samples));
    EXPECT_EQ(samples, 1152000);
    EXPECT_EQ(bytes, 65536);
    frame[43] = 0;
    EXPECT_TRUE(d.IsXingFrame(frame.data(), bytes, samples));
    EXPECT_EQ(samples, -1);
    EXPECT_EQ(bytes, -1);
    std::copy(std::begin("Info"), std::end("Info") - 1, frame.begin() + 36);
    EXPECT_TRUE(d.IsXingFrame(frame.data(), bytes, samples));
    frame[36] = 'X';
    frame[37] = 'X';
    EXPECT_FALSE(d.IsXingFrame(frame.data(), bytes, samples));
}

// The encoder's tag after the Xing fields: its name, then at byte 21 the
// delay and the padding, 12 bits each.
TEST(MPEGFrame, EncoderGaps) {
    struct Case {
        const char* what;
        UInt32 header;
        UInt8 flags;
        std::string name;
        bool found;
        long delay;
        long padding;
    };
    const Case cases[] = {
        {"all Xing fields", 0xFFFB9064, 0x0F, "LAME3.100", true, 576, 1234},
        {"frame count only", 0xFFFB9064, 0x01, "LAME3.100", true, 576, 1234},
        {"no encoder name", 0xFFFB9064, 0x0F, "", false, 0, 0},
        {"a 104-byte frame ends before the tag", 0xFFFB1064, 0x0F, "LAME3.100", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D d;
        ASSERT_EQ(d.Compute(c.header), 0);
        std::vector<UInt8> frame(417, 0);
        const UInt8 head[] = {'I', 'n', 'f', 'o', 0, 0, 0, c.flags};
        std::copy(std::begin(head), std::end(head), frame.begin() + 36);
        size_t at = 36 + 8 + (c.flags & 1 ? 4 : 0) + (c.flags & 2 ? 4 : 0) + (c.flags & 4 ? 100 : 0) +
                    (c.flags & 8 ? 4 : 0);
        std::copy(c.name.begin(), c.name.end(), frame.begin() + long(at));
        // 576 is 0x240, 1234 is 0x4D2.
        frame[at + 21] = 0x24;
        frame[at + 22] = 0x04;
        frame[at + 23] = 0xD2;
        long delay = -1, padding = -1;
        EXPECT_EQ(d.ReadEncoderGaps(frame.data(), delay, padding), c.found);
        EXPECT_EQ(delay, c.delay);
        EXPECT_EQ(padding, c.padding);
    }
}

} // namespace

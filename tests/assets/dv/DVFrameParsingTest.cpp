// The packs read from raw DV frames, built here byte by byte.
#include "src/assets/dv/DVFrameParsing.h"
#include "tests/assets/dv/DVFrames.h"

#include <gtest/gtest.h>

namespace {

// The first audio block's source pack, to damage it.
uint8_t* FirstAudioSource(std::vector<uint8_t>& frame) {
    // A DV frame consists of blocks of 80 bytes. The top three bits of the first byte give the
    // block's kind, 3 for audio, and its pack follows the 3 header bytes; 50 hex marks the source
    // pack. The loop bound keeps at + 3 inside the frame. The pointer leads into the caller's
    // vector, so writing through it changes the frame.
    for (size_t at = 0; at + 80 <= frame.size(); at += 80)
        if ((frame[at] >> 5) == 3 && frame[at + 3] == 0x50) return &frame[at + 3];
    return nullptr;
}

int ExtractTimeCode(const std::vector<uint8_t>& frame, bool strict, int& seconds, int& frames) {
    int rate = 0, bits = 0;
    // Rate and sound bits are read as well but dropped, for tests that look only at the time code.
    return DVF_ExtractPars(frame.data(), int(frame.size()), seconds, frames, rate, bits, strict);
}

TEST(DVFrameParsing, TimeCodeAndRecordingTimeAreSecondsAndFrames) {
    DVFrameSpec spec;
    spec.tcHours = 1, spec.tcMinutes = 2, spec.tcSeconds = 3, spec.tcFrames = 4;
    spec.recSeconds = 10 * 3600 + 59, spec.recFrames = 12;
    spec.smp = 2, spec.qu = 1;
    std::vector<uint8_t> frame = MakeDVFrame(spec);
    // The recording values start at -1 and the start flag at true, none of which is expected back,
    // so a value left unwritten would fail the test.
    int seconds = 0, frames = 0, rate = 0, bits = 0, recSeconds = -1, recFrames = -1;
    bool start = true;
    ASSERT_EQ(DVF_ExtractPars(frame.data(), int(frame.size()), seconds, frames, rate, bits, true, &start,
                              &recSeconds, &recFrames),
              0);
    // 1 h, 2 min and 3 s are 3600 + 120 + 3 = 3723 seconds; the frames stay apart. The recording
    // time of 10 h and 59 s is 36059 in the same way. Codes 2 and 1 for the sound stand for 32000
    // and 12 bits.
    EXPECT_EQ(seconds, 3723);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(rate, 32000);
    EXPECT_EQ(bits, 12);
    EXPECT_FALSE(start);
    EXPECT_EQ(recSeconds, 36059);
    EXPECT_EQ(recFrames, 12);
}

TEST(DVFrameParsing, AFrameWithoutTimeCodeFailsWhateverElseItHolds) {
    DVFrameSpec spec;
    spec.timeCode = false;
    std::vector<uint8_t> frame = MakeDVFrame(spec);
    int seconds = 0, frames = 0;
    // Sound and recording time are still in the frame, but a missing time code is an error for a
    // lenient reading as well as for a strict one.
    EXPECT_EQ(ExtractTimeCode(frame, true, seconds, frames), kDVFormatErr);
    EXPECT_EQ(ExtractTimeCode(frame, false, seconds, frames), kDVFormatErr);
}

// A damaged time code fails a strict reading at once; a lenient one goes on
// to the next subcode block, which holds the same damaged pack.
TEST(DVFrameParsing, ADamagedTimeCodeFailsStrictReadings) {
    std::vector<uint8_t> frame = MakeDVFrame(DVFrameSpec());
    // Kind 1 is a subcode block. Its first pack begins at byte 6, behind 3 header bytes and 3 sync
    // bytes, and 4 further on is the pack's last byte. The mask 3F clears its top two bits. Every
    // subcode block is damaged, so a reading that goes on finds no good one.
    for (size_t at = 0; at < frame.size(); at += 80)
        if ((frame[at] >> 5) == 1) frame[at + 6 + 4] &= 0x3F;
    int seconds = 0, frames = 0;
    EXPECT_EQ(ExtractTimeCode(frame, true, seconds, frames), kDVFormatErr);
    EXPECT_EQ(ExtractTimeCode(frame, false, seconds, frames), kDVFormatErr);
    // The drop-frame flag is no validity bit.
    std::vector<uint8_t> nonDrop = MakeDVFrame(DVFrameSpec());
    // The mask BF clears only bit 6 in the byte after the pack's header. A strict reading must
    // accept this, or tapes without drop-frame counting could not be read.
    for (size_t at = 0; at < nonDrop.size(); at += 80)
        if ((nonDrop[at] >> 5) == 1) nonDrop[at + 6 + 1] &= 0xBF;
    EXPECT_EQ(ExtractTimeCode(nonDrop, true, seconds, frames), 0);
}

TEST(DVFrameParsing, TheSystemOfA525FrameGivenItsTrueLength) {
    std::vector<uint8_t> ntsc = MakeDVFrame(DVFrameSpec());
    ASSERT_EQ(ntsc.size(), size_t(kDVFrameSize525));
    // 0 stands for a 525-line frame, 1 for PAL and -1 for a frame that does not tell. The answer
    // depends on the audio: without it the 525 frame gives -1, and the PAL frame gives an error
    // instead of 1.
    EXPECT_EQ(DVF_IsThisPAL(ntsc.data(), int(ntsc.size())), 0);
    DVFrameSpec silent;
    silent.audio = false;
    std::vector<uint8_t> quiet = MakeDVFrame(silent);
    EXPECT_EQ(DVF_IsThisPAL(quiet.data(), int(quiet.size())), -1);
    DVFrameSpec pal;
    pal.pal = true;
    pal.audio = false;
    std::vector<uint8_t> palQuiet = MakeDVFrame(pal);
    EXPECT_EQ(DVF_IsThisPAL(palQuiet.data(), int(palQuiet.size())), kDVFormatErr);
    pal.audio = true;
    std::vector<uint8_t> palFrame = MakeDVFrame(pal);
    EXPECT_EQ(DVF_IsThisPAL(palFrame.data(), int(palFrame.size())), 1);
}

TEST(DVFrameParsing, TheFirstSourcePackDecidesTheSound) {
    std::vector<uint8_t> frame = MakeDVFrame(DVFrameSpec());
    uint8_t* pack = FirstAudioSource(frame);
    ASSERT_NE(pack, nullptr);
    // The sampling code sits from bit 3 upwards, and 3 has no rate. Only this one pack is damaged,
    // yet the call fails: it does not go on to the intact packs behind it.
    pack[4] = 3 << 3;
    int rate = 0, bits = 0;
    EXPECT_EQ(DVF_ExtractSoundPars(frame.data(), int(frame.size()), rate, bits), kDVFormatErr);
    // A zero byte stands for 48000 and 16 bits, so the same frame can be read again once its first
    // pack is valid.
    pack[4] = 0x00;
    EXPECT_EQ(DVF_ExtractSoundPars(frame.data(), int(frame.size()), rate, bits), 0);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(bits, 16);
}

TEST(DVFrameParsing, DisplayModesByBroadcastSystem) {
    struct Case {
        int bcsys, disp, result, mode;
    };
    // The mode is 8 times the broadcast system plus the display code: 1 and 7 give 15, 2 and 0
    // give 16, 0 and 2 give 2. Not every pair is valid; system 0 with code 3 is refused.
    const Case cases[] = {{1, 7, 0, 15}, {0, 3, kDVFormatErr, 0}, {0, 2, 0, 2}, {2, 0, 0, 16}};
    for (const Case& c : cases) {
        DVFrameSpec spec;
        spec.bcsys = c.bcsys;
        spec.disp = c.disp;
        std::vector<uint8_t> frame = MakeDVFrame(spec);
        // The starting values are the opposite of those expected below or outside their range, so
        // an output that was not written shows up.
        DVF_DisplayMode mode = -1;
        DVF_FieldInfo field = -1;
        bool interlaced = false, notStill = false, stillField = true;
        int result = DVF_GetVideoFormatInfo(frame.data(), int(frame.size()), mode, interlaced, notStill, field,
                                            stillField);
        EXPECT_EQ(result, c.result) << c.bcsys << "/" << c.disp;
        // After an error the outputs are not compared, as the test asks nothing of them then.
        if (result != 0) continue;
        EXPECT_EQ(mode, c.mode);
        EXPECT_TRUE(interlaced);
        EXPECT_TRUE(notStill);
        EXPECT_EQ(field, 3);
        EXPECT_FALSE(stillField);
    }
}

TEST(DVFrameParsing, NothingIsReadBeyondTheLengthGiven) {
    std::vector<uint8_t> frame = MakeDVFrame(DVFrameSpec());
    int seconds = 0, frames = 0, rate = 0, bits = 0;
    // 79 bytes are one short of the first block, so nothing can be read although the buffer holds
    // a whole frame. With a length of 0 the system is merely unknown, -1, while the time code's
    // absence is an error.
    EXPECT_EQ(DVF_ExtractPars(frame.data(), 79, seconds, frames, rate, bits, true), kDVFormatErr);
    EXPECT_EQ(DVF_IsThisPAL(frame.data(), 0), -1);
}

} // namespace

// The camcorder preview: pictures dropped when late, the widget's feeding and
// dropping by transport state, its muting, and a real DV frame decoded.
#include "firewire/DVPictureDecoder.h"
#include "src/assets/dv/CDVImportSettingsDialog.h"
#include "src/assets/dv/FWDV_Converter.h"
#include "src/assets/dv/FWDV_VideoWidget.h"
#include "src/assets/dv/Z6CameraTransportButton.h"
#include "sound/MemorySoundOutput.h"
#include "tests/assets/dv/DVFrames.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Draws nothing; tells which pictures were drawn by their first byte.
class CountingConverter : public FWDV_Converter {
public:
    CountingConverter() : FWDV_Converter(FWDV_Port(), 25.0, 16, 48000) {}
    std::vector<int> drawn;

protected:
    // Nothing looks at the picture beyond its first byte, so one-byte packets are enough for these
    // tests.
    int Draw(const packet& picture) override {
        drawn.push_back((*picture)[0]);
        return 0;
    }
};

TEST(PreviewConverter, LatePicturesAreDroppedWhileEnoughAreQueued) {
    struct Case {
        int queued;
        int drawn;
    };
    // With a limit of 3, late pictures are dropped from the front while more than 3 are queued. Of
    // 4 the first goes and picture 1 is drawn; of 6 the first three go and picture 3 is drawn; a
    // single late picture is still drawn, so the preview doesn't stand still.
    for (const Case& c : {Case{4, 1}, Case{6, 3}, Case{1, 0}}) {
        CountingConverter converter;
        for (int i = 0; i < c.queued; ++i) {
            // Each picture carries its place in the queue, which Draw records.
            UInt8 byte = UInt8(i);
            ASSERT_EQ(converter.EnqueueDataPacket(FWDV_Converter::AllocatePacket(&byte, 1), FWDV_Converter::kBoth), 0);
        }
        EXPECT_EQ(converter.DequeueVideoFrame(0, 100, 3, LXTimeStamp::sNever, nullptr, nullptr), 1);
        EXPECT_EQ(converter.drawn, std::vector<int>{c.drawn}) << c.queued << " late pictures";
    }
    CountingConverter converter;
    // A packet kind outside the known ones is refused and not queued, which is why the call below
    // finds nothing to draw and returns 0.
    EXPECT_EQ(converter.EnqueueDataPacket(FWDV_Converter::AllocatePacket("x", 1), FWDV_Converter::PacketKind(4)), -50);
    EXPECT_EQ(converter.DequeueVideoFrame(0, 100, 3, LXTimeStamp::sNever, nullptr, nullptr), 0);
}

TEST(PreviewConverter, ResetClocksKeepsTheDifference) {
    CountingConverter converter;
    // The clocks are 10.0 - 9.8 = 0.2 apart. Resetting with false returns that difference while
    // the video clock goes back to 0; resetting with true discards the difference too and returns
    // 0. The comparison needs a tolerance because 9.8 has no exact binary value.
    converter.SetClocks(10.0, 9.8);
    EXPECT_NEAR(converter.ResetClocks(false), 0.2, 1e-9);
    EXPECT_NEAR(converter.GetVideoClock(), 0.0, 1e-9);
    EXPECT_EQ(converter.ResetClocks(true), 0.0);
}

TEST(PreviewWidget, FramesOfAPausedTapeAreDroppedAndPlayingFeedsThem) {
    // The port only points at these pixels, 4 bytes each and 64 bytes a row, so the vector is
    // declared before the widget and outlives it.
    std::vector<UInt8> pixels(16 * 12 * 4);
    FWDV_Port port{pixels.data(), 16 * 4, 16, 12};
    FWDV_VideoWidget widget(port, false);
    std::vector<uint8_t> frame = MakeDVFrame(DVFrameSpec());
    widget.SetTransportState(FWDV_Transport::kPaused);
    EXPECT_TRUE(widget.IsMuted());
    // Dropping a frame is not a failure: ReceiveData still answers true, and only the blit that
    // finds nothing shows that the frame was not kept.
    EXPECT_TRUE(widget.ReceiveData(frame.data(), int(frame.size())));
    EXPECT_EQ(widget.BlitTime(LXTimeStamp::sNever), 0) << "a paused tape's frames are dropped";
    int messages = 0;
    // The listener adds 1 for a blit message and 0 for other messages, so unrelated notices don't
    // disturb the count.
    widget.SetListener([&messages](UInt32 message) { messages += message == FWDV_VideoWidget::kBlitMessage; });
    widget.SetTransportState(FWDV_Transport::kPlaying);
    // The state change picks how the sound returns; the frame received next is what lifts the
    // mute.
    EXPECT_EQ(widget.GetUnmuteMode(), FWDV_VideoWidget::kNextChance);
    widget.ReceiveData(frame.data(), int(frame.size()));
    EXPECT_FALSE(widget.IsMuted()) << "from paused to playing the sound comes back at the next frame";
    widget.BlitTime(LXTimeStamp::sNever);
    EXPECT_EQ(messages, 1);
}

TEST(PreviewWidget, FromCueingToPlayingTheSoundWaitsASecond) {
    FWDV_VideoWidget widget(FWDV_Port(), true);
    // The mode depends on the state that was left, not just on the one entered. The test therefore
    // goes through cueing first and reverse play later, and gets a different unmute mode each time
    // it arrives at playing.
    widget.SetTransportState(FWDV_Transport::kPlayingFastForward);
    widget.SetTransportState(FWDV_Transport::kPlaying);
    EXPECT_EQ(widget.GetUnmuteMode(), FWDV_VideoWidget::kAtTime);
    // An unmute asked for before the time is up has no effect, so the widget stays silent.
    widget.Unmute();
    EXPECT_TRUE(widget.IsMuted());
    widget.SetTransportState(FWDV_Transport::kPlayingReverse);
    widget.SetTransportState(FWDV_Transport::kPlaying);
    EXPECT_EQ(widget.GetUnmuteMode(), FWDV_VideoWidget::kWhenTapeAdvances);
}

class PreviewDecoding : public ScratchFolderTest {
protected:
    PreviewDecoding() : ScratchFolderTest("kavor-dvdecode") {}
};

// A frame ffmpeg made of a white picture comes out white.
TEST_F(PreviewDecoding, ARealFrameIsDrawnIntoThePixels) {
    Run("ffmpeg -nostdin -v error -f lavfi -i color=white:size=720x480:rate=30000/1001 -f lavfi -i "
        "anullsrc=r=48000:cl=stereo -t 0.5 -target ntsc-dv -y " + Path("white.dv"));
    // The first 120000 bytes are exactly one NTSC frame: 10 sequences of 150 blocks of 80 bytes.
    std::string frame = ReadFile("white.dv").substr(0, 120000);
    DVPictureDecoder decoder;
    ASSERT_TRUE(decoder.IsAvailable());
    // The pixels start at zero, so the opaque byte checked below must have been written by the
    // decoder.
    std::vector<UInt8> pixels(32 * 24 * 4, 0);
    ASSERT_EQ(decoder.Decode(reinterpret_cast<const UInt8*>(frame.data()), int(frame.size()), pixels.data(), 32 * 4,
                             32, 24),
              0);
    EXPECT_EQ(pixels[0], 0xFF) << "opaque";
    // Row 12, column 16 of a 32 by 24 picture is pixel 400, at byte 1600; the 1 added steps over
    // the opaque byte to a colour byte. The limit is below 0xFF because the picture went through
    // lossy compression.
    EXPECT_GT(pixels[4 * (12 * 32 + 16) + 1], 0xF0) << "white in the middle";
    // 100 bytes can't hold a frame, and this gives a different error from the wrong arguments
    // below, where there is no data and a row of 8 bytes is too short for 32 pixels.
    EXPECT_EQ(decoder.Decode(reinterpret_cast<const UInt8*>(frame.data()), 100, pixels.data(), 32 * 4, 32, 24),
              -27345);
    EXPECT_EQ(decoder.Decode(nullptr, 0, pixels.data(), 8, 32, 24), -50);
}

// What the preview of a playing tape sends to the sound output is the tape's
// sound as ffmpeg reads it, frame by frame; a paused tape sends nothing.
TEST_F(PreviewDecoding, ThePlayingTapesSoundIsPlayedAsFfmpegReadsIt) {
    struct Case {
        const char* target;
        const char* size;
        const char* rate;
        size_t frameBytes;
        bool pal;
    };
    constexpr int kFrames = 6;
    for (const Case& c : {Case{"ntsc-dv", "720x480", "30000/1001", 120000, false},
                          Case{"pal-dv", "720x576", "25", 144000, true}}) {
        SCOPED_TRACE(c.target);
        const std::string tape = std::string(c.target) + ".dv", cut = std::string(c.target) + "-cut.dv";
        Run(std::string("ffmpeg -nostdin -v error -f lavfi -i testsrc=size=") + c.size + ":rate=" + c.rate +
            " -f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 -ac 2 -target " + c.target + " -y " + Path(tape));
        // Exactly six whole frames are kept, and ffmpeg reads the sound from the same cut the
        // widget is fed, so both sides cover the same stretch of tape.
        const std::string frames = ReadFile(tape).substr(0, c.frameBytes * kFrames);
        WriteFile(cut, frames);
        // Raw big-endian 16-bit samples without a header can be compared byte for byte with what
        // the output collected.
        Run("ffmpeg -nostdin -v error -f dv -i " + Path(cut) + " -f s16be -c:a pcm_s16be -y " + Path(cut + ".raw"));
        const std::string expected = ReadFile(cut + ".raw");
        ASSERT_GT(expected.size(), 0u);

        for (bool playing : {true, false}) {
            MemorySoundOutput output;
            // The memory output is put in place before the widget exists and taken away after the
            // inner block has destroyed it, so the widget never outlives the output it may be
            // playing to.
            UseMemorySoundOutput(&output);
            {
                FWDV_VideoWidget widget(FWDV_Port(), c.pal);
                // Both runs start from a stopped tape, so the state set next is the only
                // difference between them.
                widget.SetTransportState(FWDV_Transport::kStopped);
                widget.SetTransportState(playing ? FWDV_Transport::kPlaying : FWDV_Transport::kPaused);
                for (int i = 0; i < kFrames; ++i)
                    widget.ReceiveData(reinterpret_cast<const UInt8*>(frames.data()) + c.frameBytes * i,
                                       int(c.frameBytes));
                // Buffers are played while this thread waits, one for each frame fed. The playing
                // run waits until all six are counted, and the deadline keeps a failure from
                // hanging the test. The paused run expects no buffers and doesn't wait.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (playing && output.BuffersPlayed() < kFrames && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            UseMemorySoundOutput(nullptr);
            const std::vector<UInt8> played = output.Samples();
            if (playing)
                EXPECT_TRUE(played == std::vector<UInt8>(expected.begin(), expected.end()))
                    << played.size() << " bytes played, ffmpeg reads " << expected.size();
            else
                EXPECT_TRUE(played.empty()) << "a paused tape's sound played";
        }
    }
}

TEST(DVImportSettings, TheLimitMenuRoundsDown) {
    struct Case {
        long seconds, item;
    };
    // A duration takes the highest item that doesn't exceed it: 3599 misses item 10, which begins
    // at 3600, and gets item 9, worth 2700 seconds. Anything from 3600 up stays on item 10, and
    // less than a minute goes to item 12 like 0.
    for (const Case& c : {Case{3599, 9}, Case{0, 12}, Case{59, 12}, Case{60, 1}, Case{3600, 10}, Case{7200, 10},
                          Case{250, 2}}) {
        EXPECT_EQ(CDVImportSettingsDialog::ImportDurationToMenuItem(c.seconds), c.item) << c.seconds;
    }
    EXPECT_EQ(CDVImportSettingsDialog::MenuItemToImportDuration(9), 2700);
    // Items 11 to 13 all give 0. Since 0 seconds selects item 12, a zero duration survives the way
    // to the menu and back.
    EXPECT_EQ(CDVImportSettingsDialog::MenuItemToImportDuration(11), 0);
    EXPECT_EQ(CDVImportSettingsDialog::MenuItemToImportDuration(12), 0);
    EXPECT_EQ(CDVImportSettingsDialog::MenuItemToImportDuration(13), 0);
}

TEST(CameraTransportButton, IconCodesChooseImageEnablingAndHilite) {
    struct Case {
        int icon;
        const char* image;
        bool enabled, lit;
    };
    // In these cases a lit button is also enabled, while a disabled one keeps its picture. Code 0
    // has no picture but counts as enabled.
    for (const Case& c : {Case{1, "Z6FR", false, false}, Case{2, "Z6FR", true, true}, Case{6, "Z6Play", false, false},
                          Case{8, "Z6Pause", true, true}, Case{11, "Z6FF", true, true}, Case{0, "", true, false}}) {
        Z6CameraTransportButton::Look look = Z6CameraTransportButton::LookOf(c.icon);
        // The text is compared, not the pointer, and a null image would not match the empty name
        // expected for code 0.
        EXPECT_STREQ(look.image, c.image) << c.icon;
        EXPECT_EQ(look.enabled, c.enabled) << c.icon;
        EXPECT_EQ(look.lit, c.lit) << c.icon;
    }
    Z6CameraTransportButton button(9);
    button.SetIcon(7);
    EXPECT_EQ(button.GetIcon(), 7) << "without a control the code is still kept";
}

} // namespace

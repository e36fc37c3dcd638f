// Scene breaks where the camera's clocks jump, and sound format changes.
#include "src/assets/dv/FWDV_SceneDetector.h"
#include "tests/assets/dv/DVFrames.h"

#include <gtest/gtest.h>

namespace {

// Feeds made-up frames to a scene detector and checks the flags it returns. A running frame number
// at 30 frames a second becomes both time code and recording time, so a gap in the numbers is a
// jump of both clocks: frame 100 is second 3, frame 10. The detector remembers earlier frames, so
// they go in tape order and each run starts with a new detector.
std::vector<uint8_t> FrameAt(int frameNumber, int qu = 0, bool timeCode = true) {
    DVFrameSpec spec;
    spec.tcSeconds = frameNumber / 30 % 60;
    spec.tcMinutes = frameNumber / 1800 % 60;
    spec.tcFrames = frameNumber % 30;
    spec.recSeconds = 36000 + frameNumber / 30;
    spec.recFrames = frameNumber % 30;
    spec.qu = qu;
    spec.timeCode = timeCode;
    return MakeDVFrame(spec);
}

// Frames 0..before-1, then a jump of `jump` frames; the flags of the frame
// after the jump.
int JumpAfter(int before, int jump) {
    FWDV_SceneDetector detector;
    for (int i = 0; i < before; ++i) {
        std::vector<uint8_t> frame = FrameAt(i);
        EXPECT_EQ(detector.Detect(frame.data(), int(frame.size()), 30), 0);
    }
    // The last frame fed was before - 1, so a jump of 1 is simply the next frame and must raise no
    // flag.
    std::vector<uint8_t> frame = FrameAt(before - 1 + jump);
    return detector.Detect(frame.data(), int(frame.size()), 30);
}

TEST(SceneDetector, AJumpBreaksASceneOnlyAfterItsFirst25Frames) {
    struct Case {
        int before, jump, flags;
    };
    // After 30 frames a jump of 75 is still tolerated and 76 breaks the scene. After only 20
    // frames even a jump of 100 is ignored.
    const Case cases[] = {{20, 100, 0}, {30, 100, FWDV_SceneDetector::kSceneBreak}, {30, 75, 0},
                          {30, 76, FWDV_SceneDetector::kSceneBreak},
                          {26, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(JumpAfter(c.before, c.jump), c.flags) << c.before << " then " << c.jump;
}

TEST(SceneDetector, WithoutValidTimeCodeNothingBreaks) {
    FWDV_SceneDetector detector;
    for (int i = 0; i < 60; ++i) {
        // Recording time leaps 100 frames at each step here, which shows that it can't cause a
        // break by itself.
        std::vector<uint8_t> frame = FrameAt(i * 100, 0, false);
        EXPECT_EQ(detector.Detect(frame.data(), int(frame.size()), 30), 0);
    }
    EXPECT_EQ(detector.GetSampleSize(), 0);
}

TEST(SceneDetector, ASoundFormatChangeIsFlaggedOnce) {
    FWDV_SceneDetector detector;
    std::vector<int> flags;
    for (int i = 0; i < 6; ++i) {
        // Frames 0 to 2 carry 12-bit sound and the rest 16-bit, so only frame 3 is flagged. The
        // first frame has nothing to differ from.
        std::vector<uint8_t> frame = FrameAt(i, i < 3 ? 1 : 0);
        flags.push_back(detector.Detect(frame.data(), int(frame.size()), 30));
    }
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 0, FWDV_SceneDetector::kAudioChange, 0, 0}));
    EXPECT_EQ(detector.GetSampleSize(), 16);
}

} // namespace

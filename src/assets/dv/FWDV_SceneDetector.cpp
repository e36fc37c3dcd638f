#include "src/assets/dv/FWDV_SceneDetector.h"

#include "src/assets/dv/DVFrameParsing.h"

#include <cstdlib>

namespace {

// More than this many frames of jump is a new recording.
constexpr SInt64 kLargestStep = 75;
// A scene is at least this long before the next can start.
constexpr int kShortestScene = 25;

} // namespace

int FWDV_SceneDetector::Detect(const unsigned char* frame, int length, int framesPerSecond) {
    int flags = 0;
    int seconds = 0, frames = 0, rate = 0, bits = 0, recSeconds = 0, recFrames = 0;
    bool start = false;
    if (DVF_ExtractPars(frame, length, seconds, frames, rate, bits, true, &start, &recSeconds, &recFrames) == 0) {
        if (fRate != 0 && fRate != rate) flags |= kAudioChange;
        fRate = rate;
        if (fQuantisation != 0 && fQuantisation != bits) flags |= kAudioChange;
        fQuantisation = bits;
        const SInt64 t = SInt64(seconds) * framesPerSecond + frames;
        const SInt64 r = SInt64(recSeconds) * framesPerSecond + recFrames;
        if (fTimeCode != kNone && fFrames > kShortestScene &&
            (std::llabs(t - fTimeCode) > kLargestStep || std::llabs(r - fRecording) > kLargestStep)) {
            flags |= kSceneBreak;
            fFrames = 0;
        }
        fTimeCode = t;
        fRecording = r;
    }
    ++fFrames;
    return flags;
}

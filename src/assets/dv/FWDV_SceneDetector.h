// The judge of each recorded frame: a jump of the camera's time code or
// recording clock starts a new scene, a change of the sound format is noted.
#pragma once

#include "base/MacTypes.h"

class FWDV_SceneDetector {
public:
    enum Flags : int { kSceneBreak = 1, kAudioChange = 2 };

    int Detect(const unsigned char* frame, int length, int framesPerSecond);
    int GetSampleSize() const { return fQuantisation; }
    int GetSamplingRate() const { return fRate; }

private:
    static constexpr SInt64 kNone = -1000000000000LL;

    int fFrames = 0;
    SInt64 fTimeCode = kNone;
    SInt64 fRecording = kNone;
    int fRate = 0;
    int fQuantisation = 0;
};

// The Super Video CD presets: MPEG-2 video and Layer II sound in an MPEG-2
// program stream of 2324-byte sectors.
#pragma once

#include "src/media/streams/TMediaSettingsSystem.h"

class TMediaSettingsVideoSVCD : public TMediaSettingsVideo {
public:
    explicit TMediaSettingsVideoSVCD(MediaSettingsVideoStandard standard);
};

class TMediaSettingsAudioSVCD : public TMediaSettingsAudio {
public:
    TMediaSettingsAudioSVCD();
};

class TMediaSettingsMuxSVCD : public TMediaSettingsMux {
public:
    TMediaSettingsMuxSVCD();
};

class TMediaSettingsSystemSVCD : public TMediaSettingsSystem {
public:
    explicit TMediaSettingsSystemSVCD(MediaSettingsVideoStandard standard);
};

// The DV presets: DV video and sound, no multiplex of our own.
#pragma once

#include "src/media/streams/TMediaSettingsSystem.h"

class TMediaSettingsVideoDV : public TMediaSettingsVideo {
public:
    explicit TMediaSettingsVideoDV(MediaSettingsVideoStandard standard);
};

class TMediaSettingsAudioDV : public TMediaSettingsAudio {
public:
    explicit TMediaSettingsAudioDV(long rate);
};

class TMediaSettingsSystemDV : public TMediaSettingsSystem {
public:
    TMediaSettingsSystemDV(MediaSettingsVideoStandard standard, long rate);
};

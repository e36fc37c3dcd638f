// The DVD-Video presets: MPEG-2 video with AC-3, LPCM or Layer II sound in an
// MPEG-2 program stream of 2048-byte sectors with navigation packs.
#pragma once

#include "src/media/streams/TMediaSettingsSystem.h"

class TMediaSettingsVideoDVD : public TMediaSettingsVideo {
public:
    explicit TMediaSettingsVideoDVD(MediaSettingsVideoStandard standard);
};

class TMediaSettingsAudioDVD : public TMediaSettingsAudio {
public:
    TMediaSettingsAudioDVD(MediaSettingsAudioFormat format, long rate, long channels);
};

class TMediaSettingsMuxDVD : public TMediaSettingsMux {
public:
    // The sound's format does not change the multiplex.
    explicit TMediaSettingsMuxDVD(MediaSettingsAudioFormat format);
};

class TMediaSettingsSystemDVD : public TMediaSettingsSystem {
public:
    TMediaSettingsSystemDVD(MediaSettingsVideoStandard standard, MediaSettingsAudioFormat format, long rate,
                            long channels);
};

// The Video CD presets: MPEG-1 video and Layer II sound in an MPEG-1 system
// stream at the CD's sector rate, all scaled by the speed factor of an MPEG-1
// source that a double-speed Video CD can carry as it is.
#pragma once

#include "src/media/streams/TMediaSettingsSystem.h"

class TMediaSettingsVideoVCD : public TMediaSettingsVideo {
public:
    TMediaSettingsVideoVCD(MediaSettingsVideoStandard standard, CMediaSettingsSource* source, long quality);
};

class TMediaSettingsAudioVCD : public TMediaSettingsAudio {
public:
    TMediaSettingsAudioVCD();
};

class TMediaSettingsMuxVCD : public TMediaSettingsMux {
public:
    explicit TMediaSettingsMuxVCD(CMediaSettingsSource* source);
};

class TMediaSettingsSystemVCD : public TMediaSettingsSystem {
public:
    TMediaSettingsSystemVCD(MediaSettingsVideoStandard standard, CMediaSettingsSource* source);
};

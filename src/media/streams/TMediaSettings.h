// The base of the settings records that say how media is encoded and
// multiplexed for a target disc. Records are plain values, copied into every
// stage that needs them; the kind is fixed by each record's constructor and
// left out of assignment and comparison.
#pragma once

#include "base/MacTypes.h"

class CMediaSettingsSource;

enum MediaSettingsType : SInt32 {
    mediaSettingsType_Video = 1,
    mediaSettingsType_Audio = 2,
    mediaSettingsType_Mux = 3,
    mediaSettingsType_System = 4,
};

enum MediaSettingsSystemType : SInt32 {
    mediaSettingsSystem_None = 0,
    mediaSettingsSystem_VCD = 1,
    mediaSettingsSystem_SVCD = 2,
    mediaSettingsSystem_DVD = 3,
    mediaSettingsSystem_DV = 4,
};

// Every value other than NTSC builds the PAL variants of a preset.
enum MediaSettingsVideoStandard : SInt32 {
    mediaSettingsVideoStandard_NTSC = 1,
    mediaSettingsVideoStandard_PAL = 2,
};

enum MediaSettingsVideoFormat : SInt32 {
    mediaSettingsVideoFormat_Unset = 0,
    mediaSettingsVideoFormat_MPEG1 = 2,
    mediaSettingsVideoFormat_MPEG2 = 3,
    mediaSettingsVideoFormat_DV = 4,
};

enum MediaSettingsAudioFormat : SInt32 {
    mediaSettingsAudioFormat_Unset = 0,
    mediaSettingsAudioFormat_LPCM = 1,
    mediaSettingsAudioFormat_AC3 = 2,
    mediaSettingsAudioFormat_MPEG = 3,
    mediaSettingsAudioFormat_DV = 4,
};

class TMediaSettings {
public:
    explicit TMediaSettings(MediaSettingsType kind) : fKind(kind) {}
    TMediaSettings(const TMediaSettings&) = default;
    TMediaSettings& operator=(const TMediaSettings&) { return *this; }

    MediaSettingsType GetKind() const { return fKind; }

    // A Video CD plays MPEG-1 faster than its own rate at double speed: 2 for
    // an MPEG-1 source above the Video CD's video rate, else 1 (also when the
    // source cannot be asked).
    static long GetSpeedFactor(CMediaSettingsSource* source);

private:
    MediaSettingsType fKind;
};

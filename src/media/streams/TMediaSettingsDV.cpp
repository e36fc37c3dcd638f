/*
 * Builds the DV presets by overwriting the base defaults where DV differs. The system preset
 * leaves its multiplex record at the defaults.
 */
#include "src/media/streams/TMediaSettingsDV.h"

TMediaSettingsVideoDV::TMediaSettingsVideoDV(MediaSettingsVideoStandard videoStandard) {
    bool ntsc = videoStandard == mediaSettingsVideoStandard_NTSC;
    format = mediaSettingsVideoFormat_DV;
    width = 720;
    height = ntsc ? 480 : 576;
    // Thousandths of a frame per second: 29970 means 29.97.
    frameRate = ntsc ? 29970 : 25000;
    standard = ntsc ? mediaSettingsVideoStandard_NTSC : mediaSettingsVideoStandard_PAL;
}

TMediaSettingsAudioDV::TMediaSettingsAudioDV(long rate) {
    format = mediaSettingsAudioFormat_DV;
    sampleRate = SInt32(rate);
    // Two channels of 16 bits: 48000 Hz gives 1536000 bit/s.
    bitRate = SInt32(rate * 32);
}

TMediaSettingsSystemDV::TMediaSettingsSystemDV(MediaSettingsVideoStandard standard, long rate) {
    systemType = mediaSettingsSystem_DV;
    video = TMediaSettingsVideoDV(standard);
    audio = TMediaSettingsAudioDV(rate);
}

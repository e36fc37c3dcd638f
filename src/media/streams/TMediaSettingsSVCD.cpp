/*
 * Builds the Super Video CD records over the base defaults, from which the sound takes its 44100
 * Hz, two channels, 224000 bit/s and Layer II. The TV standard changes the picture height, frame
 * rate, GOP length and field order, but not the bit rate, buffers or multiplex.
 */
#include "src/media/streams/TMediaSettingsSVCD.h"

TMediaSettingsVideoSVCD::TMediaSettingsVideoSVCD(MediaSettingsVideoStandard videoStandard) {
    bool ntsc = videoStandard == mediaSettingsVideoStandard_NTSC;
    format = mediaSettingsVideoFormat_MPEG2;
    width = 480;
    height = ntsc ? 480 : 576;
    frameRate = ntsc ? 29970 : 25000;
    bitRate = 2500000;
    standard = ntsc ? mediaSettingsVideoStandard_NTSC : mediaSettingsVideoStandard_PAL;
    gopLength = ntsc ? 15 : 12;
    stdBufferSize = 235520;
    vbvBufferSize = 229376;
    fieldOrder = ntsc ? 0 : 1;
    encoderOption2 = 1;
    encoderOption3 = 0;
}

TMediaSettingsAudioSVCD::TMediaSettingsAudioSVCD() {
    format = mediaSettingsAudioFormat_MPEG;
    encoderOption = 1;
}

TMediaSettingsMuxSVCD::TMediaSettingsMuxSVCD() {
    mpegVersion = 2;
    sectorsPerSecond = 150;
    packetSize = 2324;
    sectorSize = 2324;
    // 150 × 2324 × 8 = 2788800 bit/s; both factors must be set before this line.
    muxRate = sectorsPerSecond * sectorSize * 8;
    writeEmptySectors = 0;
    sequenceHeaderStartsSector = 1;
    isoEndCode = 1;
    maxSCRDistance = 86400;
}

TMediaSettingsSystemSVCD::TMediaSettingsSystemSVCD(MediaSettingsVideoStandard standard) {
    systemType = mediaSettingsSystem_SVCD;
    video = TMediaSettingsVideoSVCD(standard);
    audio = TMediaSettingsAudioSVCD();
    mux = TMediaSettingsMuxSVCD();
}

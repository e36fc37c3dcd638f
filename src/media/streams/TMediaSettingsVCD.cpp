/*
 * Builds the Video CD records, with video and multiplex each asking the source for the speed
 * factor. A factor of 2 doubles the video rate, its buffers, the sector rate and the SCR distance,
 * while picture size and sound stay the same. Both parts need the same source, or their rates
 * would not match.
 */
#include "src/media/streams/TMediaSettingsVCD.h"

TMediaSettingsVideoVCD::TMediaSettingsVideoVCD(MediaSettingsVideoStandard videoStandard, CMediaSettingsSource* source,
                                               long videoQuality) {
    long factor = GetSpeedFactor(source);
    bool ntsc = videoStandard == mediaSettingsVideoStandard_NTSC;
    format = mediaSettingsVideoFormat_MPEG1;
    width = 352;
    height = ntsc ? 240 : 288;
    frameRate = ntsc ? 29970 : 25000;
    // 1151600 bit/s at factor 1 and 2303200 at factor 2.
    bitRate = SInt32(1151600 * factor);
    standard = ntsc ? mediaSettingsVideoStandard_NTSC : mediaSettingsVideoStandard_PAL;
    gopLength = ntsc ? 15 : 12;
    anchorDistance = 3;
    stdBufferSize = SInt32(47104 * factor);
    vbvBufferSize = SInt32(40960 * factor);
    quality = SInt32(videoQuality);
    fieldOrder = 1;
    encoderOption1 = 1;
    encoderOption2 = 0;
    encoderOption3 = 0;
    encoderOption4 = 0;
    encoderOption5 = 1;
}

TMediaSettingsAudioVCD::TMediaSettingsAudioVCD() {
    format = mediaSettingsAudioFormat_MPEG;
    packetPadding = 20;
}

TMediaSettingsMuxVCD::TMediaSettingsMuxVCD(CMediaSettingsSource* source) {
    long factor = GetSpeedFactor(source);
    mpegVersion = 1;
    sectorsPerSecond = SInt32(75 * factor);
    packetSize = 2324;
    sectorSize = 2352;
    // Counts whole 2352-byte sectors, not the 2324-byte packets in them: 75 × 2352 × 8 = 1411200
    // bit/s, or 2822400 at factor 2.
    muxRate = sectorsPerSecond * sectorSize * 8;
    writeEmptySectors = 1;
    maxSCRDistance = SInt32(30000 * factor);
}

TMediaSettingsSystemVCD::TMediaSettingsSystemVCD(MediaSettingsVideoStandard standard, CMediaSettingsSource* source) {
    systemType = mediaSettingsSystem_VCD;
    // Starts at quality 100 in place of the base default of 50.
    video = TMediaSettingsVideoVCD(standard, source, 100);
    audio = TMediaSettingsAudioVCD();
    mux = TMediaSettingsMuxVCD(source);
}

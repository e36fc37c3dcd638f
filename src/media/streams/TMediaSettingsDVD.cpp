/*
 * Fills the DVD records on top of the base defaults, so a field not set here, such as the video's
 * anchor distance, keeps its base value. The system preset builds each part and assigns it to a
 * plain base member.
 */
#include "src/media/streams/TMediaSettingsDVD.h"

TMediaSettingsVideoDVD::TMediaSettingsVideoDVD(MediaSettingsVideoStandard videoStandard) {
    bool ntsc = videoStandard == mediaSettingsVideoStandard_NTSC;
    format = mediaSettingsVideoFormat_MPEG2;
    width = 720;
    height = ntsc ? 480 : 576;
    frameRate = ntsc ? 29970 : 25000;
    bitRate = 8000000;
    standard = ntsc ? mediaSettingsVideoStandard_NTSC : mediaSettingsVideoStandard_PAL;
    // Either length is about half a second: 15 / 29.97 is 0.50 and 12 / 25 is 0.48.
    gopLength = ntsc ? 15 : 12;
    stdBufferSize = 237568;
    vbvBufferSize = 229376;
    fieldOrder = ntsc ? 0 : 1;
    encoderOption2 = 1;
    encoderOption3 = 0;
}

TMediaSettingsAudioDVD::TMediaSettingsAudioDVD(MediaSettingsAudioFormat audioFormat, long rate, long count) {
    format = audioFormat;
    sampleRate = SInt32(rate);
    channels = SInt32(count);
    bool compressed = audioFormat == mediaSettingsAudioFormat_AC3 || audioFormat == mediaSettingsAudioFormat_MPEG;
    // Uncompressed sound costs 16 bits per sample and channel, so 48000 Hz stereo gives 1536000;
    // the compressed formats start from a fixed rate.
    bitRate = compressed ? 224000 : SInt32(rate * count * 16);
    // AC-3 counts as both compressed and large, LPCM only as large and MPEG only as compressed.
    bool large = audioFormat == mediaSettingsAudioFormat_LPCM || audioFormat == mediaSettingsAudioFormat_AC3;
    stdBufferSize = large ? 59392 : 4096;
}

TMediaSettingsMuxDVD::TMediaSettingsMuxDVD(MediaSettingsAudioFormat) {
    mpegVersion = 2;
    sectorsPerSecond = 600;
    packetSize = 2048;
    sectorSize = 2048;
    // Stated outright and not derived from the sector values, so a change to those does not move
    // it.
    muxRate = 10080000;
    writeEmptySectors = 0;
    sequenceHeaderStartsSector = 1;
    useNavPacks = 1;
    maxSCRDistance = 30000;
}

TMediaSettingsSystemDVD::TMediaSettingsSystemDVD(MediaSettingsVideoStandard standard, MediaSettingsAudioFormat format,
                                                 long rate, long channels) {
    systemType = mediaSettingsSystem_DVD;
    video = TMediaSettingsVideoDVD(standard);
    audio = TMediaSettingsAudioDVD(format, rate, channels);
    mux = TMediaSettingsMuxDVD(format);
}

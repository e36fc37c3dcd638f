/*
 * Makes the video record for a still picture from the caller's format, size and bit rate, laid
 * over the base defaults.
 */
#include "src/media/streams/TMediaSettingsVideoStillPicture.h"

TMediaSettingsVideoStillPicture::TMediaSettingsVideoStillPicture(MediaSettingsVideoFormat videoFormat,
                                                                 MediaSettingsVideoStandard videoStandard,
                                                                 long pictureWidth, long pictureHeight, long rate,
                                                                 bool option3) {
    bool ntsc = videoStandard == mediaSettingsVideoStandard_NTSC;
    format = videoFormat;
    // Stored as passed; a value other than NTSC gets the 25 fps settings.
    standard = videoStandard;
    width = SInt32(pictureWidth);
    height = SInt32(pictureHeight);
    frameRate = ntsc ? 29970 : 25000;
    bitRate = SInt32(rate);
    // A group of one picture has no later anchor, so the distance is 0 and not the base's 3.
    gopLength = 1;
    anchorDistance = 0;
    // Any other format keeps the base buffers, which equal the MPEG-1 sizes.
    if (videoFormat == mediaSettingsVideoFormat_MPEG1) {
        stdBufferSize = 47104;
        vbvBufferSize = 40960;
    } else if (videoFormat == mediaSettingsVideoFormat_MPEG2) {
        stdBufferSize = 237568;
        vbvBufferSize = 229376;
    }
    fieldOrder = ntsc ? 0 : 1;
    encoderOption2 = 1;
    encoderOption3 = option3 ? 1 : 0;
}

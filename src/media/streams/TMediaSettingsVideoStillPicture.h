// The video of a still picture: groups of one picture at the caller's size
// and rate, with the decoder buffers of its MPEG kind. The caller sets the
// still picture's own stream id afterwards.
#pragma once

#include "src/media/streams/TMediaSettingsVideo.h"

class TMediaSettingsVideoStillPicture : public TMediaSettingsVideo {
public:
    TMediaSettingsVideoStillPicture(MediaSettingsVideoFormat format, MediaSettingsVideoStandard standard, long width,
                                    long height, long bitRate, bool option3);
};

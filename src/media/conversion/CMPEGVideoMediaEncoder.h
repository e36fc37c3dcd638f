// An MPEG video encoder stage: the target's video settings and the MPEG codes
// they stand for.
#pragma once

#include "src/media/conversion/CVideoMediaEncoder.h"
#include "src/media/streams/TMediaSettingsVideo.h"

class CMPEGVideoMediaEncoder : public CVideoMediaEncoder {
public:
    explicit CMPEGVideoMediaEncoder(const TMediaSettingsVideo& settings) : fSettings(settings) {}

    // 2 (4:3) for MPEG-2; the MPEG-1 pel aspect of 525-line (12) or 625-line
    // (8) television pictures.
    long GetAspectRatioIndex() const { return AspectRatioIndexOf(fSettings); }
    // The MPEG frame_rate_code of the frame rate; 0 when it has none.
    long GetPictureRateIndex() const { return PictureRateIndexOf(fSettings); }
    static long AspectRatioIndexOf(const TMediaSettingsVideo& settings);
    static long PictureRateIndexOf(const TMediaSettingsVideo& settings);
    SInt32 GetFrameSize() const override { return fSettings.width * fSettings.height * 3; }

protected:
    TMediaSettingsVideo fSettings;
};

// A level meter the preview player feeds while it plays.
#pragma once

class CVUMeter {
public:
    virtual ~CVUMeter() = default;
    // Peaks are 0..32767, or -1 when nothing played since the last update;
    // a channel clipped when it stayed at full scale for a run of samples.
    virtual void UpdateVUMeter(short leftPeak, short rightPeak, bool leftClipped, bool rightClipped) = 0;
    // The player let its sound output go.
    virtual void ResetVUMeter() = 0;
};

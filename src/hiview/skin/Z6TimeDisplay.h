// The track-and-time readout of the audio disc window: a two-digit track
// number and a time in minutes and seconds, with a minus sign in front of
// the time when the position lies before the track's start.
#pragma once

#include "src/hiview/views/TViewPlus.h"

class Z6TimeDisplay : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.Z6TimeDisplay";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = '6Tim';

    using TViewPlus::TViewPlus;
    ~Z6TimeDisplay() override;

    void Draw(RgnHandle region, CGContextRef context) override;

    // The position is in CD sectors of 1/75 s; the view redraws only when
    // what it shows changes.
    void UpdateDisplay(SInt16 trackNumber, SInt32 sectors);

private:
    SInt16 fTrackNumber = 0;
    Str255 fTimeText = {0};
    bool fNegative = false;
};

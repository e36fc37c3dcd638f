// A system clock reference: a time in 27 MHz ticks.
#pragma once

#include "src/media/streams/MPEGTypes.h"

// Holds one signed tick count and splits it on request into 90 kHz units and the ticks left over:
// 1000 ticks read as 3 and 100, since 3 × 300 + 100 = 1000.
class CSCR27m {
public:
    constexpr CSCR27m(SInt64 ticks = 0) : fValue(ticks) {}
    virtual ~CSCR27m() = default;

    virtual SInt64 Get90k() const { return fValue / 300; }
    virtual SInt64 Get90kExt() const { return fValue % 300; }
    virtual SInt64 Get27m() const { return fValue; }

    CSCR27m& operator+=(SInt64 ticks) {
        fValue += ticks;
        return *this;
    }
    friend CSCR27m operator-(const CSCR27m& a, const CSCR27m& b) { return CSCR27m(a.fValue - b.fValue); }

private:
    SInt64 fValue;
};

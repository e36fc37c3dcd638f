// Keeps the program answering while a DVD is encoded on the main thread: a
// few times a second it serves one event (a script's cancel among them),
// lets the progress indicator check for a cancel, and stops the work when the
// program is ending.
#pragma once

#include "base/MacTypes.h"

class CProgressIndicator;

class CDVDEncodingPace {
public:
    static constexpr UInt64 kIntervalMicroseconds = 100000;

    explicit CDVDEncodingPace(CProgressIndicator* indicator) : fIndicator(indicator) {}
    // Cheap between intervals; throws the cancel's or the ending's failure.
    void Step();

private:
    CProgressIndicator* fIndicator;
    UInt64 fLast = 0;
};

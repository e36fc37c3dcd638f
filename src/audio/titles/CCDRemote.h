// The system's CD Remote programs file: names of audio CDs kept by another
// program in the preferences folder, read here and never written. The class
// also defines the disc identifier that keys every title in the program.
#pragma once

#include "base/MacTypes.h"

class CTOC;
class CTitles;

class CCDRemote {
public:
    // 0 for a disc without tracks; else the audio track count of session 1
    // in the top byte and session 1's lead-out as a BCD disc address below.
    static unsigned long GetDiscID(const CTOC& toc);
};

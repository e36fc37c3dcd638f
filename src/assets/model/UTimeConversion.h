// Times as display text and back: hours, minutes, seconds and frames, and
// durations counted in 90 kHz ticks.
#pragma once

#include "files/Files.h"
#include "src/foundation/text/TCFString.h"
#include "src/media/analysis/FileMediaInfo.h"

class UTimeConversion {
public:
    // Empty when minutes, seconds or frames are 60 or more; hours only when
    // not zero; frames only together with seconds.
    static TCFString HMSFToString(const HMSF& time, bool withSeconds, bool withFrames);
    // DD:DD:DD, D:DD:DD or DD:DD, each optionally followed by "." and two
    // frame digits; all zero and false for anything else.
    static bool StringToHMSF(const TCFString& text, HMSF& time);
    // date form 0 short, 1 long, 2 abbreviated.
    static void UTCToLocalString(const UTCDateTime& when, TCFString* date, TCFString* time, signed char dateForm,
                                 bool withSeconds);
    static HMSF Duration90000ToHMSF(SInt64 duration, SInt64 frameDuration);
    static TCFString Duration90000ToString(SInt64 duration, SInt64 frameDuration, bool withSeconds, bool withFrames);
};

// The "tv format" preference as both the application's preferences object
// and the video presets read it: 1 NTSC, 2 PAL. The presets sit below the
// application and cannot reach its preferences object, so the rule for an
// unset value lives here, beside the store both of them read.
#pragma once

class UTVFormatPreference {
public:
    static constexpr short kNTSC = 1;
    static constexpr short kPAL = 2;

    // The stored format, values above 2 read as PAL. Unset (or 0), the
    // format follows where the machine is: PAL from four hours west of GMT
    // to three hours east, NTSC elsewhere.
    static short Get();
    // The format the rule gives for an offset from GMT (seconds, east
    // positive).
    static short ForGMTOffset(long offset);

private:
    static long GMTOffset();
};

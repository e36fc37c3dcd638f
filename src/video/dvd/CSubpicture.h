// A picture turned into one DVD-Video subpicture unit: two fields of 2-bit
// run-length coded pixels and the display control sequences. Every unit made
// here is preceded by a 12-byte header of the program's own ("SPU ", a flag,
// the unit size, a time), which the menu multiplexer drops.
#pragma once

#include "carbon/drawing/QuickDraw.h"

struct SubpictureInfo {
    unsigned char spColors[4] = {};
    unsigned char spContrasts[4] = {};
    unsigned short spXStart = 0, spXEnd = 0, spYStart = 0, spYEnd = 0;
    unsigned long spStartTime = 0, spEndTime = 0;
    unsigned char spUseAltTime = 0;
    unsigned long spAltTime = 0;
    unsigned char spForced = 0;
};

class CSubpicture {
public:
    static constexpr unsigned long kHeaderBytes = 12;

    static void InitSubpictureInfo(SubpictureInfo& info, bool pal);
    // The bytes written, header included. 'nilP' without memory for the
    // pixels, -50 for a depth other than 8, 16 or 32 bits.
    static unsigned long GWorldToSubpicture(GWorldPtr world, SubpictureInfo* info, void* out, unsigned long capacity);
    static unsigned long CreateBlankSubpicture(void* out, unsigned char pal);
};

// The measures of the current port's font at its size and face, in pixels:
// what a line of it needs above and below the baseline, the space between
// lines, and the widest character's advance.
#pragma once

#include "base/MacTypes.h"

struct FontInfo {
    short ascent;
    short descent;
    short widMax;
    short leading;
};

void GetFontInfo(FontInfo* info);

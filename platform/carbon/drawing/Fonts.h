// Font families by number and name. The platform's standard families keep
// their classic numbers; family 0 is the system font and 1 the application
// font (Geneva).
#pragma once

#include "base/MacTypes.h"

enum : short {
    systemFont = 0,
    applFont = 1,
    kFontIDNewYork = 2,
    kFontIDGeneva = 3,
    kFontIDMonaco = 4,
    kFontIDTimes = 20,
    kFontIDHelvetica = 21,
    kFontIDCourier = 22,
    kFontIDSymbol = 23,
};

// The family number of a name, letter case ignored; 0 when no family has it
// (as for the system font's own name).
void GetFNum(ConstStr255Param name, short* familyID);
// The name of a family; empty for a number no family has.
void GetFontName(short familyID, Str255 name);

// The characters a disc's names may hold, over Unicode code points: what the
// in-place name fields test each typed or pasted character against. They
// agree with the 8-bit classes of the ISO builder on every ASCII character;
// above ASCII nothing is a d-character or a DOS character here.
#pragma once

#include "base/MacTypes.h"

// "0"-"9" and "A"-"Z" stay, "a"-"z" become capitals, anything else "_".
UInt32 UCConvertToDChar(UInt32 ch);
// "0"-"9", "A"-"Z" and "_".
bool UCIsISODChar(UInt32 ch);
// Capitals, digits and _^$~!#%&-{}()@` (no lower-case letters).
bool UCIsDOSChar(UInt32 ch);

// QuickDraw's pseudo-random numbers: a Lehmer generator (multiplier 16807,
// modulus 2^31 - 1) over the QuickDraw globals' seed, which starts at 1.
#pragma once

#include "base/MacTypes.h"

// The next number, from -32767 to 32767: the low word of the new seed, with
// -32768 answered as 0.
SInt16 Random();

long GetQDGlobalsRandomSeed();
// A seed of 0 would stay 0 for ever; it is taken as 1.
void SetQDGlobalsRandomSeed(long seed);

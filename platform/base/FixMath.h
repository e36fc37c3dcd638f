// Fixed-point arithmetic as the classic toolbox did it: Fixed is 16.16 and
// Fract 2.30, both signed 32-bit. Results round to the nearest value and
// saturate at the type's limits instead of wrapping; a division by zero gives
// the limit of the dividend's sign.
#pragma once

#include "base/MacTypes.h"

using Fract = SInt32;

constexpr Fixed fixed1 = 0x00010000;
constexpr Fract fract1 = 0x40000000;

// a * b for Fixed operands (either may be a plain integer: the other's type
// is then the result's).
Fixed FixMul(Fixed a, Fixed b);
// a / b as a Fixed (two integers give their quotient in 16.16).
Fixed FixDiv(Fixed a, Fixed b);
// a * b when one operand is a Fract: the result has the other's type.
Fract FracMul(Fract a, Fract b);
// a / b as a Fract (two integers, or two Fixed, give their quotient in 2.30).
Fract FracDiv(Fract a, Fract b);

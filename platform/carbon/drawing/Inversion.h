// Inverting the current port's pixels within a rectangle, plainly or in hilite
// mode, and the hilite colour that selections show in.
//
// Plainly, every pixel becomes its complement. In hilite mode (bit 7 of
// LMGetHiliteMode clear) the back colour and the hilite colour trade places
// and every other colour stays, so that text on a selected background keeps
// its colour and a second inversion takes the selection away. Any inversion
// sets the bit again: hilite mode lasts for one drawing call.
#pragma once

#include "carbon/drawing/QuickDraw.h"

// Bit 7 of the hilite mode: clear asks for hilite mode.
inline constexpr UInt8 pHiliteBit = 7;

// Within the port's clip and visible regions.
void InvertRect(const Rect* rect);

// A light blue until set.
void LMGetHiliteRGB(RGBColor* color);
void LMSetHiliteRGB(const RGBColor* color);

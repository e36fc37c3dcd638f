// Pattern resources: 'PAT ' (an 8 × 8 one-bit pattern) and 'ppat' (a colour
// pattern in the classic layout: the pattern record, its pixel map, the
// pixels and a colour table; indexed pixels of 1, 2, 4 or 8 bits, unpacked,
// at most 64 pixels a side).
#pragma once

#include "carbon/drawing/QuickDraw.h"

using PatHandle = Pattern**;

struct OpaquePixPat;
using PixPatHandle = OpaquePixPat*;

// 'PAT ' id from the resource chain (the resource's own handle); null when it
// is missing or holds fewer than 8 bytes.
PatHandle GetPattern(short patID);
// Item index (from 1) of the 'PAT#' list patListID, copied into thePat; thePat
// stays as it was when the list is missing or has no such item.
void GetIndPattern(Pattern* thePat, short patListID, short index);

// 'ppat' id read into a colour pattern of its own; null when it is missing
// (QDError resNotFound) or its data does not hold together (QDError paramErr).
PixPatHandle GetPixPat(short patID);
void DisposePixPat(PixPatHandle pat);
// Fills the rectangle of the current port with the colour pattern, its tiles
// anchored at the port's first pixel.
void FillCRect(const Rect* rect, PixPatHandle pat);

// Palettes: colour lists read from 'pltt' resources (16-bit count and 14
// reserved bytes, then 16-byte entries whose first 6 bytes are the colour).
// Windows draw with the application's default palette; a window of its own
// palette is not kept.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/windows/WindowRefs.h"

struct OpaquePalette;
using PaletteHandle = OpaquePalette*;

// 'pltt' id read into a palette of its own; null when the resource is missing
// or shorter than its count says.
PaletteHandle GetNewPalette(short paletteID);
// A palette that is the default stops being it.
void DisposePalette(PaletteHandle palette);
// With dstWindow (WindowRef)-1, srcPalette becomes the default palette of every
// window (null: none); other windows are left alone.
void SetPalette(WindowRef dstWindow, PaletteHandle srcPalette, Boolean cUpdates);
// The palette a window draws with: the default one.
PaletteHandle GetPalette(WindowRef window);
short GetPaletteSize(PaletteHandle palette);
void GetEntryColor(PaletteHandle palette, short entry, RGBColor* color);
// The fore or back colour of the current port becomes entry of the default
// palette; an entry the palette lacks, or no palette, leaves it unchanged.
void PmForeColor(short entry);
void PmBackColor(short entry);

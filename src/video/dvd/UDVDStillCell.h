// One cell of still-picture DVD material, written into a VOB: a navigation
// pack, the picture as one MPEG-2 intra frame and, for menus, a subpicture;
// each cell is a VOB of its own. The menus and slide-show titles are made of
// such cells.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/files/TFSSpec.h"

struct HLInfo;

class UDVDStillCell {
public:
    enum Subpicture { kNoSubpicture, kBlankSubpicture, kHighlightSubpicture };

    // first: the cell's first sector in the VOB, moved past the cell; cell:
    // the cell's number from 1. The highlight world is read only with
    // kHighlightSubpicture; buttons may be null.
    static void Write(const TFSSpec& vob, unsigned long& first, unsigned long cell, GWorldPtr picture,
                      Subpicture subpicture, GWorldPtr highlight, const HLInfo* buttons, unsigned char pal);
    // A new 32-bit world of the DVD frame holding the picture fitted in with
    // its proportions on black; null when the file gives no picture.
    static GWorldPtr FramePicture(const TFSSpec& file, unsigned char pal);
};

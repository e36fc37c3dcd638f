// The screens. Until a presenter shows real windows the program runs on the
// headless screen: one main screen of 1280 x 800 pixels whose top 22 pixels
// are the menu bar. A presenter with a display sets the size of its screen.
#pragma once

#include "base/MacTypes.h"

struct BitMap {
    Ptr baseAddr;
    short rowBytes;
    Rect bounds;
};

// The main screen's bitmap as the QuickDraw globals describe it: only the
// bounds are meaningful (no pixels are kept).
BitMap* GetQDGlobalsScreenBits(BitMap* screenBits);
short GetMBarHeight();

void SetMainScreenSize(short width, short height);

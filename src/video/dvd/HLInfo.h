// The highlight of one DVD menu page: its buttons with their rectangles and
// commands, as the navigation packs carry them.
#pragma once

#include "src/video/dvd/UDVDCmd.h"

struct HLButton {
    _NV_CMD command;
    unsigned char autoAction = 0;
    short xStart = 0, xEnd = 0, yStart = 0, yEnd = 0;
};

struct HLInfo {
    static constexpr int kMostButtons = 36;
    unsigned char buttonCount = 0, numericButtonCount = 0, hasNext = 0, hasPrevious = 0, isDummy = 0;
    unsigned char forcedSelectButton = 0, forcedActionButton = 0;
    HLButton buttons[kMostButtons];
};

// Drawing shared by the rows of table views.
#pragma once

#include "carbon/hiview/CoreGraphics.h"
#include "src/hiview/tables/STableIndex.h"

class UTTableUtils {
public:
    // A selected row is blue, lighter when the window is inactive; with
    // alternate shading the even rows get a light stripe; other rows show
    // what lies behind them. The fill colour is opaque black afterwards.
    static void DrawCellBackground(CGContextRef context, const HIRect& rect, bool selected, STableIndex row,
                                   bool active, bool alternate);
};

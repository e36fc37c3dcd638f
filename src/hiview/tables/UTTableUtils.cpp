/*
 * Paints a table row's background, with selection taking precedence over striping; a row that
 * needs neither returns early, with nothing drawn and the fill colour unchanged.
 */
#include "src/hiview/tables/UTTableUtils.h"

void UTTableUtils::DrawCellBackground(CGContextRef context, const HIRect& rect, bool selected, STableIndex row,
                                      bool active, bool alternate) {
    if (selected)
        CGContextSetRGBFillColor(context, 0.3, 0.3, 1.0, active ? 0.45 : 0.4);
    else if (alternate && row % 2 == 0)
        CGContextSetRGBFillColor(context, 0.95, 0.95, 0.95, 0.8);
    else
        return;
    CGContextFillRect(context, rect);
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
}

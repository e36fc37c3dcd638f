// Drawing and measuring texts in a theme font in the current port: at the
// pen, at a baseline with alignment and an optional width, or in a rectangle
// shortened with an ellipsis.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/framework/views/CFDrawContext.h"

class CFDraw {
public:
    // At the pen (its v is the baseline), without a width limit; the pen ends
    // after the text.
    static void DrawString(const TCFString& text, const CFDrawContext& ctx);
    // With the baseline at v, starting, centred or ending at h by the
    // justification; width 0 draws the whole text, a larger width shortens it
    // at truncateWhere. The pen ends at the box's right edge on the baseline.
    static void DrawString(const TCFString& text, const CFDrawContext& ctx, long h, long v, long width,
                           short truncateWhere);
    static void DrawString(const TCFString& text, const CFDrawContext& ctx, const Rect& rect, bool truncate,
                           short truncateWhere);
    // The width without wrapping; ascent (top to baseline) and height when
    // asked.
    static long StringWidth(const TCFString& text, const CFDrawContext& ctx, short* ascent = nullptr,
                            short* height = nullptr);
    // The text shortened to fit width pixels; the text itself when it fits.
    static TCFString TruncateString(const TCFString& text, const CFDrawContext& ctx, short truncateWhere,
                                    long width);
};

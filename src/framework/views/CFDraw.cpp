/*
 * Measures text with the Appearance Manager and draws it in a box built from those measures. The
 * pen and baseline forms of DrawString both lead to the rectangle form, which shortens the text if
 * asked and draws it.
 */
#include "src/framework/views/CFDraw.h"

#include <climits>

namespace {

struct Measure {
    short width;
    short height;
    SInt16 baseline; // negative, from the bottom of the box
};

Measure MeasureText(const TCFString& text, const CFDrawContext& ctx, bool wrap, short wrapWidth) {
    // The point goes in with the wrapping width in h and comes back with the measured width and
    // height.
    Point bounds = {0, wrapWidth};
    SInt16 baseline = 0;
    GetThemeTextDimensions(text.StringRef(), ctx.font, ctx.state, wrap, &bounds, &baseline);
    return Measure{bounds.h, bounds.v, baseline};
}

// Clamps instead of wrapping round: 40000 becomes 32767.
short ToShort(long value) {
    return short(value < SHRT_MIN ? SHRT_MIN : value > SHRT_MAX ? SHRT_MAX : value);
}

} // namespace

void CFDraw::DrawString(const TCFString& text, const CFDrawContext& ctx) {
    Point pen;
    GetPen(&pen);
    DrawString(text, ctx, pen.h, pen.v, 0, truncEnd);
}

void CFDraw::DrawString(const TCFString& text, const CFDrawContext& ctx, long h, long v, long width,
                        short truncateWhere) {
    Measure m = MeasureText(text, ctx, ctx.wrap, ToShort(width));
    long w = width != 0 ? width : m.width;
    Rect box;
    // The baseline is negative, so subtracting it moves the box down: for v 100, height 16 and
    // baseline -4 the top is 88 and the bottom 104, with the baseline at 100.
    box.top = ToShort(v - m.height - m.baseline);
    box.left = ToShort(h);
    box.bottom = ToShort(box.top + m.height);
    box.right = ToShort(h + w);
    // A text 60 wide moves left by 30 when centred and by 60 when flush right, so that h is its
    // middle or its end.
    long shift = ctx.justification == 1 ? w / 2 : ctx.justification == -1 ? w : 0;
    OffsetRect(&box, ToShort(-shift), 0);
    DrawString(text, ctx, box, width > 0, truncateWhere);
    MoveTo(box.right, ToShort(v));
}

void CFDraw::DrawString(const TCFString& text, const CFDrawContext& ctx, const Rect& rect, bool truncate,
                        short truncateWhere) {
    // An inactive state draws the text dimmed by itself.
    TCFString shown = truncate ? TruncateString(text, ctx, truncateWhere, rect.right - rect.left) : text;
    DrawThemeTextBox(shown.StringRef(), ctx.font, ctx.state, ctx.wrap, &rect, ctx.justification, ctx.context);
}

long CFDraw::StringWidth(const TCFString& text, const CFDrawContext& ctx, short* ascent, short* height) {
    Measure m = MeasureText(text, ctx, false, 0);
    if (height) *height = m.height;
    // Height 16 and baseline -4 give an ascent of 12.
    if (ascent) *ascent = short(m.height + m.baseline);
    return m.width;
}

TCFString CFDraw::TruncateString(const TCFString& text, const CFDrawContext& ctx, short truncateWhere, long width) {
    if (StringWidth(text, ctx) <= width) return text;
    // TruncateThemeText shortens the string in place, so it works on a copy and the caller's text
    // stays whole.
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, text.StringRef());
    if (!copy) return TCFString();
    Boolean truncated = false;
    TruncateThemeText(copy, ctx.font, ctx.state, ToShort(width), truncateWhere, &truncated);
    return TCFString::Adopt(copy);
}

// Drawing, scrolling and measuring.
#include "carbon/textedit/TextEngine.h"

#include <algorithm>

using textedit_internal::TextEngine;
using textedit_internal::TextLine;

void TEUpdate(const void* rUpdate, TEHandle hTE) {
    if (!hTE || !rUpdate) return;
    TextEngine::Of(hTE).Redraw(*static_cast<const Rect*>(rUpdate), false);
}

void TEScroll(short dh, short dv, TEHandle hTE) {
    if (!hTE || (dh == 0 && dv == 0)) return;
    // Lines are placed relative to destRect, so moving it moves the text without a new layout.
    OffsetRect(&(**hTE).destRect, dh, dv);
    TextEngine::Of(hTE).RedrawView();
}

// The text may move only as far as keeps the view filled: its top-left never
// goes below or right of the view's, its bottom never above the view's.
void TEPinScroll(short dh, short dv, TEHandle hTE) {
    if (!hTE) return;
    const TERec& r = **hTE;
    int bottom = r.destRect.top + TextEngine::Of(hTE).Layout().TotalHeight();
    // With the view's top at 0 and the text's at -30, a dv of 50 is cut to 30. When the text's top
    // is already level with the view's or below it, the difference is zero or less and dv becomes
    // 0.
    if (dv > 0) dv = short(std::clamp(r.viewRect.top - r.destRect.top, 0, int(dv)));
    else if (dv < 0) dv = short(std::clamp(r.viewRect.bottom - bottom, int(dv), 0));
    // Sideways the limits are the edges of the destination rectangle, not the length of the lines.
    if (dh > 0) dh = short(std::clamp(r.viewRect.left - r.destRect.left, 0, int(dh)));
    else if (dh < 0) dh = short(std::clamp(r.viewRect.right - r.destRect.right, int(dh), 0));
    TEScroll(dh, dv, hTE);
}

void TESelView(TEHandle hTE) {
    if (!hTE || !TextEngine::Of(hTE).fAutoView) return;
    // A copy, since ScrollIntoView may move destRect; the view is redrawn only if it did.
    Rect before = (**hTE).destRect;
    TextEngine::Of(hTE).ScrollIntoView();
    if (before.top != (**hTE).destRect.top || before.left != (**hTE).destRect.left) TextEngine::Of(hTE).RedrawView();
}

short TEGetOffset(Point pt, TEHandle hTE) {
    if (!hTE) return 0;
    const TextEngine& engine = TextEngine::Of(hTE);
    const TERec& r = **hTE;
    // The point is made relative to destRect, the layout's origin, before the line and then the
    // place within it are looked up.
    size_t line = engine.Layout().LineAtV(pt.v - r.destRect.top);
    return short(engine.Layout().OffsetAt(line, pt.h - r.destRect.left));
}

Point TEGetPoint(short offset, TEHandle hTE) {
    if (!hTE) return Point{0, 0};
    const TextEngine& engine = TextEngine::Of(hTE);
    const TERec& r = **hTE;
    SInt32 at = std::clamp<SInt32>(offset, 0, r.teLength);
    const TextLine& line = engine.Layout().Lines()[engine.Layout().LineOf(at)];
    // A destRect top of 10 and a line at 24 that is 12 high give v = 46.
    return Point{short(r.destRect.top + line.top + line.height), short(r.destRect.left + engine.Layout().XOf(at))};
}

SInt32 TEGetHeight(SInt32 endLine, SInt32 startLine, TEHandle hTE) {
    if (!hTE) return 0;
    const std::vector<TextLine>& lines = TextEngine::Of(hTE).Layout().Lines();
    // nLines is 0 for an empty text, so the count is raised to 1; the layout must hold a line even
    // then.
    SInt32 count = std::max<SInt32>((**hTE).nLines, 1);
    SInt32 first = std::clamp<SInt32>(std::min(startLine, endLine), 1, count);
    SInt32 last = std::clamp<SInt32>(std::max(startLine, endLine), 1, count);
    const TextLine& a = lines[size_t(first - 1)];
    const TextLine& b = lines[size_t(last - 1)];
    return b.top + b.height - a.top;
}

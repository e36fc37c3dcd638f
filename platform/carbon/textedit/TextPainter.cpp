/*
 * Paints a record back to front in one cairo context, clipped to the part of the view asked for:
 * background, highlight, text, caret. The layout measures lines from the destination's top-left,
 * so each helper adds destRect to reach port coordinates. PaintLines sets no clip or colour of its
 * own and needs both from Paint first.
 */
#include "carbon/textedit/TextPainter.h"

#include "carbon/drawing/QuickDrawPorts.h"

namespace textedit_internal {

namespace {

constexpr RGBColor kHighlight = {0xB5B5, 0xD5D5, 0xFFFF};

} // namespace

void TextPainter::Paint(const Rect& area, bool erase) const {
    Rect clip;
    if (!SectRect(&area, &fRec.viewRect, &clip)) return;
    CGrafPtr port = fRec.inPort ? fRec.inPort : quickdraw::CurrentPort();
    cairo_t* cr = quickdraw::BeginCairo(port);
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
    if (erase) {
        quickdraw::SetSourceColor(cr, port->back);
        cairo_paint(cr);
    }
    if (fRec.active) PaintHighlight(cr);
    // PaintHighlight may have left its own colour as the source, so the text colour is set after
    // it.
    quickdraw::SetSourceColor(cr, port->fore);
    PaintLines(cr, clip);
    if (fRec.active) PaintCaret(cr);
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
}

void TextPainter::PaintHighlight(cairo_t* cr) const {
    if (fRec.selStart >= fRec.selEnd) return;
    const TextLayout& layout = fEngine.Layout();
    size_t first = layout.LineOf(fRec.selStart), last = layout.LineOf(fRec.selEnd);
    int width = fRec.destRect.right - fRec.destRect.left;
    quickdraw::SetSourceColor(cr, kHighlight);
    for (size_t i = first; i <= last; ++i) {
        const TextLine& line = layout.Lines()[i];
        int left = i == first ? layout.XOf(fRec.selStart) : 0;
        int right = i == last ? layout.XOf(fRec.selEnd) : width;
        if (right <= left) continue;
        cairo_rectangle(cr, fRec.destRect.left + left, fRec.destRect.top + line.top, right - left, line.height);
    }
    cairo_fill(cr);
}

void TextPainter::PaintLines(cairo_t* cr, const Rect& clip) const {
    const TextLayout& layout = fEngine.Layout();
    for (size_t i = 0; i < layout.Lines().size(); ++i) {
        const TextLine& line = layout.Lines()[i];
        int top = fRec.destRect.top + line.top;
        // Relies on tops growing from line to line: once one starts at or below the clip, the rest
        // do too.
        if (top >= clip.bottom) break;
        if (top + line.height <= clip.top) continue;
        layout.DrawLine(cr, i, fRec.destRect.left, top + line.ascent);
    }
}

void TextPainter::PaintCaret(cairo_t* cr) const {
    if (fRec.selStart != fRec.selEnd || !fRec.caretState) return;
    Rect caret = fEngine.CaretRect();
    quickdraw::SetSourceColor(cr, RGBColor{0, 0, 0});
    cairo_rectangle(cr, caret.left, caret.top, 1, caret.bottom - caret.top);
    cairo_fill(cr);
}

} // namespace textedit_internal

/*
 * Keeps a record's text, selection, style runs and line layout in step. An edit pins its range,
 * moves the bytes, updates the runs and selection, and then has Recalc rebuild the layout and copy
 * the line starts into the record. Drawing is separate: Changed scrolls the caret into view if
 * asked and repaints from the lines already built, so layout must be current when it is called.
 * Caret position and scrolling are both worked out from the layout and destRect.
 */
#include "carbon/textedit/TextEngine.h"

#include "base/Clock.h"
#include "base/MacMemory.h"
#include "carbon/textedit/TextPainter.h"

#include <algorithm>
#include <cstring>

namespace textedit_internal {

namespace {

TextStyle RecordStyle(const TERec& r) {
    return TextStyle{r.txFont, r.txFace, r.txSize, RGBColor{0, 0, 0}};
}

} // namespace

// Reads the record's font fields but lays nothing out; Recalc must run before the lines are used.
TextEngine::TextEngine(TEHandle te, bool styled) : fTE(te), fStyled(styled), fRuns(RecordStyle(**te)) {}

void TextEngine::Recalc() {
    TERec& r = Rec();
    if (!fStyled) fRuns.Reset(RecordStyle(r), r.teLength);
    // A negative crOnly gives a break width of 0, which turns wrapping off; alignment still uses
    // the real width of destRect.
    LayoutInput input{*r.hText, r.teLength, &fRuns, fStyled, r.crOnly < 0 ? 0 : r.destRect.right - r.destRect.left,
                      r.destRect.right - r.destRect.left, r.just, r.lineHeight, r.fontAscent};
    fLayout.Build(input);
    const std::vector<TextLine>& lines = fLayout.Lines();
    size_t count = lines.size();
    // An empty line at the end of the text isn't counted. Two letters and a return give lines at 0
    // and 3 with teLength 3, so nLines is 1 and lineStarts holds 0 and 3.
    if (lines.back().start == r.teLength) --count;
    r.nLines = short(count);
    for (size_t i = 0; i < count; ++i) r.lineStarts[i] = short(lines[i].start);
    r.lineStarts[count] = r.teLength;
}

TextStyle TextEngine::InsertionStyle() const {
    if (fInsertionStyle) return *fInsertionStyle;
    const TERec& r = Rec();
    // A selection gives the style of its first character, a caret that of the character before it.
    return fRuns.StyleAt(r.selEnd > r.selStart ? r.selStart : r.selStart - 1);
}

bool TextEngine::Replace(SInt32 start, SInt32 end, const char* bytes, SInt32 length, const std::vector<StyleRun>* runs) {
    TERec& r = Rec();
    start = std::clamp<SInt32>(start, 0, r.teLength);
    end = std::clamp<SInt32>(end, start, r.teLength);
    // Replacing [2, 5) of 10 bytes with 4 gives 11. The limit keeps lengths and offsets within a
    // short.
    SInt32 newLength = r.teLength - (end - start) + std::max<SInt32>(length, 0);
    if (length < 0 || newLength > kMaxTextLength) return false;
    // Taken before the edit, because the runs, the selection and the pending style it depends on
    // all change below.
    std::vector<StyleRun> own{StyleRun{0, InsertionStyle()}};
    if (newLength > r.teLength) SetHandleSize(r.hText, newLength);
    if (MemError() != noErr) return false;
    char* text = *r.hText;
    // The block grows before the tail moves up and shrinks after it has moved down, so the tail
    // always lies inside it. The ranges may overlap, hence memmove.
    if (r.teLength > end) std::memmove(text + start + length, text + end, size_t(r.teLength - end));
    if (length > 0) std::memcpy(text + start, bytes, size_t(length));
    if (newLength < r.teLength) SetHandleSize(r.hText, newLength);
    fRuns.Delete(start, end);
    fRuns.Insert(start, length, runs && !runs->empty() ? *runs : own);
    r.teLength = short(newLength);
    r.selStart = r.selEnd = short(start + length);
    fInsertionStyle.reset();
    fAnchor = r.selStart;
    Recalc();
    return true;
}

void TextEngine::Select(SInt32 start, SInt32 end) {
    TERec& r = Rec();
    start = std::clamp<SInt32>(start, 0, r.teLength);
    end = std::clamp<SInt32>(end, 0, r.teLength);
    if (start > end) std::swap(start, end);
    // Setting the same selection again keeps a style chosen for the next character.
    if (start != r.selStart || end != r.selEnd) fInsertionStyle.reset();
    r.selStart = short(start);
    r.selEnd = short(end);
}

void TextEngine::Changed() {
    if (fAutoView) ScrollIntoView();
    TERec& r = Rec();
    r.caretState = 0xFF;
    r.caretTime = SInt32(TickCount());
    RedrawView();
}

void TextEngine::Redraw(const Rect& area, bool erase) const {
    TextPainter(*this).Paint(area, erase);
}

Rect TextEngine::CaretRect() const {
    const TERec& r = Rec();
    const TextLine& line = fLayout.Lines()[fLayout.LineOf(r.selStart)];
    short h = short(r.destRect.left + fLayout.XOf(r.selStart));
    short top = short(r.destRect.top + line.top);
    return Rect{top, short(h - 1), short(top + line.height), short(h + 1)};
}

void TextEngine::ScrollIntoView() {
    TERec& r = Rec();
    Rect caret = CaretRect();
    short dv = 0, dh = 0;
    if (caret.bottom > r.viewRect.bottom) dv = short(r.viewRect.bottom - caret.bottom);
    // Tested after the bottom edge, with that shift counted in, so the top wins when the caret is
    // taller than the view. The left edge wins over the right in the same way.
    if (caret.top + dv < r.viewRect.top) dv = short(r.viewRect.top - caret.top);
    if (caret.right > r.viewRect.right) dh = short(r.viewRect.right - caret.right);
    if (caret.left + dh < r.viewRect.left) dh = short(r.viewRect.left - caret.left);
    OffsetRect(&r.destRect, dh, dv);
}

} // namespace textedit_internal

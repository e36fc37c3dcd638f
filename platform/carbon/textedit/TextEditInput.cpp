// The selection, the caret, clicks and keys.
#include "carbon/textedit/TextEngine.h"

#include "base/Clock.h"
#include "carbon/events/Events.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/WindowOrder.h"
#include "text/TextEncodings.h"

#include <glib.h>

#include <algorithm>
#include <utility>

using textedit_internal::TextEngine;
using textedit_internal::TextLayout;

namespace {

using Range = std::pair<SInt32, SInt32>;

// Offsets outside the text answer false, which is what ends the two loops in WordAt at the text's
// edges. The byte is made unsigned first, so Mac Roman characters above 127 don't turn negative.
bool InWord(const TERec& r, SInt32 offset) {
    if (offset < 0 || offset >= r.teLength) return false;
    return g_unichar_isalnum(gunichar(MacRomanToUnicode(UInt8((*r.hText)[offset])))) != 0;
}

// The word around the byte at; a character that is no part of a word is
// taken alone.
Range WordAt(const TERec& r, SInt32 at) {
    // At the end of the text there is no byte to take, so the range is empty.
    if (!InWord(r, at)) return at < r.teLength ? Range{at, at + 1} : Range{at, at};
    SInt32 start = at, end = at + 1;
    while (InWord(r, start - 1)) --start;
    while (InWord(r, end)) ++end;
    // In "a big cat", offset 3 gives {2, 5}, the end being exclusive.
    return {start, end};
}

// The nearest place between bytes, or the byte under the point.
SInt32 OffsetAtPoint(const TextEngine& engine, Point pt, bool byte = false) {
    const TERec& r = engine.Rec();
    const TextLayout& layout = engine.Layout();
    size_t line = layout.LineAtV(pt.v - r.destRect.top);
    int x = pt.h - r.destRect.left;
    return byte ? layout.ByteAt(line, x) : layout.OffsetAt(line, x);
}

void ShowSelection(TextEngine& engine) {
    // Scrolling comes before the redraw, so that the text is drawn in its new place. An inactive
    // record without automatic view shows no selection and needs neither.
    if (engine.fAutoView) engine.ScrollIntoView();
    if (engine.Rec().active || engine.fAutoView) engine.Changed();
}

// The selection from the anchor (a word, after a double click) to pt.
void SelectFromAnchor(TextEngine& engine, Range anchor, Point pt, bool words) {
    SInt32 offset = OffsetAtPoint(engine, pt, words);
    Range to = words ? WordAt(engine.Rec(), offset) : Range{offset, offset};
    // Spans both ranges, so the anchor stays selected whichever way the mouse goes: from the word
    // {2, 5} to the word {6, 9} selects 2 to 9.
    engine.Select(std::min(anchor.first, to.first), std::max(anchor.second, to.second));
}

// Headless, a held button has one place to go: where the presenter's drag
// ends. The button's mouse-up is TextEdit's to take.
void TrackMouse(TextEngine& engine, Range anchor, bool words) {
    TEHandle te = engine.Handle();
    // The click loop is asked once. Even when it ends tracking, the mouse-up is still taken here.
    if ((**te).clickLoop && !(**te).clickLoop(*te)) {
        WaitMouseUp();
        return;
    }
    Point end;
    if (carbon_internal::TakeDragEnd(&end)) {
        GrafPtr saved;
        GetPort(&saved);
        // The drag's end is in global coordinates and GlobalToLocal works on the current port, so
        // the record's port is made current for the call and the caller's is put back.
        SetPort((**te).inPort);
        GlobalToLocal(&end);
        SetPort(saved);
        SelectFromAnchor(engine, anchor, end, words);
    }
    WaitMouseUp();
}

SInt32 VerticalMove(const TextEngine& engine, SInt32 from, int lines) {
    const TERec& r = engine.Rec();
    const TextLayout& layout = engine.Layout();
    long line = long(layout.LineOf(from)) + lines;
    if (line < 0) return 0;
    if (size_t(line) >= layout.Lines().size()) return r.teLength;
    return layout.OffsetAt(size_t(line), layout.XOf(from));
}

void MoveCaret(TextEngine& engine, CharParameter key) {
    const TERec& r = engine.Rec();
    // With a selection, left and right only collapse it to that edge; without one they step a
    // byte, pinned to the text. Up starts from the selection's start and down from its end.
    bool empty = r.selStart == r.selEnd;
    SInt32 to = r.selStart;
    switch (key) {
    case kTELeftArrowChar: to = empty ? std::max(r.selStart - 1, 0) : r.selStart; break;
    case kTERightArrowChar: to = empty ? std::min<SInt32>(r.selEnd + 1, r.teLength) : r.selEnd; break;
    case kTEUpArrowChar: to = VerticalMove(engine, r.selStart, -1); break;
    default: to = VerticalMove(engine, r.selEnd, 1); break;
    }
    engine.Select(to, to);
    engine.fAnchor = to;
    ShowSelection(engine);
}

void Erase(TextEngine& engine, CharParameter key) {
    const TERec& r = engine.Rec();
    SInt32 start = r.selStart, end = r.selEnd;
    // An insertion point is widened by one byte, back or ahead. At the text's edge it stays empty
    // and nothing is erased.
    if (start == end) {
        if (key == kTEBackspaceChar) start = std::max(start - 1, 0);
        else end = std::min<SInt32>(end + 1, r.teLength);
    }
    if (start == end) return;
    if (engine.Replace(start, end, nullptr, 0, nullptr)) engine.Changed();
}

} // namespace

void TESetSelect(long selStart, long selEnd, TEHandle hTE) {
    if (!hTE) return;
    TextEngine& engine = TextEngine::Of(hTE);
    // Pinned while still long, so a large value can't wrap when narrowed to SInt32.
    engine.Select(SInt32(std::clamp<long>(selStart, 0, textedit_internal::kMaxTextLength)),
                  SInt32(std::clamp<long>(selEnd, 0, textedit_internal::kMaxTextLength)));
    engine.fAnchor = (**hTE).selStart;
    ShowSelection(engine);
}

void TEActivate(TEHandle hTE) {
    if (!hTE) return;
    (**hTE).active = 1;
    TextEngine::Of(hTE).Changed();
}

void TEDeactivate(TEHandle hTE) {
    if (!hTE) return;
    (**hTE).active = 0;
    TextEngine::Of(hTE).RedrawView();
}

void TEIdle(TEHandle hTE) {
    if (!hTE) return;
    TERec& r = **hTE;
    if (!r.active || r.selStart != r.selEnd) return;
    UInt32 now = TickCount();
    // Unsigned subtraction stays right when the tick count wraps: 5 less 0xFFFFFFFB is 10.
    if (now - UInt32(r.caretTime) < GetCaretTime()) return;
    r.caretState = r.caretState ? 0 : 0xFF;
    r.caretTime = SInt32(now);
    TextEngine& engine = TextEngine::Of(hTE);
    engine.Redraw(engine.CaretRect(), true);
}

void TEClick(Point pt, Boolean fExtend, TEHandle hTE) {
    if (!hTE) return;
    TextEngine& engine = TextEngine::Of(hTE);
    TERec& r = **hTE;
    SInt32 offset = OffsetAtPoint(engine, pt);
    UInt32 now = TickCount();
    // The same place means the same offset between bytes, not the same pixel.
    bool twice = !fExtend && r.clickLoc == offset && now - UInt32(r.clickTime) <= GetDblTime();
    Range anchor{offset, offset};
    if (twice) {
        anchor = WordAt(r, OffsetAtPoint(engine, pt, true));
    } else if (fExtend) {
        // The end that stays put: with [10, 20) selected, a click at 5 keeps 20 and gives [5, 20),
        // while one at 15 keeps 10 and gives [10, 15).
        SInt32 fixed = offset <= r.selStart ? r.selEnd : r.selStart;
        anchor = Range{fixed, fixed};
    }
    // Selected before tracking starts, so a click loop already sees the new selection.
    SelectFromAnchor(engine, anchor, pt, twice);
    // No offset is ever -1, so a third quick click counts as a first one and not as another double
    // click.
    r.clickLoc = short(twice ? -1 : offset);
    r.clickTime = SInt32(now);
    TrackMouse(engine, anchor, twice);
    ShowSelection(engine);
}

void TEKey(CharParameter key, TEHandle hTE) {
    if (!hTE) return;
    TextEngine& engine = TextEngine::Of(hTE);
    UInt8 c = UInt8(key);
    // Tested before the printable range, which would otherwise take forward delete (0x7F) as text.
    if (c == kTEBackspaceChar || c == kTEForwardDeleteChar) {
        Erase(engine, c);
    } else if (c >= kTELeftArrowChar && c <= kTEDownArrowChar) {
        MoveCaret(engine, c);
    } else if (c >= 32 || c == kTETabChar || c == kTEReturnChar) {
        char byte = char(c);
        TERec& r = **hTE;
        if (engine.Replace(r.selStart, r.selEnd, &byte, 1, nullptr)) engine.Changed();
    }
}

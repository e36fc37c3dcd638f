// What a record keeps beside its public fields: its style runs, its lines,
// the style the next typed character takes, and where a click's selection is
// anchored. Every change of text goes through Replace, every change of
// rectangles or fonts through Recalc, which fills nLines and lineStarts.
#pragma once

#include "carbon/textedit/StyleRuns.h"
#include "carbon/textedit/TextLayout.h"

#include <optional>

namespace textedit_internal {

inline constexpr SInt32 kMaxTextLength = 32767;

class TextEngine {
public:
    TextEngine(TEHandle te, bool styled);
    static TextEngine& Of(TEHandle te) { return *(**te).engine; }

    bool Styled() const { return fStyled; }
    StyleRuns& Runs() { return fRuns; }
    const TextLayout& Layout() const { return fLayout; }
    TERec& Rec() const { return **fTE; }
    TEHandle Handle() const { return fTE; }

    void Recalc();
    // Puts bytes in place of [start, end) in runs (relative to start) or in the
    // insertion style; false, changing nothing, past the longest text.
    bool Replace(SInt32 start, SInt32 end, const char* bytes, SInt32 length, const std::vector<StyleRun>* runs);
    // What a character typed or inserted now would look like.
    TextStyle InsertionStyle() const;
    // Sets the selection, pinned, without drawing; forgets the insertion style
    // when it moves.
    void Select(SInt32 start, SInt32 end);
    // After an edit: recalculation, the selection into view when automatic
    // view is on, and the view drawn again.
    void Changed();
    // Draws area (local) within the view: text, then selection or caret.
    void Redraw(const Rect& area, bool erase) const;
    void RedrawView() const { Redraw(Rec().viewRect, true); }
    void ScrollIntoView();
    // The caret's rectangle at the insertion point.
    Rect CaretRect() const;

    std::optional<TextStyle> fInsertionStyle;
    bool fAutoView = false;
    SInt32 fAnchor = 0;

private:
    TEHandle fTE;
    bool fStyled;
    StyleRuns fRuns;
    TextLayout fLayout;
};

} // namespace textedit_internal

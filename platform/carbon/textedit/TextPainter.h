// Draws a record into its port (the current port when it has none): the
// lines that cross an area of the view, the selection's highlight behind
// them and the caret, both only while the record is active.
#pragma once

#include "carbon/textedit/TextEngine.h"

namespace textedit_internal {

class TextPainter {
public:
    explicit TextPainter(const TextEngine& engine) : fEngine(engine), fRec(engine.Rec()) {}
    void Paint(const Rect& area, bool erase) const;

private:
    void PaintHighlight(cairo_t* cr) const;
    void PaintLines(cairo_t* cr, const Rect& clip) const;
    void PaintCaret(cairo_t* cr) const;

    const TextEngine& fEngine;
    const TERec& fRec;
};

} // namespace textedit_internal

// The bundled faces that stand for the record's font numbers, and their
// measures, as Pango gives them at 72 pixels per inch without hinting, so
// that text measures the same on every machine that has the faces.
#pragma once

#include "carbon/textedit/TextEdit.h"

#include <pango/pangocairo.h>

namespace textedit_internal {

struct FontMeasures {
    short ascent;
    short descent;
    short leading;
    short Height() const { return short(ascent + descent + leading); }
};

class TextFonts {
public:
    static PangoContext* Context();
    // The caller frees the description.
    static PangoFontDescription* DescriptionOf(const TextStyle& style);
    static FontMeasures MeasuresOf(const TextStyle& style);
    static short PointsOf(short size) { return size > 0 ? size : 12; }
};

} // namespace textedit_internal

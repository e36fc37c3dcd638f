// A text style of the menu pictures: a theme font at a size, in a colour.
#pragma once

#include "carbon/atsui/ATSUnicode.h"

class CATSUStyle {
public:
    static constexpr long kColourCount = 6;
    // Black, shadow black, red, green, blue, white.
    static const ATSURGBAlphaColor sColors[kColourCount];

    // Null when any step fails; size 0 takes the theme font's own size.
    static CATSUStyle* CreateWithRGBAColor(UInt16 themeFont, SInt16 qdStyle, SInt16 size,
                                           const ATSURGBAlphaColor* colour);
    // -50 for an index outside 0..5.
    static CATSUStyle* CreateWithColorIndex(UInt16 themeFont, SInt16 qdStyle, SInt16 size, long index);

    explicit CATSUStyle(ATSUStyle style) : fStyle(style) {}
    ~CATSUStyle();
    CATSUStyle(const CATSUStyle&) = delete;
    CATSUStyle& operator=(const CATSUStyle&) = delete;

    ATSUStyle Get() const { return fStyle; }

private:
    ATSUStyle fStyle;
};

// The alignment of a text box as a flush factor (2.30): centre 0.5, flush
// right 1, flush left 0; the default follows the system's text direction.
Fract atsuFlushFactorFromTEAlignment(SInt16 alignment);

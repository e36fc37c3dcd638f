/*
 * Builds ATSUI styles from a theme font, a size and a colour, and turns text-box alignments into
 * flush factors. CreateWithColorIndex looks up the colour and leaves the rest to
 * CreateWithRGBAColor. A bad index throws, while a failed font or style step returns null, so
 * callers must handle both.
 */
#include "src/video/menus/CATSUStyle.h"

#include "base/MacErrors.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/Fonts.h"
#include "carbon/processes/ScriptManager.h"
#include "src/foundation/core/LException.h"

const ATSURGBAlphaColor CATSUStyle::sColors[kColourCount] = {
    {0, 0, 0, 1}, {0, 0, 0, 0.7f}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},
};

CATSUStyle::~CATSUStyle() {
    if (fStyle) ATSUDisposeStyle(fStyle);
}

CATSUStyle* CATSUStyle::CreateWithRGBAColor(UInt16 themeFont, SInt16 qdStyle, SInt16 size,
                                            const ATSURGBAlphaColor* colour) {
    Str255 name;
    SInt16 themeSize = 0;
    Style themeStyle = 0;
    if (GetThemeFont(themeFont, smSystemScript, name, &themeSize, &themeStyle) != noErr) return nullptr;
    const SInt16 points = size != 0 ? size : themeSize;
    // Keeps just the requested bits that the theme style lacks: bold and italic (3) over a bold
    // theme font (1) leaves italic (2).
    const Style flags = Style(qdStyle & ~themeStyle);
    short family = 0;
    GetFNum(name, &family);
    ATSUFontID font = 0;
    // If the family has no font for these flags, the theme's own style is tried before giving up.
    if (ATSUFONDtoFontID(family, flags, &font) != noErr && ATSUFONDtoFontID(family, themeStyle, &font) != noErr)
        return nullptr;
    ATSUStyle style = nullptr;
    if (ATSUCreateStyle(&style) != noErr) return nullptr;
    Fixed fixedSize = Fixed(points) << 16;
    Boolean isBold = (flags & bold) != 0, isItalic = (flags & italic) != 0;
    ATSURGBAlphaColor colourValue = colour ? *colour : sColors[0];
    // The tags, sizes and values match by index, and the count of 5 passed below must change with
    // them.
    const ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag, kATSUQDBoldfaceTag, kATSUQDItalicTag,
                                     kATSURGBAlphaColorTag};
    const ByteCount sizes[] = {sizeof font, sizeof fixedSize, sizeof isBold, sizeof isItalic, sizeof colourValue};
    const ATSUAttributeValuePtr values[] = {&font, &fixedSize, &isBold, &isItalic, &colourValue};
    if (ATSUSetAttributes(style, 5, tags, sizes, values) != noErr) {
        // No CATSUStyle owns the style yet, so it has to be disposed of here.
        ATSUDisposeStyle(style);
        return nullptr;
    }
    return new CATSUStyle(style);
}

CATSUStyle* CATSUStyle::CreateWithColorIndex(UInt16 themeFont, SInt16 qdStyle, SInt16 size, long index) {
    if (index < 0 || index >= kColourCount) LException::Throw(paramErr);
    return CreateWithRGBAColor(themeFont, qdStyle, size, &sColors[index]);
}

Fract atsuFlushFactorFromTEAlignment(SInt16 alignment) {
    // Fract has 30 fraction bits, so 1.0 is 2^30 and 0.5 is 2^29.
    constexpr Fract kHalf = 0x20000000, kWhole = 0x40000000;
    switch (alignment) {
    case teJustCenter:
        return kHalf;
    case teJustRight:
        return kWhole;
    case teJustLeft:
        return 0;
    default:
        return TextDirectionIsRightToLeft() ? kWhole : 0;
    }
}

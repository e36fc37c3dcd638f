/*
 * Lays out one line of text with ATSUI, measures it and draws it. Create copies the text, builds
 * the layout over that copy and sets truncation, alignment and width; the caller owns the result
 * and can then measure it or pass it to CATSUDraw.
 */
#include "src/video/menus/CATSULayout.h"

#include "src/foundation/core/LException.h"
#include "src/video/menus/CATSUStyle.h"

CATSULayout* CATSULayout::Create(const TCFString& text, CATSUStyle& style, long lineWidth, UInt32 truncation,
                                 SInt16 alignment) {
    auto* layout = new CATSULayout;
    try {
        const long length = text.Length();
        // ATSUI keeps a pointer to this buffer instead of copying it, so fText must not be resized
        // while the layout lives. The extra element keeps the pointer valid for empty text.
        layout->fText.resize(size_t(length) + 1);
        if (length > 0) text.Unicode(length, layout->fText.data());
        ATSUStyle styles[] = {style.Get()};
        const UniCharCount runs[] = {UniCharCount(length)};
        if (OSStatus err = ATSUCreateTextLayoutWithTextPtr(layout->fText.data(), 0, UniCharCount(length),
                                                           UniCharCount(length), 1, runs, styles, &layout->fLayout))
            LException::Throw(err);
        // The added flag makes ATSUI cut an overlong line without first squeezing its glyphs
        // together.
        UInt32 cut = (truncation == 0 || lineWidth == 0) ? 0 : truncation | kATSUTruncFeatNoSquishing;
        Fract flush = atsuFlushFactorFromTEAlignment(alignment);
        // Fixed is 16.16, so a width of 200 becomes 13107200; widths must stay below 32768.
        Fixed width = Fixed(lineWidth << 16);
        layout->SetAttribute(kATSULineTruncationTag, cut);
        layout->SetAttribute(kATSULineFlushFactorTag, flush);
        layout->SetAttribute(kATSULineWidthTag, width);
    } catch (...) {
        delete layout;
        throw;
    }
    return layout;
}

CATSULayout::~CATSULayout() {
    if (fLayout) ATSUDisposeTextLayout(fLayout);
}

short CATSULayout::GetWidth() const {
    Rect bounds{};
    if (ATSUMeasureTextImage(fLayout, kATSUFromTextBeginning, kATSUToTextEnd, 0, 0, &bounds) != noErr) return 0;
    return short(bounds.right - bounds.left);
}

OSStatus CATSUDraw::Draw(const CATSULayout* layout, long x, long y) {
    return ATSUDrawText(layout->Get(), kATSUFromTextBeginning, kATSUToTextEnd, Fixed(x << 16), Fixed(y << 16));
}

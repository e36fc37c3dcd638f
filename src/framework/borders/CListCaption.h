// The strip of column headings above a list: a placard (or a bevelled bar)
// with caption texts at fixed horizontal positions read from a 'STR#' list
// of pairs: a position (from the left edge, or from the right when negative)
// and a text.
#pragma once

#include "carbon/drawing/Patterns.h"
#include "src/framework/views/CPane.h"

class CArray;

class CListCaption : public CPane {
public:
    // One caption as the list keeps it.
    struct Caption {
        SInt32 position;
        Str255 text;
    };

    CListCaption();
    ~CListCaption() override;

    void IListCaption(CView* enclosure, CBureaucrat* supervisor, short width, short height, short h, short v,
                      SizingOption hSizing, SizingOption vSizing, short strID, unsigned short themeFont);
    // The pane's template, then at offset 22: 'STR#' id, text font, text size,
    // bold, highlight colour, background, shadow colour.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;
    void IListCaptionX(short strID);

    // Replaces the captions with those of 'STR#' strID.
    virtual void ReadArray(short strID);
    void Draw(Rect* area) override;
    virtual void DrawArray(Rect* rect);
    void Activate() override;
    void Deactivate() override;

    // The number of strings in 'STR#' strID; raises the resource failure.
    static short GetNumSTRs(short strID);
    // The baseline below the top that centres text of that size.
    short CalcVertOffset(short size) const;

    long GetCaptionCount() const;
    Caption GetCaption(long index) const; // from 1
    short GetBaselineOffset() const { return fBaselineOffset; }

private:
    static constexpr long kCaptionSize = 260;
    static_assert(sizeof(Caption) == kCaptionSize);

    // The bar without the theme's placard: a frame, a bevel in the palette's
    // colours and the background.
    void DrawBar(Rect r) const;

    short fThemeFont = 6;
    CArray* fCaptions = nullptr;
    short fTextFont = 1;
    short fTextSize = 10;
    bool fBold = true;
    short fHighlightColor = 0;
    short fShadowColor = 7;
    short fBackground = 6;
    PixPatHandle fFillPattern = nullptr;
    short fBaselineOffset = 0;
};

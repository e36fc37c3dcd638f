/*
 * Draws a bar holding several captions, each at its own horizontal position. Both ways of
 * initialising end in IListCaptionX, which loads the fill pattern, works out the baseline and lets
 * ReadArray build the caption list from a string list resource. Draw then paints a theme placard
 * or its own bar and has DrawArray put the text on top.
 */
#include "src/framework/borders/CListCaption.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/Palettes.h"
#include "resources/Resources.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/StResource.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/windows/CWindow.h"
#include "src/framework/borders/UTCLAppearance.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

short Field(const char* data, size_t offset) {
    return short(ReadBE16(data + offset));
}

// A decimal number with an optional sign, as the position strings hold it.
SInt32 PascalToNum(const unsigned char* pascal) {
    // The first byte is the length. Text that does not start with a number gives 0.
    std::string digits(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
    return SInt32(std::strtol(digits.c_str(), nullptr, 10));
}

void ReadString(Str255 text, short strID, short index) {
    GetIndString(text, strID, index);
    // GetIndString returns no error itself, so the resource error is checked after each string.
    FailResError();
}

} // namespace

CListCaption::CListCaption() = default;

CListCaption::~CListCaption() {
    delete fCaptions;
    if (fFillPattern) DisposePixPat(fFillPattern);
}

void CListCaption::IListCaption(CView* enclosure, CBureaucrat* supervisor, short width, short height, short h,
                                short v, SizingOption hSizing, SizingOption vSizing, short strID,
                                unsigned short themeFont) {
    // The pane is set up first, because the baseline is computed from fHeight.
    IPane(enclosure, supervisor, width, height, h, v, hSizing, vSizing);
    // A themeFont of 65535 becomes -1 here, which DrawArray takes as no theme font.
    fThemeFont = short(themeFont);
    IListCaptionX(strID);
}

void CListCaption::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPane::IViewTemp(enclosure, supervisor, data);
    // The fields are big-endian 16-bit values at fixed offsets in the template; the string list's
    // ID at 22 is read last, when the text size and background it depends on are set.
    fTextFont = Field(data, 24);
    fTextSize = Field(data, 26);
    fBold = Field(data, 28) != 0;
    fHighlightColor = Field(data, 30);
    fBackground = Field(data, 32);
    fShadowColor = Field(data, 34);
    IListCaptionX(Field(data, 22));
}

void CListCaption::IListCaptionX(short strID) {
    // A negative background names a pixel pattern: -130 loads pattern 130. Otherwise the value is
    // the palette entry DrawBar passes to PmBackColor.
    if (fBackground < 0) {
        fFillPattern = GetPixPat(short(-fBackground));
        if (!fFillPattern) Fail(QDError() ? QDError() : resNotFound);
    }
    fBaselineOffset = CalcVertOffset(fTextSize);
    ReadArray(strID);
}

short CListCaption::GetNumSTRs(short strID) {
    StResource list('STR#', strID);
    // The list begins with a two-byte count; a resource too short to hold it counts as empty.
    if (GetHandleSize(list.Get()) < 2) return 0;
    return short(ReadBE16(*list.Get()));
}

short CListCaption::CalcVertOffset(short size) const {
    // For size 9 in a height of 20 this gives 9 + 11 / 2 - 1 = 13, with the division rounded down.
    return short(size + (fHeight - size) / 2 - 1);
}

void CListCaption::ReadArray(short strID) {
    delete fCaptions;
    fCaptions = nullptr;
    // The new list stays local until it is complete. If a string fails to load it is deleted and
    // the error passed on, leaving fCaptions null, which GetCaptionCount reports as 0.
    auto* captions = new CArray(kCaptionSize, 3);
    try {
        short count = GetNumSTRs(strID);
        // Strings come in pairs, position then text: a count of 6 reads 1 and 2, 3 and 4, 5 and 6,
        // and makes three captions.
        for (short k = 1; k <= count; k += 2) {
            Caption caption{};
            Str255 position;
            ReadString(position, strID, k);
            caption.position = PascalToNum(position);
            ReadString(caption.text, strID, short(k + 1));
            captions->Add(&caption);
        }
    } catch (...) {
        delete captions;
        throw;
    }
    fCaptions = captions;
}

long CListCaption::GetCaptionCount() const {
    return fCaptions ? fCaptions->GetNumItems() : 0;
}

CListCaption::Caption CListCaption::GetCaption(long index) const {
    Caption caption{};
    // Indexes start at 1; one out of range leaves the caption zeroed, with position 0 and empty
    // text.
    if (fCaptions && index >= 1 && index <= fCaptions->GetNumItems()) fCaptions->GetArrayItem(&caption, index);
    return caption;
}

void CListCaption::Draw(Rect* /*area*/) {
    // The frame in the coordinates the port is prepared to, which are the
    // window's shifted by the pane's origin.
    LongRect frame;
    GetFrame(&frame);
    Rect r;
    FrameToQDR(&frame, &r);
    PenNormal();
    CWindow* window = GetWindow();
    if (UTCLAppearance::HasAppearance() && window && window->GetHasAppearanceBackground())
        DrawThemePlacard(&r, IsActive() ? kThemeStateActive : kThemeStateInactive);
    else
        DrawBar(r);
    if (fBold) TextFace(bold);
    DrawArray(&r);
}

// Takes the rectangle by value, so the insets here do not shift the captions that Draw places
// afterwards.
void CListCaption::DrawBar(Rect r) const {
    RGBForeColor(&kBlack);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    if (UTCLAppearance::HasAppearance()) {
        // The highlight runs up the left side and along the top, the shadow down the right and
        // along the bottom, both just inside the black frame.
        PmForeColor(fHighlightColor);
        MoveTo(r.left, short(r.bottom - 1));
        LineTo(r.left, r.top);
        LineTo(short(r.right - 1), r.top);
        PmForeColor(fShadowColor);
        MoveTo(short(r.right - 1), short(r.top + 1));
        LineTo(short(r.right - 1), short(r.bottom - 1));
        LineTo(short(r.left + 1), short(r.bottom - 1));
        InsetRect(&r, 1, 1);
        if (fFillPattern) {
            FillCRect(&r, fFillPattern);
        } else {
            PmBackColor(fBackground);
            EraseRect(&r);
        }
    } else {
        RGBBackColor(&kWhite);
        EraseRect(&r);
    }
    // The palette colours are replaced so that the text drawn next does not inherit them.
    RGBBackColor(&kWhite);
    RGBForeColor(&kBlack);
}

void CListCaption::DrawArray(Rect* rect) {
    bool ownFont = fThemeFont == -1;
    if (ownFont) {
        TextSize(fTextSize);
        TextFont(fTextFont);
        TextMode(srcOr);
    }
    RGBForeColor(&kBlack);
    // Captions without a theme font are drawn in the port's font just set.
    CFDrawContext context{ownFont ? ThemeFontID(kThemeCurrentPortFont) : ThemeFontID(fThemeFont)};
    for (long i = 1; i <= GetCaptionCount(); ++i) {
        Caption caption = GetCaption(i);
        // A negative position counts from the right edge: in a bar from 10 to 210, 30 starts at 40
        // and -50 at 160.
        long h = caption.position >= 0 ? rect->left + caption.position : rect->right + caption.position;
        MoveTo(short(h), short(rect->top + fBaselineOffset));
        CFDraw::DrawString(TCFString(caption.text), context);
    }
    if (ownFont) TextFace(normal);
}

void CListCaption::Activate() {
    bool wasActive = PeekActive();
    CPane::Activate();
    // Redrawn only on a real change of the flag. CView::Activate clears a subview's flag before
    // calling its Activate, so reactivation with the enclosure counts as one.
    if (PeekActive() != wasActive) Refresh();
}

void CListCaption::Deactivate() {
    bool wasActive = PeekActive();
    CPane::Deactivate();
    // An enclosure being deactivated restores this flag only after the call returns, so the change
    // is still seen here.
    if (PeekActive() != wasActive) Refresh();
}

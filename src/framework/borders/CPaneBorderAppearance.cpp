/*
 * Draws a pane's border with Appearance Manager frames, or with a white outline and the inherited
 * line drawing when the type is not a themed one. DrawBorder saves the port's drawing state, picks
 * a routine by fBorderType, and the state comes back when it returns. The themed routines start
 * from the inherited CalcBorderRect, so margin and pen size still decide where the frame lies.
 * Tests of the pane, its window and the gopher choose the active look and the focus ring.
 */
#include "src/framework/borders/CPaneBorderAppearance.h"

#include "carbon/drawing/Appearance.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/framework/views/CPane.h"
#include "src/framework/windows/CWindow.h"

namespace {

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

ThemeDrawState StateOf(bool active) {
    return active ? kThemeStateActive : kThemeStateInactive;
}

// The port's pen, colours and clip, put back at the end of the scope.
class StDrawingState {
public:
    StDrawingState() : fClip(NewRgn()) {
        GetPenState(&fPen);
        GetForeColor(&fFore);
        GetBackColor(&fBack);
        GetClip(fClip);
    }
    ~StDrawingState() {
        // SetClip copies the region into the port, so the saved one can be disposed of afterwards,
        // but not before.
        SetClip(fClip);
        DisposeRgn(fClip);
        RGBBackColor(&fBack);
        RGBForeColor(&fFore);
        SetPenState(&fPen);
    }
    StDrawingState(const StDrawingState&) = delete;
    StDrawingState& operator=(const StDrawingState&) = delete;

private:
    PenState fPen;
    RGBColor fFore;
    RGBColor fBack;
    RgnHandle fClip;
};

} // namespace

CPaneBorderAppearance::CPaneBorderAppearance(CPane* pane, bool drawFocus)
    : CPaneBorder(kBorderFrame), fPane(pane), fDrawFocus(drawFocus) {}

CPaneBorderAppearance* CPaneBorderAppearance::SetAppearanceBorder(CPane* pane, short type) {
    auto* border = new CPaneBorderAppearance(pane, false);
    pane->SetBorder(border);
    // With -1 the type stays at its initial kPlainBorder.
    if (type != -1) border->SetBorderType(type);
    return border;
}

void CPaneBorderAppearance::DrawBorder(Rect* rect) {
    StDrawingState saved;
    switch (fBorderType) {
    case kListBoxBorder: DrawListBorder(rect); break;
    case kEditTextBorder: DrawEditTextBorder(rect); break;
    case kDropPaneBorder: DrawDropPaneBorder(rect); break;
    case kPrimaryGroupBorder: DrawPrimaryBorder(rect); break;
    default:
        DrawWhiteOutline(rect);
        CPaneBorder::DrawBorder(rect);
        break;
    }
}

void CPaneBorderAppearance::DrawListBorder(Rect* rect) {
    Rect b = *rect;
    CalcBorderRect(&b);
    ClipRect(&b);
    // The theme draws the list frame and focus ring outside the rectangle it is given, so that is
    // moved in first: an edge pair of 0 and 100 becomes 4 and 96, leaving the ring room inside the
    // clip.
    InsetRect(&b, 4, 4);
    DrawThemeListBoxFrame(&b, StateOf(PaneActive()));
    if (PaneIsGopher() && PaneActive() && fDrawFocus) DrawThemeFocusRect(&b, true);
}

void CPaneBorderAppearance::DrawEditTextBorder(Rect* rect) {
    DrawWhiteOutline(rect);
    Rect b = *rect;
    CalcBorderRect(&b);
    InsetRect(&b, 3, 3);
    // The frame follows its window's state: a field of an active window
    // stays framed as active while another pane is the gopher.
    DrawThemeEditTextFrame(&b, StateOf(WindowActive()));
    if (PaneIsGopher() && WindowActive() && fDrawFocus) DrawThemeFocusRect(&b, true);
}

void CPaneBorderAppearance::DrawDropPaneBorder(Rect* rect) {
    Rect b = *rect;
    CalcBorderRect(&b);
    ClipRect(&b);
    DrawThemeSecondaryGroup(&b, StateOf(PaneActive()));
}

void CPaneBorderAppearance::DrawPrimaryBorder(Rect* rect) {
    Rect b = *rect;
    CalcBorderRect(&b);
    ClipRect(&b);
    DrawThemePrimaryGroup(&b, StateOf(PaneActive()));
}

void CPaneBorderAppearance::DrawWhiteOutline(const Rect* rect) const {
    Rect outline = *rect;
    InsetRect(&outline, -1, -1);
    PenNormal();
    RGBForeColor(&kWhite);
    FrameRect(&outline);
    RGBForeColor(&kBlack);
}

bool CPaneBorderAppearance::PaneActive() const {
    return !fPane || fPane->IsActive();
}

bool CPaneBorderAppearance::WindowActive() const {
    CWindow* window = fPane ? fPane->GetWindow() : nullptr;
    return !window || window->IsActive();
}

bool CPaneBorderAppearance::PaneIsGopher() const {
    // Without the check of fPane, a border with no pane would match whenever gGopher is null too.
    return fPane && gGopher == fPane;
}

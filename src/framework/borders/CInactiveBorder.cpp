/*
 * Draws a pane's border in black or grey according to the pane's activity. DrawBorder restores the
 * fore colour but leaves the pen normal, whatever it was before. RedrawBorder draws outside the
 * usual update, so it prepares the window and sets the clip itself.
 */
#include "src/framework/borders/CInactiveBorder.h"

#include "src/framework/views/CPane.h"
#include "src/framework/windows/CWindow.h"

namespace {

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

} // namespace

CInactiveBorder::CInactiveBorder(CPane* pane, long flags) : CPaneBorder(flags), fPane(pane) {}

bool CInactiveBorder::SetGray(const Rect* /*area*/) {
    RGBColor gray = kBlack;
    // GetGray takes black as the starting colour and replaces it with the shade in between.
    if (!GetGray(GetMainDevice(), &kWhite, &gray)) return false;
    RGBForeColor(&gray);
    return true;
}

void CInactiveBorder::DrawBorder(Rect* rect) {
    RGBColor savedFore;
    GetForeColor(&savedFore);
    Rect b = *rect;
    CalcBorderRect(&b);
    PenPat(&fPattern);
    PenSize(fPenSize.h, fPenSize.v);
    PenMode(patCopy);
    bool active = !fPane || fPane->IsActive();
    // SetGray runs only for an inactive pane; if it finds no grey, black is used.
    if (active || !SetGray(&b)) RGBForeColor(&kBlack);
    DrawPlainBorder(b);
    PenNormal();
    RGBForeColor(&savedFore);
}

void CInactiveBorder::RedrawBorder(CPane* pane) {
    CPaneBorder* border = pane->GetBorder();
    CWindow* window = pane->GetWindow();
    if (!border || !window) return;
    window->Prepare();
    LongRect frame;
    pane->GetFrame(&frame);
    Rect r;
    pane->FrameToWindR(&frame, &r);
    Rect clip = r;
    border->CalcBorderRect(&clip);
    ClipRect(&clip);
    // The window's clip no longer holds for the next drawing.
    CView::ForceNextPrepare();
    border->DrawBorder(&r);
}

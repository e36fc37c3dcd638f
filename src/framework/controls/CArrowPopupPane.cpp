/*
 * Draws a pop-up pane as an arrow icon and redraws it as the pane turns active or inactive.
 * Template set-up lets the parent read its data first, then adds the shadowed border. Deactivation
 * draws at once, while activation only asks for a refresh.
 */
#include "src/framework/controls/CArrowPopupPane.h"

#include "src/foundation/graphics/DrawSICN.h"
#include "src/framework/borders/CInactiveBorder.h"

namespace {

constexpr long kBorderFlags = 15;
constexpr short kLargeArrowList = 200;
constexpr short kLargeArrowIcon = 2;
constexpr short kSmallArrowList = 202;
constexpr short kSmallArrowIcon = 1;

} // namespace

void CArrowPopupPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPopupPane::IViewTemp(enclosure, supervisor, data);
    IArrowPopupPaneX();
}

void CArrowPopupPane::IArrowPopupPaneX() {
    auto* border = new CInactiveBorder(this, kBorderFlags);
    border->SetShadow(2, 2, 1, 1);
    SetBorder(border);
}

void CArrowPopupPane::Draw(Rect* area) {
    EraseRect(area);
    // SetGray is asked only while the pane is inactive; when it answers false, the parent's Draw
    // goes over the finished icon instead.
    bool overlay = !PeekActive() && !CInactiveBorder::SetGray(area);
    Rect frame;
    FrameToQDR(&fFrame, &frame);
    // A width of 20 takes the large icon, 19 the small one.
    if (fFrame.right - fFrame.left >= kLargeArrowWidth)
        DrawSICN(kLargeArrowList, kLargeArrowIcon, Point{short(frame.top + 7), short(frame.left + 4)});
    else
        DrawSICN(kSmallArrowList, kSmallArrowIcon, Point{frame.top, frame.left});
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    if (overlay) CPopupPane::Draw(area);
}

Point CArrowPopupPane::CalcPopupPoint(Point, short, long) { return FrameToGlobal(LongPt{0, 0}); }

void CArrowPopupPane::Activate() {
    if (PeekActive()) return;
    CPopupPane::Activate();
    Refresh();
    RefreshBorder();
}

void CArrowPopupPane::Deactivate() {
    // Read before the parent's call can change it, so a pane already inactive is not redrawn.
    bool wasActive = PeekActive();
    CPopupPane::Deactivate();
    if (!wasActive) return;
    CInactiveBorder::RedrawBorder(this);
    ForceNextPrepare();
    DrawNow();
}

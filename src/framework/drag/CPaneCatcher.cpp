/*
 * Ties a drop area to one pane: hit tests use the pane's frame in global coordinates, while
 * hiliting uses it in window coordinates, less the insets. IPaneCatcher must run first, since
 * accepting, dropping and hiliting need a pane. Showing and removing the hilite both ask
 * GetDrawsOwnDropHilite, so the setting must not change while a hilite is up. Both end by
 * preparing the pane again.
 */
#include "src/framework/drag/CPaneCatcher.h"

#include "base/Gestalt.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/views/CPane.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

namespace {

constexpr short kOwnHiliteWidth = 3;
constexpr short kPenModeAddMin = 39;

WindowRef MacWindowOf(CPane* pane) {
    CWindow* window = pane ? pane->GetWindow() : nullptr;
    return window ? window->GetMacWindow() : nullptr;
}

// The program's own windows are asked through the desktop; another in
// front (a system alert or modal dialog) keeps drops out.
bool ForeignModalInFront() {
    WindowRef front = FrontWindow();
    if (!front || GetWindowKind(front) == CWindow::kFrameworkWindowKind) return false;
    WindowClass windowClass = 0;
    GetWindowClass(front, &windowClass);
    return windowClass == kAlertWindowClass || windowClass == kModalWindowClass;
}

bool Inside(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

void ClipToPortBounds(WindowRef window) {
    Rect bounds{};
    GetPortBounds(GetWindowPort(window), &bounds);
    ClipRect(&bounds);
}

} // namespace

void CPaneCatcher::IPaneCatcher(CPane* pane, const Rect* insets) {
    fPane = pane;
    // The pane must already be in its window here, because the drop area is given the window found
    // now. A null insets leaves fInsets as it was.
    IDropArea(MacWindowOf(pane), true);
    if (insets) fInsets = *insets;
}

bool CPaneCatcher::PointInDropArea(Point global) {
    if (!fPane || !fPane->ReallyVisible()) return false;
    LongRect frame{};
    fPane->GetFrame(&frame);
    Rect r{};
    fPane->FrameToGlobalR(&frame, &r);
    return Inside(global, r);
}

void CPaneCatcher::FocusDropArea() {
    if (fPane) fPane->Prepare();
}

bool CPaneCatcher::DragIsAcceptable(DragRef drag) {
    if (!CDropArea::DragIsAcceptable(drag)) return false;
    CWindow* window = fPane->GetWindow();
    // A sheet on this window, or a modal window on top other than this one, refuses the drag. A
    // sheet on top is let through by the next test, so only the window it hangs from is closed to
    // drops.
    if (gDesktop && window && gDesktop->GetWindowSheetWindow(window)) return false;
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    if (top && top != window && top->IsModal() && !top->IsSheet()) return false;
    return !ForeignModalInFront();
}

void CPaneCatcher::DropData(CDropData* data) { fPane->BroadcastChange(kDropChange, data); }

// No window of the program draws a background picture, so asking the window
// (kAskWindow) answers no.
bool CPaneCatcher::GetDrawsOwnDropHilite() { return fDrawsOwnHilite == 1; }

void CPaneCatcher::GetDropRect(Rect& r) {
    LongRect frame{};
    fPane->GetFrame(&frame);
    fPane->FrameToWindR(&frame, &r);
    r.top += fInsets.top;
    r.left += fInsets.left;
    r.bottom -= fInsets.bottom;
    r.right -= fInsets.right;
}

void CPaneCatcher::HiliteDropArea(DragRef drag) {
    Rect r{};
    GetDropRect(r);
    if (GetDrawsOwnDropHilite()) {
        DrawOwnHilite(r);
    } else {
        PrepareWindowForDragHilite();
        RgnHandle region = NewRgn();
        RectRgn(region, &r);
        ShowDragHilite(drag, region, true);
        DisposeRgn(region);
    }
    fPane->Prepare();
}

void CPaneCatcher::UnhiliteDropArea(DragRef drag) {
    Rect r{};
    GetDropRect(r);
    if (GetDrawsOwnDropHilite()) {
        CWindow* window = fPane->GetWindow();
        window->Prepare();
        // Only the ring the frame covered is redrawn: a rectangle 100 wide and 50 high is spared
        // an inner part of 94 by 44. Update redraws it at once instead of waiting for an event.
        RgnHandle ring = NewRgn();
        RgnHandle inner = NewRgn();
        RectRgn(ring, &r);
        InsetRect(&r, kOwnHiliteWidth, kOwnHiliteWidth);
        RectRgn(inner, &r);
        DiffRgn(ring, inner, ring);
        InvalWindowRgn(window->GetMacWindow(), ring);
        DisposeRgn(inner);
        DisposeRgn(ring);
        window->Update();
    } else {
        PrepareWindowForDragHilite();
        HideDragHilite(drag);
    }
    fPane->Prepare();
}

void CPaneCatcher::DrawOwnHilite(const Rect& r) {
    CWindow* window = fPane->GetWindow();
    window->Prepare();
    ClipRect(&r);
    PenState pen{};
    GetPenState(&pen);
    RGBColor fore{};
    GetForeColor(&fore);
    SInt32 response = 0;
    RGBColor hilite{};
    // The hilite colour is asked for only when Gestalt reports the Drag Manager's image support;
    // otherwise the frame takes the current foreground colour. Pen and colour are put back
    // afterwards.
    if (Gestalt(gestaltDragMgrAttr, &response) == noErr && (response & (1 << gestaltDragMgrHasImageSupport)) &&
        GetDragHiliteColor(window->GetMacWindow(), &hilite) == noErr)
        RGBForeColor(&hilite);
    PenSize(kOwnHiliteWidth, kOwnHiliteWidth);
    PenMode(kPenModeAddMin);
    FrameRect(&r);
    SetPenState(&pen);
    RGBForeColor(&fore);
}

// GetDropRect answers in window coordinates, so the window is prepared, not the pane. The clip is
// then opened to the whole port so that a narrower one cannot cut the hilite.
void CPaneCatcher::PrepareWindowForDragHilite() {
    CWindow* window = fPane->GetWindow();
    window->Prepare();
    fPane->RestoreEnvironment();
    ClipToPortBounds(window->GetMacWindow());
}

/*
 * Scrolls the panorama while a drag waits beside it. PointInAutoscrollArea says whether the point
 * is near enough, ShouldScroll turns it into a step, and Autoscroll takes the insertion mark away,
 * scrolls between PreScroll and PostScroll, and brings the mark back. Steps and positions are in
 * panorama units, while the Drag Manager is told pixels.
 */
#include "src/framework/drag/CPanoramaCatcher.h"

#include "base/Clock.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>

namespace {

// The step towards where beyond [low, high) in units, stopping at the
// bounds' edges.
long StepTowards(long where, long low, long high, long boundsLow, long boundsHigh, long position, short span,
                 short step) {
    // A step never passes the bounds, and contents already at or past an edge give 0. With step
    // 10, position 85, span 10 and upper bound 100, the step is 5; at position 90 it is 0.
    if (where < low) return std::min(0L, std::max(long(-step), boundsLow - position));
    if (where >= high) return std::max(0L, std::min(long(step), boundsHigh - position - span));
    return 0;
}

} // namespace

void CPanoramaCatcher::IPanoramaCatcher(CPanorama* panorama) {
    IPaneCatcher(panorama, nullptr);
    fPanorama = panorama;
    fVMargin = fHMargin = kDefaultMargin;
}

bool CPanoramaCatcher::CanScrollVertically() {
    CScrollPane* scrollPane = fPanorama->GetScrollPane();
    return scrollPane && scrollPane->GetVScrollBar();
}

bool CPanoramaCatcher::CanScrollHorizontally() {
    CScrollPane* scrollPane = fPanorama->GetScrollPane();
    return scrollPane && scrollPane->GetHScrollBar();
}

bool CPanoramaCatcher::PointInAutoscrollArea(Point global) {
    LongRect frame{};
    fPanorama->GetFrame(&frame);
    Rect r{};
    fPanorama->FrameToGlobalR(&frame, &r);
    // The default margins are negative, so InsetRect enlarges the rectangle: a frame from 100 to
    // 300 then reaches from 60 to 340. A direction without a scroll bar is not enlarged.
    InsetRect(&r, CanScrollHorizontally() ? fHMargin : 0, CanScrollVertically() ? fVMargin : 0);
    return global.h >= r.left && global.h < r.right && global.v >= r.top && global.v < r.bottom;
}

bool CPanoramaCatcher::ShouldScroll(Point global, short* dh, short* dv) {
    LongRect frame{}, bounds{};
    LongPt position{};
    short hSpan = 0, vSpan = 0, hStep = 1, vStep = 1;
    fPanorama->GetFrame(&frame);
    fPanorama->GetBounds(&bounds);
    fPanorama->GetPosition(&position);
    fPanorama->GetFrameSpan(&hSpan, &vSpan);
    fPanorama->GetSteps(&hStep, &vStep);
    Rect content{};
    GetWindowBounds(fPanorama->GetWindow()->GetMacWindow(), kWindowContentRgn, &content);
    LongPt p{};
    fPanorama->WindToFrame(Point{short(global.v - content.top), short(global.h - content.left)}, &p);
    *dh = *dv = 0;
    if (CanScrollHorizontally())
        *dh = short(StepTowards(p.h, frame.left, frame.right, bounds.left, bounds.right, position.h, hSpan, hStep));
    if (CanScrollVertically())
        *dv = short(StepTowards(p.v, frame.top, frame.bottom, bounds.top, bounds.bottom, position.v, vSpan, vStep));
    return *dh != 0 || *dv != 0;
}

void CPanoramaCatcher::Autoscroll(DragRef drag, Point global) {
    CView::ForceNextPrepare();
    FocusDropArea();
    short dh = 0, dv = 0;
    if (!ShouldScroll(global, &dh, &dv)) {
        TrackInsertionPoint(drag);
        return;
    }
    short hScale = 1, vScale = 1;
    fPanorama->GetScales(&hScale, &vScale);
    bool shown = fInsertionShown;
    // The insertion mark must be off the screen before the pixels move, or a copy of it would
    // scroll along with the contents.
    if (shown) {
        fInsertionShown = false;
        HideInsertionPoint();
    }
    // Units become pixels here: a step of 2 at scale 8 is 16. PreScroll negates it, because the
    // contents move opposite to the position.
    if (fHilited) PreScroll(drag, short(dh * hScale), short(dv * vScale));
    fPanorama->Scroll(dh, dv, true);
    if (fHilited) PostScroll(drag);
    if (shown) {
        fInsertionShown = true;
        ShowInsertionPoint();
    }
    if (CScrollPane* scrollPane = fPanorama->GetScrollPane()) scrollPane->Calibrate();
    FocusDropArea();
    TrackInsertionPoint(drag);
    // One tick's pause limits the scrolling speed.
    Delay(1, nullptr);
}

void CPanoramaCatcher::PreScroll(DragRef drag, short dh, short dv) {
    PrepareWindow();
    DragPreScroll(drag, short(-dh), short(-dv));
    fPanorama->Prepare();
}

void CPanoramaCatcher::PostScroll(DragRef drag) {
    PrepareWindow();
    DragPostScroll(drag);
    fPanorama->Prepare();
}

void CPanoramaCatcher::PrepareWindow() {
    CWindow* window = fPanorama->GetWindow();
    window->Prepare();
    Rect bounds{};
    GetPortBounds(GetWindowPort(window->GetMacWindow()), &bounds);
    ClipRect(&bounds);
}

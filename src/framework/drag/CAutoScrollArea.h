// A place that scrolls on its own while a drag stays near it, by time rather
// than by tracking message: each tracking message over it hands it the time
// since the previous one (at most half a second). Every instance is on one
// program-wide list for as long as it lives; the first on the list that
// claims the mouse is the one that scrolls.
#pragma once

#include "carbon/drag/Drag.h"

class CAutoScrollArea {
public:
    static constexpr double kMaxStepSeconds = 0.5;

    CAutoScrollArea();
    virtual ~CAutoScrollArea();
    CAutoScrollArea(const CAutoScrollArea&) = delete;
    CAutoScrollArea& operator=(const CAutoScrollArea&) = delete;

    virtual bool InsideAutoScrollArea(DragRef, Point) { return false; }
    virtual void TimedAutoscroll(Point, double) {}
    virtual void AutoScrollBegin();
    virtual void AutoScrollMouseDragged(Point global);

    static CAutoScrollArea* FindAutoScrollArea(DragRef drag, Point global);
    // One tracking message at the mouse: the first area that claims it
    // becomes the current one (begun when there was none; when none claims
    // it the current one stays), and the current one is dragged over.
    static void TrackDrag(DragRef drag, Point global);
    // No current area: a new drag, or the drag left the window.
    static void ResetCurrent() { sCurrent = nullptr; }

private:
    double fLastTime = 0;

    static CAutoScrollArea* sCurrent;
};

// A pane catcher bound to a scrolling panorama: a drag held outside it but
// within 40 pixels of a side it can scroll towards scrolls it one step per
// tracking message, once the drag has waited there 10 ticks, until the
// contents reach their bounds.
#pragma once

#include "src/framework/drag/CPaneCatcher.h"

class CPanorama;

class CPanoramaCatcher : public CPaneCatcher {
public:
    static constexpr short kDefaultMargin = -40;

    void IPanoramaCatcher(CPanorama* panorama);

    bool PointInAutoscrollArea(Point global) override;
    void Autoscroll(DragRef drag, Point global) override;

    // The step towards the point (global) in units, 0 where the contents
    // reach their bounds; true when either is not 0.
    virtual bool ShouldScroll(Point global, short* dh, short* dv);
    virtual bool CanScrollVertically();
    virtual bool CanScrollHorizontally();
    // Pixels.
    virtual void PreScroll(DragRef drag, short dh, short dv);
    virtual void PostScroll(DragRef drag);

protected:
    CPanorama* fPanorama = nullptr;
    short fVMargin = 0;
    short fHMargin = 0;

private:
    void PrepareWindow();
};

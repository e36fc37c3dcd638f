// The root of a classic pane tree that lives inside a TPaneView. The root
// covers the view's frame and its subviews are the classic panes, in the
// coordinates of the view's superview. The view hands it drawing, size
// changes, state changes and clicks; the panes invalidate through the view.
#pragma once

#include "src/framework/controls/CGroupButtonEnclosure.h"
#include "src/framework/views/CView.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/events/TCarbonEvent.h"

class CPane;
class TPaneView;

class CHIViewPane : public CView, public CGroupButtonEnclosure {
public:
    CHIViewPane() = default;
    ~CHIViewPane() override;

    // The supervisor is the nib dialog being built, when there is one, else
    // the application.
    void IHIViewPane(TPaneView* view);

    bool ReallyVisible() const override;
    // The view's frame, each edge cut toward zero, for frame, interior and
    // aperture alike: the panes share the superview's coordinates, so a pane
    // fitted to the root's frame lies on the view, wherever the view lies.
    void GetFrame(LongRect* frame) const override;
    void GetInterior(LongRect* interior) const override;
    void GetAperture(LongRect* aperture) const override;
    // The port of the window the view is in now.
    CGrafPtr GetMacPort() const override;

    // area: in the panes' coordinates.
    virtual void DrawContent(Rect& area);
    // How far each edge of the view moved.
    virtual void ChangeBounds(Rect& deltas);
    virtual void ActiveStateChanged();
    virtual void EnabledStateChanged();
    // A mouse-down on a subview of the view goes to the panes under it as a
    // drag or a click; the answer is always paramErr.
    virtual OSStatus InterceptSubviewClick(EventHandlerCallRef callRef, TCarbonEvent& mouseEvent);
    virtual void SetNeedsDisplay(Boolean needsDisplay);
    virtual void SetNeedsDisplayInRegion(RgnHandle region, Boolean needsDisplay);

    void Bind(SInt32 bindFlags, SInt32 growFlags);
    // Throws 'nilP' without a view.
    CHIView GetEmbeddingCHIView() const;
    TPaneView* GetTPaneView() const { return fTPaneView; }

    // The first enclosure of the pane, itself included, that is such a root.
    static CHIViewPane* GetHIViewPaneForPane(CPane* pane);
    // The root of the panes under a point of a window's content, in a window
    // built of views; null where no TPaneView lies there. inPanes becomes
    // the point in the panes' coordinates.
    static CHIViewPane* FindUnder(WindowRef window, Point local, Point* inPanes);

private:
    void ViewFrame(LongRect* frame) const;

    TPaneView* fTPaneView = nullptr;
    bool fBusyDrawing = false;
    bool fBusyClicking = false;
};

/*
 * Joins a tree of classic panes to the TPaneView that hosts it, in both directions. IHIViewPane
 * has to run first, since it stores the view pointer that the frame, port and state methods read.
 * Drawing, size changes, state changes and clicks go down to the panes inside a StPaneTreeState,
 * which puts back the ports the panes disturb, while two busy flags keep drawing and clicking from
 * re-entering. Invalidation and binding go up to the view. Two static lookups find a root, from a
 * pane or from a point in a window.
 */
#include "src/hiview/views/CHIViewPane.h"

#include "carbon/drawing/QuickDraw.h"
#include "carbon/windows/MacWindows.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/views/CControl.h"
#include "src/framework/views/CPane.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/attachments/HICControlFixerAttachment.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/views/TPaneView.h"
#include "src/hiview/events/UCarbonEvents.h"

namespace {

// The origin and clip of one port, put back when this goes.
class StPortOriginClip {
public:
    // A null port makes both constructor and destructor do nothing. GetClip reads the current
    // port, so the port is made current just long enough to copy its clip.
    explicit StPortOriginClip(GrafPtr port) : fPort(port) {
        if (!fPort) return;
        GetPortBounds(fPort, &fBounds);
        GrafPtr current;
        GetPort(&current);
        SetPort(fPort);
        fClip = NewRgn();
        GetClip(fClip);
        SetPort(current);
    }
    ~StPortOriginClip() {
        if (!fPort) return;
        GrafPtr current;
        GetPort(&current);
        SetPort(fPort);
        SetOrigin(fBounds.left, fBounds.top);
        SetClip(fClip);
        DisposeRgn(fClip);
        SetPort(current);
    }
    StPortOriginClip(const StPortOriginClip&) = delete;
    StPortOriginClip& operator=(const StPortOriginClip&) = delete;

private:
    GrafPtr fPort;
    Rect fBounds{};
    RgnHandle fClip = nullptr;
};

// Whatever the panes do to the current port and to their window's port,
// its clip and origin, comes back afterwards: the views draw the same port
// and do not expect the panes' origin. The panes set the port up again
// next time they draw.
class StPaneTreeState {
public:
    // When the tree's port is already the current one, fTreeState gets null, so the same port is
    // not saved and restored twice.
    explicit StPaneTreeState(GrafPtr treePort)
        : fCurrent(CurrentPort()), fCurrentState(fCurrent), fTreeState(treePort == fCurrent ? nullptr : treePort) {
        CView::ForceNextPrepare();
    }
    ~StPaneTreeState() { CView::ForceNextPrepare(); }
    StPaneTreeState(const StPaneTreeState&) = delete;
    StPaneTreeState& operator=(const StPaneTreeState&) = delete;

private:
    static GrafPtr CurrentPort() {
        GrafPtr port;
        GetPort(&port);
        return port;
    }
    // Put back after the states, so the current port is current again.
    class StCurrentPort {
    public:
        explicit StCurrentPort(GrafPtr port) : fPort(port) {}
        ~StCurrentPort() {
            if (fPort) SetPort(fPort);
        }

    private:
        GrafPtr fPort;
    };

    // Declaration order matters here: members are destroyed in reverse, so the tree's port is
    // restored first, then the formerly current port, and fRestoreCurrent makes that port current
    // last.
    GrafPtr fCurrent;
    StCurrentPort fRestoreCurrent{fCurrent};
    StPortOriginClip fCurrentState;
    StPortOriginClip fTreeState;
};

// Sets a flag for the duration of a call.
class StBusy {
public:
    // The destructor clears the flag instead of restoring its earlier value, so callers test the
    // flag before making one; a nested StBusy would clear it too early.
    explicit StBusy(bool& flag) : fFlag(flag) { fFlag = true; }
    ~StBusy() { fFlag = false; }
    StBusy(const StBusy&) = delete;
    StBusy& operator=(const StBusy&) = delete;

private:
    bool& fFlag;
};

// Items are numbered from 1. A null list means there are no subpanes, and subviews that are not
// CPanes are skipped.
template <class Action> void ForEachSubpane(CPtrArray_CView* subviews, Action action) {
    if (!subviews) return;
    for (long index = 1; index <= subviews->GetNumItems(); ++index)
        if (auto* pane = dynamic_cast<CPane*>(subviews->NthItem(index))) action(pane);
}

// Null when the pane lies under no CHIViewPane, or when that root has no view.
HIViewRef EmbeddingViewOf(CPane* pane) {
    CHIViewPane* root = CHIViewPane::GetHIViewPaneForPane(pane);
    return root && root->GetTPaneView() ? root->GetTPaneView()->GetViewRef() : nullptr;
}

// The lookup by signature keeps a control from getting a second fixer when this is called for it
// again.
void AttachFixer(ControlRef control) {
    if (!HIViewAttachment::GetHIViewAttachmentFromControlBySignature(control, HICControlFixerAttachment::kSignature))
        new HICControlFixerAttachment(control);
}

} // namespace

CHIViewPane::~CHIViewPane() = default;

void CHIViewPane::IHIViewPane(TPaneView* view) {
    // Set before anything else, because GetMacPort below finds the window through this pointer.
    fTPaneView = view;
    CBureaucrat* supervisor = CNibDialog::sFetalNibDialog;
    if (!supervisor) supervisor = gApplication;
    IView(nullptr, supervisor);
    fMacPort = GetMacPort();
    PokeActive(view && view->IsActive());
    PokeVisible(true);
    // The classic controls of any tree find their view through here.
    CControl::SetHIViewPaneLink({EmbeddingViewOf, AttachFixer});
}

// Answers from the root's own flag alone, which IHIViewPane sets to true; whether the TPaneView is
// shown is not asked.
bool CHIViewPane::ReallyVisible() const { return IsVisible(); }

// Asks the view for its window on each call, so the answer follows the view into another window.
// Null without a view or a window.
CGrafPtr CHIViewPane::GetMacPort() const {
    WindowRef owner = fTPaneView ? fTPaneView->GetOwner() : nullptr;
    return owner ? GetWindowPort(owner) : nullptr;
}

// Leaves frame untouched when there is no view. The edges are cut one by one, so the size can
// differ from the cut size: top 10.6 with height 20.6 gives 10 and 31, a height of 21.
void CHIViewPane::ViewFrame(LongRect* frame) const {
    if (!fTPaneView) return;
    HIRect r = fTPaneView->Frame();
    frame->top = long(CGRectGetMinY(r));
    frame->left = long(CGRectGetMinX(r));
    frame->bottom = long(CGRectGetMaxY(r));
    frame->right = long(CGRectGetMaxX(r));
}

void CHIViewPane::GetFrame(LongRect* frame) const { ViewFrame(frame); }

void CHIViewPane::GetInterior(LongRect* interior) const { ViewFrame(interior); }

void CHIViewPane::GetAperture(LongRect* aperture) const { ViewFrame(aperture); }

// A pane that redraws its view while it draws is not drawn into again.
void CHIViewPane::DrawContent(Rect& area) {
    if (fBusyDrawing) return;
    // Made after the busy test, so a refused nested call leaves the ports alone.
    StPaneTreeState state(GetMacPort());
    StBusy busy(fBusyDrawing);
    ForEachSubpane(fSubviews, [&](CPane* pane) { Pane_Draw(pane, &area); });
}

// The root's own frame needs no update, since ViewFrame reads it from the view; only the direct
// subpanes are told how the edges moved.
void CHIViewPane::ChangeBounds(Rect& deltas) {
    StPaneTreeState state(GetMacPort());
    ForEachSubpane(fSubviews, [&](CPane* pane) { pane->AdjustToEnclosure(&deltas); });
}

// Without a view the panes are disabled. The state is set on each direct subpane, whereas
// ActiveStateChanged switches the root itself.
void CHIViewPane::EnabledStateChanged() {
    StPaneTreeState state(GetMacPort());
    bool enabled = fTPaneView && fTPaneView->IsEnabled();
    ForEachSubpane(fSubviews, [&](CPane* pane) { pane->SetEnabled(enabled); });
}

void CHIViewPane::ActiveStateChanged() {
    StPaneTreeState state(GetMacPort());
    if (fTPaneView && fTPaneView->IsActive())
        Activate();
    else
        Deactivate();
}

OSStatus CHIViewPane::InterceptSubviewClick(EventHandlerCallRef, TCarbonEvent& mouseEvent) {
    if (mouseEvent.GetClass() != kEventClassMouse || mouseEvent.GetKind() != kEventMouseDown) return paramErr;
    // A classic control tracks its view through the view system, whose
    // click comes back here; the panes have it already.
    if (!fTPaneView || fBusyClicking) return paramErr;
    // Stays set through DispatchDrag and DispatchClick, so a click that comes back while a pane
    // tracks the mouse is turned away above.
    StBusy busy(fBusyClicking);
    StPaneTreeState state(GetMacPort());
    EventRecord record;
    UCarbonEvents::MakeOldEventRecord(mouseEvent, record);
    record.what = mouseDown;
    Point inWindow{0, 0};
    mouseEvent.GetParameter(kEventParamWindowMouseLocation, typeQDPoint, sizeof inWindow, &inWindow);
    HIPoint inView = CGPointMake(inWindow.h, inWindow.v);
    // A null source view stands for window coordinates. Adding the frame's origin then moves the
    // point from the view's coordinates to its superview's, which the panes use: (5.8, 7.2) in a
    // view at (20, 30) becomes h 25, v 37.
    HIViewConvertPoint(&inView, nullptr, fTPaneView->GetViewRef());
    HIRect frame = fTPaneView->Frame();
    record.where = Point{short(short(inView.y) + short(frame.origin.y)), short(short(inView.x) + short(frame.origin.x))};

    // The drag gets its own record because its where is the global mouse location, while record
    // keeps the point in the panes' coordinates.
    EventRecord dragRecord = record;
    mouseEvent.GetParameter(kEventParamMouseLocation, typeQDPoint, sizeof dragRecord.where, &dragRecord.where);
    if (!DispatchDrag(&dragRecord, record.where)) {
        UInt32 clicks = 1;
        mouseEvent.GetParameter(kEventParamClickCount, &clicks);
        // For a second or later click, gLastMouseUp takes this event's time and place, so it
        // matches the new mouse-down before DispatchClick runs.
        if (clicks > 1) {
            gLastMouseUp = record;
            gLastMouseUp.what = mouseUp;
        }
        DispatchClick(&record);
        // Stored after the dispatch, and only when no drag took the event.
        gLastMouseDown = record;
    }
    return paramErr;
}

void CHIViewPane::SetNeedsDisplay(Boolean needsDisplay) {
    if (fTPaneView) HIViewSetNeedsDisplay(fTPaneView->GetViewRef(), needsDisplay);
}

void CHIViewPane::SetNeedsDisplayInRegion(RgnHandle region, Boolean needsDisplay) {
    if (fTPaneView) HIViewSetNeedsDisplayInRegion(fTPaneView->GetViewRef(), region, needsDisplay);
}

// Throws without a view, through GetEmbeddingCHIView, unlike the invalidating methods, which then
// do nothing.
void CHIViewPane::Bind(SInt32 bindFlags, SInt32 growFlags) { GetEmbeddingCHIView().Bind(bindFlags, growFlags); }

CHIView CHIViewPane::GetEmbeddingCHIView() const {
    if (!fTPaneView) Fail(kNilObjectErr);
    return CHIView(fTPaneView->GetViewRef());
}

// The deep hit test gives the innermost view, perhaps a control inside a TPaneView, so the loop
// climbs the superviews to the nearest one with a pane root. inPanes is written only on success.
CHIViewPane* CHIViewPane::FindUnder(WindowRef window, Point local, Point* inPanes) {
    HIViewRef root = window ? HIViewGetRoot(window) : nullptr;
    HIPoint point = CGPointMake(local.h, local.v);
    HIViewRef hit = nullptr;
    if (!root || HIViewGetSubviewHit(root, &point, true, &hit) != noErr) return nullptr;
    for (; hit; hit = HIViewGetSuperview(hit)) {
        // Passing false makes views of other classes answer null instead of throwing, so the climb
        // can go on.
        auto* view = GetTViewFromControl<TPaneView>(CHIView(hit), false);
        if (!view || !view->GetHIViewPane()) continue;
        // As a click reaches the panes: the point in the view's superview.
        HIPoint inView = point;
        HIViewConvertPoint(&inView, nullptr, hit);
        HIRect frame = view->Frame();
        *inPanes = Point{short(short(inView.y) + short(frame.origin.y)), short(short(inView.x) + short(frame.origin.x))};
        return view->GetHIViewPane();
    }
    return nullptr;
}

// With nested roots the innermost wins; a null pane gives null.
CHIViewPane* CHIViewPane::GetHIViewPaneForPane(CPane* pane) {
    for (CView* view = pane; view; view = view->GetEnclosure())
        if (auto* root = dynamic_cast<CHIViewPane*>(view)) return root;
    return nullptr;
}

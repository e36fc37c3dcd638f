#include "src/hiview/views/TPaneView.h"

#include "carbon/windows/MacWindows.h"
#include "src/hiview/views/CHIViewPane.h"

CGContextRef TPaneView::sCurrentCGContext = nullptr;

namespace {

// Brings the previous context back however the drawing ends.
class StCurrentCGContext {
public:
    explicit StCurrentCGContext(CGContextRef context) : fPrevious(TPaneView::sCurrentCGContext) {
        TPaneView::sCurrentCGContext = context;
    }
    ~StCurrentCGContext() { TPaneView::sCurrentCGContext = fPrevious; }
    StCurrentCGContext(const StCurrentCGContext&) = delete;
    StCurrentCGContext& operator=(const StCurrentCGContext&) = delete;

private:
    CGContextRef fPrevious;
};

short Truncated(CGFloat value) { return short(value); }

// The mouse-down behind a track of the view, as the view system hands
// clicks on subviews to their parent: the place in the window and on the
// screen, and the modifiers. The panes count double clicks themselves.
void MakeMouseDown(HIViewRef view, WindowRef window, const TCarbonEvent& track, TCarbonEvent& mouse) {
    HIPoint inWindow = CGPointZero;
    track.GetParameter(kEventParamMouseLocation, &inWindow);
    HIViewConvertPoint(&inWindow, view, nullptr);
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    HIPoint global = CGPointMake(inWindow.x + content.left, inWindow.y + content.top);
    UInt32 modifiers = 0;
    track.GetParameter(kEventParamKeyModifiers, &modifiers);
    mouse.SetParameter(kEventParamWindowMouseLocation, inWindow);
    mouse.SetParameter(kEventParamMouseLocation, global);
    mouse.SetParameter(kEventParamKeyModifiers, modifiers);
}

} // namespace

TPaneView::TPaneView(HIViewRef view) : TViewPlus(view) {
    ChangeAutoInvalidateFlags(kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable, 0);
}

TPaneView::~TPaneView() { delete fHIViewPane; }

void TPaneView::InitializeSelf(TCarbonEvent& event) {
    TViewPlus::InitializeSelf(event);
    fHIViewPane = new CHIViewPane;
    fHIViewPane->IHIViewPane(this);
}

void TPaneView::Draw(RgnHandle region, CGContextRef context) {
    StCurrentCGContext current(context);
    if (!fHIViewPane || !region) return;
    Rect area;
    GetRegionBounds(region, &area);
    HIRect frame = Frame();
    area.left = Truncated(area.left + frame.origin.x);
    area.right = Truncated(area.right + frame.origin.x);
    area.top = Truncated(area.top + frame.origin.y);
    area.bottom = Truncated(area.bottom + frame.origin.y);
    fHIViewPane->DrawContent(area);
}

OSStatus TPaneView::BoundsChanged(UInt32, const CGRect& startFrame, const CGRect& currentFrame, RgnHandle) {
    if (!fHIViewPane) return eventNotHandledErr;
    Rect deltas;
    deltas.top = Truncated(CGRectGetMinY(currentFrame) - CGRectGetMinY(startFrame));
    deltas.left = Truncated(CGRectGetMinX(currentFrame) - CGRectGetMinX(startFrame));
    deltas.bottom = Truncated(CGRectGetMaxY(currentFrame) - CGRectGetMaxY(startFrame));
    deltas.right = Truncated(CGRectGetMaxX(currentFrame) - CGRectGetMaxX(startFrame));
    fHIViewPane->ChangeBounds(deltas);
    return eventNotHandledErr;
}

// The standard handling runs as well.
OSStatus TPaneView::ActiveStateChanged() {
    if (fHIViewPane) fHIViewPane->ActiveStateChanged();
    return eventNotHandledErr;
}

OSStatus TPaneView::EnabledStateChanged() {
    if (fHIViewPane) fHIViewPane->EnabledStateChanged();
    return eventNotHandledErr;
}

OSStatus TPaneView::InterceptSubviewClick(EventHandlerCallRef callRef, TCarbonEvent& mouseEvent) {
    if (!fHIViewPane) return eventNotHandledErr;
    return fHIViewPane->InterceptSubviewClick(callRef, mouseEvent);
}

// The view system offers a click only to the parent of the view hit, so a
// click on this view's bare area, where the panes lie without a view of
// their own, must be hit and tracked here to reach them.
ControlPartCode TPaneView::HitTest(const CGPoint& point) {
    return fHIViewPane && CGRectContainsPoint(Bounds(), point) ? kPanesPart : ControlPartCode(kControlNoPart);
}

// The panes track the mouse themselves; the view reports no hit of its own.
OSStatus TPaneView::Track(TCarbonEvent& event, ControlPartCode* part) {
    if (part) *part = kControlNoPart;
    WindowRef window = GetOwner();
    if (!fHIViewPane || !window) return noErr;
    TCarbonEvent mouse(kEventClassMouse, kEventMouseDown);
    MakeMouseDown(GetViewRef(), window, event, mouse);
    fHIViewPane->InterceptSubviewClick(nullptr, mouse);
    return noErr;
}

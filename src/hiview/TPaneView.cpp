#include "src/hiview/TPaneView.h"

#include "src/hiview/CHIViewPane.h"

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

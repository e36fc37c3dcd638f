// The slider: a knob along a horizontal track, its place the value between
// minimum and maximum. Dragging the knob moves the value with the mouse and,
// with live tracking, calls the action procedure at every change, while the
// screen keeps up with what the procedure drew.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/StandardView.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "carbon/events/EventQueue.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/windows/WindowOrder.h"

#include <algorithm>
#include <cmath>

namespace {

// The knob's left edge can move over the width of the bounds less this. Draw, KnobFrame and
// FollowMouse must reckon with the same width, or the knob would not sit under the mouse.
constexpr CGFloat kKnobWidth = 11;

// Keeps no position of its own: KnobFrame works the knob's place out from the control's value, and
// FollowMouse does the reverse, from mouse to value. Setting the value is what brings about the
// redraw, through the base class.
class SliderView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new SliderView(view); }

    bool fLive = false;
    // Called only from FollowMouse, so a value set by the program does not call it.
    ControlActionUPP fAction = nullptr;

protected:
    UInt32 Features() const override { return StandardView::Features() | kControlHandlesTracking; }

    void Draw(CGContextRef context, CGRect bounds) override {
        const bool active = IsActiveAndEnabled();
        CGFloat middle = CGRectGetMidY(bounds);
        CGContextSetRGBFillColor(context, 0.45, 0.45, 0.45, active ? 1 : 0.5);
        // Inset by half a knob at each end, so the track runs between the knob's centre at the
        // minimum and at the maximum.
        CGContextFillRect(context, CGRectMake(bounds.origin.x + kKnobWidth / 2, middle - 2,
                                              std::max<CGFloat>(0, bounds.size.width - kKnobWidth), 4));
        CGRect knob = KnobFrame(bounds);
        CGContextSetRGBFillColor(context, 0.2, 0.35, 0.75, active ? 1 : 0.5);
        CGContextFillRect(context, knob);
    }

    ControlPartCode HitTest(CGPoint where) override {
        // The whole bounds count as the knob, so a press anywhere starts a drag and the knob jumps
        // to the mouse.
        return CGRectContainsPoint(Bounds(), where) ? ControlPartCode(kControlIndicatorPart) : ControlPartCode(kControlNoPart);
    }

    // The knob follows the mouse until the button comes up; headless the
    // mouse goes straight to where the drag ends.
    OSStatus Track(EventRef, ControlPartCode* outPart) override {
        Point end;
        if (carbon_internal::TakeDragEnd(&end)) {
            carbon_internal::SetMousePosition(end);
            FollowMouse();
        } else {
            FollowMouse();
            while (StillDown()) {
                carbon_internal::ShowDrawingNow();
                // One tick, a sixtieth of a second, keeps the loop from spinning.
                Delay(1, nullptr);
                FollowMouse();
            }
            // Once more after the release, for any movement since the last pass.
            FollowMouse();
        }
        *outPart = kControlIndicatorPart;
        return noErr;
    }

    OSStatus Hit(ControlPartCode, UInt32) override { return eventNotHandledErr; }

private:
    CGRect KnobFrame(CGRect bounds) const {
        // A span of zero or less puts the knob at the left end. With a range of 0 to 200, a value
        // of 50 and bounds 111 wide, the travel is 100 and the knob starts at 25.
        double span = double(GetControl32BitMaximum(View())) - GetControl32BitMinimum(View());
        double at = span > 0 ? (GetControl32BitValue(View()) - GetControl32BitMinimum(View())) / span : 0;
        CGFloat travel = std::max<CGFloat>(0, bounds.size.width - kKnobWidth);
        return CGRectMake(bounds.origin.x + CGFloat(at) * travel, bounds.origin.y, kKnobWidth, bounds.size.height);
    }

    void FollowMouse() {
        WindowRef window = carbon_internal::ViewWindow(View());
        if (!window) return;
        Point global;
        GetGlobalMouse(&global);
        Rect content{};
        GetWindowBounds(window, kWindowContentRgn, &content);
        HIPoint where = CGPointMake(global.h - content.left, global.v - content.top);
        HIViewConvertPoint(&where, nullptr, View());
        CGRect bounds = Bounds();
        CGFloat travel = bounds.size.width - kKnobWidth;
        if (travel <= 0) return;
        // Half a knob is taken off so that the knob's centre meets the mouse. In bounds 111 wide
        // starting at 0, a mouse at 30.5 gives 0.25, which is 50 in a range of 0 to 200. Beyond
        // the ends the place is held at 0 or 1.
        double at = std::clamp(double((where.x - bounds.origin.x - kKnobWidth / 2) / travel), 0.0, 1.0);
        SInt32 low = GetControl32BitMinimum(View()), high = GetControl32BitMaximum(View());
        SInt32 value = SInt32(std::lround(low + at * (double(high) - low)));
        // A mouse that moves without changing the rounded value causes neither a redraw nor a call
        // of the procedure.
        if (value == GetControl32BitValue(View())) return;
        SetControl32BitValue(View(), value);
        if (fLive && fAction) fAction(View(), kControlIndicatorPart);
    }
};

} // namespace

OSStatus CreateSliderControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum, SInt32 maximum,
                             ControlSliderOrientation, UInt16, Boolean liveTracking, ControlActionUPP liveTrackingProc,
                             ControlRef* outControl) {
    if (!outControl) return paramErr;
    OSStatus status = StandardView::Register(kHISliderClassID, SliderView::Make);
    if (status == noErr)
        status = StandardView::Create(kHISliderClassID, {kControlKindSignatureApple, kControlKindSlider}, window,
                                      boundsRect, outControl);
    if (status != noErr) return status;
    SetControl32BitMaximum(*outControl, maximum);
    SetControl32BitMinimum(*outControl, minimum);
    // The value goes last, so that it is set against the range asked for and not the one the new
    // control began with.
    SetControl32BitValue(*outControl, value);
    auto* slider = static_cast<SliderView*>(StandardView::Of(*outControl, kHISliderClassID));
    slider->fLive = liveTracking;
    slider->fAction = liveTrackingProc;
    return noErr;
}

// The check box: its mark (off, on or mixed) and title; with auto-toggle a
// click turns it on, or off when it was on.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/StandardView.h"

#include "base/MacErrors.h"

namespace {

// Holds only the auto-toggle flag itself. Whether the box is off, on or mixed is the control's
// value, which Hit reads and sets through the control calls.
class CheckBoxView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new CheckBoxView(view); }
    void SetAutoToggle(bool autoToggle) { fAutoToggle = autoToggle; }

protected:
    bool TakesFocusFromKeyboardOnly() const override { return true; }
    UInt32 Features() const override {
        return StandardView::Features() | kControlSupportsGhosting | kControlSupportsFocus;
    }

    void Draw(CGContextRef context, CGRect bounds) override { DrawMarkAndTitle(context, bounds, kThemeCheckBox); }

    ControlPartCode HitTest(CGPoint where) override {
        // The whole bounds count as the check box part, so a click on the title works like one on
        // the mark.
        return CGRectContainsPoint(Bounds(), where) ? ControlPartCode(kControlCheckBoxPart) : ControlPartCode(kControlNoPart);
    }

    OSStatus Hit(ControlPartCode part, UInt32) override {
        if (part == kControlCheckBoxPart && fAutoToggle) {
            // Only the checked value turns off; the other two turn on: 0 becomes 1, 1 becomes 0, 2
            // becomes 1.
            bool on = GetControl32BitValue(View()) == kControlCheckBoxCheckedValue;
            SetControl32BitValue(View(), on ? SInt32(kControlCheckBoxUncheckedValue) : SInt32(kControlCheckBoxCheckedValue));
        }
        // Left unhandled, so that the view's command goes out too.
        return eventNotHandledErr;
    }

private:
    bool fAutoToggle = true;
};

} // namespace

OSStatus CreateCheckBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl) {
    if (!outControl) return paramErr;
    // Runs for each check box made, so registering the class again must answer noErr too, or the
    // second creation would fail here.
    OSStatus status = StandardView::Register(kHICheckBoxClassID, CheckBoxView::Make);
    if (status == noErr)
        status = StandardView::Create(kHICheckBoxClassID, {kControlKindSignatureApple, kControlKindCheckBox}, window,
                                      boundsRect, outControl);
    if (status != noErr) return status;
    // Make takes only the view, so the flag is true until it is set here. The cast holds because
    // views of this class ID come from CheckBoxView::Make.
    static_cast<CheckBoxView*>(StandardView::Of(*outControl, kHICheckBoxClassID))->SetAutoToggle(autoToggle);
    // The maximum goes first, so that an initial value of 2 (mixed) is within the range when it is
    // set.
    SetControl32BitMaximum(*outControl, kControlCheckBoxMixedValue);
    SetControl32BitValue(*outControl, initialValue);
    if (title) SetControlTitleWithCFString(*outControl, title);
    return noErr;
}

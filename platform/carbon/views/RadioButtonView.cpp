// The radio button: its round mark and title. With auto-toggle a click turns
// it on; turned on inside a radio group, it makes itself the group's choice.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/RadioGroupView.h"

#include "base/MacErrors.h"

namespace {

// Clicks and program changes meet in the value: Hit only sets it, and ValueChanged passes the
// choice on to the group. So a button switched on by code informs its group just as a clicked one
// does. The link goes one way here; the button does not touch its neighbours.
class RadioButtonView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new RadioButtonView(view); }
    void SetAutoToggle(bool autoToggle) { fAutoToggle = autoToggle; }

protected:
    bool TakesFocusFromKeyboardOnly() const override { return true; }
    UInt32 Features() const override {
        return StandardView::Features() | kControlSupportsGhosting | kControlHasRadioBehavior | kControlSupportsFocus;
    }

    void Draw(CGContextRef context, CGRect bounds) override { DrawMarkAndTitle(context, bounds, kThemeRadioButton); }

    ControlPartCode HitTest(CGPoint where) override {
        return CGRectContainsPoint(Bounds(), where) ? ControlPartCode(kControlRadioButtonPart) : ControlPartCode(kControlNoPart);
    }

    OSStatus Hit(ControlPartCode part, UInt32) override {
        // A click on a button that is already on leaves it on; it never switches off this way.
        // Without auto-toggle the value is left for the program to set.
        if (part == kControlRadioButtonPart && fAutoToggle)
            SetControl32BitValue(View(), kControlRadioButtonCheckedValue);
        // Left unhandled, so that the view's command goes out too.
        return eventNotHandledErr;
    }

    void ValueChanged() override {
        // Only being switched on is reported. Off and mixed end here, so a button being switched
        // off does not change the group's choice.
        if (GetControl32BitValue(View()) != kControlRadioButtonCheckedValue) return;
        if (RadioGroupView* group = RadioGroupView::OfButton(View()))
            if (SInt32 number = group->NumberOf(View())) SetControl32BitValue(group->View(), number);
    }

private:
    bool fAutoToggle = true;
};

} // namespace

OSStatus CreateRadioButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                                  Boolean autoToggle, ControlRef* outControl) {
    if (!outControl) return paramErr;
    OSStatus status = StandardView::Register(kHIRadioButtonClassID, RadioButtonView::Make);
    if (status == noErr)
        status = StandardView::Create(kHIRadioButtonClassID, {kControlKindSignatureApple, kControlKindRadioButton},
                                      window, boundsRect, outControl);
    if (status != noErr) return status;
    static_cast<RadioButtonView*>(StandardView::Of(*outControl, kHIRadioButtonClassID))->SetAutoToggle(autoToggle);
    // Mixed is the highest of the three values, so this maximum leaves room for off, on and mixed;
    // it is set before the value that has to fit under it.
    SetControl32BitMaximum(*outControl, kControlRadioButtonMixedValue);
    SetControl32BitValue(*outControl, initialValue);
    if (title) SetControlTitleWithCFString(*outControl, title);
    return noErr;
}

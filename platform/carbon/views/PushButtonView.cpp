// The push button: its title centred on the theme's button, the default
// ring while it is the window's default button.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/StandardView.h"

#include "base/MacErrors.h"

#include <cstring>

namespace {

// A button whose only state of its own is the default flag. The flag is read and set through the
// control data under kControlPushButtonDefaultTag, and a change asks for a redraw, in which Draw
// turns it into the ring. There is no Hit here: HitTest only names the part under the mouse, and
// StandardView deals with the rest.
class PushButtonView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new PushButtonView(view); }

protected:
    bool TakesFocusFromKeyboardOnly() const override { return true; }
    UInt32 Features() const override {
        return StandardView::Features() | kControlSupportsGhosting | kControlSupportsFocus;
    }

    void Draw(CGContextRef context, CGRect bounds) override {
        HIThemeButtonDrawInfo info{};
        info.state = DrawState();
        info.kind = kThemePushButton;
        info.adornment = fDefault ? kThemeAdornmentDefault : kThemeAdornmentNone;
        HIRect label;
        // The theme returns in label the area left for the title, so the button is drawn first.
        HIThemeDrawButton(&bounds, &info, context, kHIThemeOrientationNormal, &label);
        CFStringRef title = CopyTitle();
        DrawLabel(context, title, label, kThemeSystemFont, info.state, kHIThemeTextHorizontalFlushCenter);
        // CopyTitle hands over a reference, which is given back here.
        CFRelease(title);
    }

    ControlPartCode HitTest(CGPoint where) override {
        return CGRectContainsPoint(Bounds(), where) ? ControlPartCode(kControlButtonPart) : ControlPartCode(kControlNoPart);
    }

    OSStatus GetData(ControlPartCode, ResType tag, Size size, void* buffer, Size* outSize) override {
        if (tag != kControlPushButtonDefaultTag) return eventNotHandledErr;
        *outSize = sizeof(Boolean);
        // With no buffer the caller only wants the size, already stored above.
        if (!buffer) return noErr;
        if (size != Size(sizeof(Boolean))) return errDataSizeMismatch;
        std::memcpy(buffer, &fDefault, sizeof fDefault);
        return noErr;
    }

    OSStatus SetData(ControlPartCode, ResType tag, Size size, const void* data) override {
        if (tag != kControlPushButtonDefaultTag) return eventNotHandledErr;
        if (!data || size != Size(sizeof(Boolean))) return errDataSizeMismatch;
        Boolean value;
        std::memcpy(&value, data, sizeof value);
        // Both sides are reduced to true or false first, because a Boolean is a byte that can hold
        // other values: going from 1 to 2 is no change and causes no redraw.
        if ((value != 0) != (fDefault != 0)) Invalidate();
        fDefault = value != 0;
        return noErr;
    }

private:
    // Kept as a Boolean, not a bool, so that GetData can copy its bytes straight out.
    Boolean fDefault = false;
};

} // namespace

OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, ControlRef* outControl) {
    if (!outControl) return paramErr;
    OSStatus status = StandardView::Register(kHIPushButtonClassID, PushButtonView::Make);
    if (status == noErr)
        status = StandardView::Create(kHIPushButtonClassID, {kControlKindSignatureApple, kControlKindPushButton}, window,
                                      boundsRect, outControl);
    // The title is set only after a successful creation, as there is no control to give it to
    // otherwise.
    if (status == noErr && title) SetControlTitleWithCFString(*outControl, title);
    return status;
}

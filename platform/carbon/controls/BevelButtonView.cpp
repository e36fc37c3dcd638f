// The bevel button: a square-cut button with its title, or, with a menu, the
// menu's arrow beside the title. A click on a button with a menu pops the
// menu up; the item chosen becomes the button's menu value.
#include "carbon/controls/BevelButtonView.h"

#include "base/MacErrors.h"
#include "carbon/views/StandardView.h"

#include <cstring>

// Adds a menu and a chosen item to the standard view, which supplies the title and the window
// plumbing. The retained menu decides the look, the part hit, whether a click is tracked and
// whether a value can be read. The outer calls check the control's class, then go through the
// control-data tags into GetData and SetData. A click and a tagged write both end in SetMenuValue,
// which keeps the value and the check mark together. The menu must be set before the value.
#define kBevelButtonClassID CFSTR("com.kavor.HIBevelButton")

namespace {

class BevelButtonView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new BevelButtonView(view); }
    ~BevelButtonView() override {
        if (fMenu) ReleaseMenu(fMenu);
    }

protected:
    bool TakesFocusFromKeyboardOnly() const override { return true; }
    UInt32 Features() const override {
        return StandardView::Features() | kControlSupportsGhosting | kControlHandlesTracking | kControlSupportsFocus;
    }

    void Draw(CGContextRef context, CGRect bounds) override {
        HIThemeButtonDrawInfo info{};
        info.state = DrawState();
        info.kind = fMenu ? kThemePopupButton : kThemePushButton;
        HIRect label;
        // Drawing the button also fills label with the rectangle left for its content, so this has
        // to come before the title.
        HIThemeDrawButton(&bounds, &info, context, kHIThemeOrientationNormal, &label);
        CFStringRef title = CopyTitle();
        DrawLabel(context, title, label, StyleFont(kThemeSystemFont), info.state,
                  fMenu ? kHIThemeTextHorizontalFlushLeft : kHIThemeTextHorizontalFlushCenter);
        CFRelease(title);
    }

    ControlPartCode HitTest(CGPoint where) override {
        if (!CGRectContainsPoint(Bounds(), where)) return kControlNoPart;
        // The whole surface is one part, arrow included: there is no separate spot that opens the
        // menu.
        return fMenu ? ControlPartCode(kControlBevelButtonMenuPart) : ControlPartCode(kControlButtonPart);
    }

    // Only a button with a menu tracks by itself: the menu pops up at the
    // button with the chosen item under the mouse; dismissed, no part.
    OSStatus Track(EventRef, ControlPartCode* outPart) override {
        if (!fMenu) return eventNotHandledErr;
        HIRect frame = Bounds();
        HIViewConvertRect(&frame, View(), nullptr);
        HiliteControl(View(), kControlBevelButtonMenuPart);
        MenuResult chosen =
            PopUpMenuSelect(fMenu, short(frame.origin.y), short(frame.origin.x), short(fValue));
        HiliteControl(View(), kControlNoPart);
        // The result packs the menu's id in the high word and the item in the low one: 0x00800003
        // is item 3 of menu 128.
        MenuItemIndex item = MenuItemIndex(chosen & 0xFFFF);
        // A choice in a submenu carries that submenu's id and is not taken, because fValue counts
        // items of fMenu only.
        bool own = item != 0 && MenuID(chosen >> 16) == GetMenuID(fMenu);
        if (own) SetMenuValue(item);
        *outPart = own ? ControlPartCode(kControlBevelButtonMenuPart) : ControlPartCode(kControlNoPart);
        return noErr;
    }

    OSStatus GetData(ControlPartCode, ResType tag, Size size, void* buffer, Size* outSize) override {
        // Answered even without a menu, as a null MenuRef; GetBevelButtonMenuHandle turns that
        // null into an error.
        if (tag == kControlBevelButtonMenuHandleTag)
            return Answer(&fMenu, sizeof fMenu, size, buffer, outSize);
        if (tag != kControlBevelButtonMenuValueTag) return eventNotHandledErr;
        if (!fMenu) return errDataNotSupported;
        SInt16 value = SInt16(fValue);
        return Answer(&value, sizeof value, size, buffer, outSize);
    }

    OSStatus SetData(ControlPartCode, ResType tag, Size size, const void* data) override {
        if (tag == kControlBevelButtonMenuHandleTag) {
            if (!data || size != Size(sizeof(MenuRef))) return errDataSizeMismatch;
            MenuRef menu;
            std::memcpy(&menu, data, sizeof menu);
            SetMenu(menu);
            return noErr;
        }
        if (tag != kControlBevelButtonMenuValueTag) return eventNotHandledErr;
        if (!fMenu) return errDataNotSupported;
        if (!data || size != Size(sizeof(SInt16))) return errDataSizeMismatch;
        SInt16 value;
        std::memcpy(&value, data, sizeof value);
        // A negative value becomes 0, which takes the check mark off. SetMenuValue drops a value
        // past the last item, and the answer is still noErr.
        SetMenuValue(MenuItemIndex(value < 0 ? 0 : value));
        return noErr;
    }

private:
    // The size is stored before the checks, so a caller can pass a null buffer to learn it, and
    // one that asked with a wrong size finds the right one in outSize.
    static OSStatus Answer(const void* data, Size dataSize, Size size, void* buffer, Size* outSize) {
        *outSize = dataSize;
        if (!buffer) return noErr;
        if (size != dataSize) return errDataSizeMismatch;
        std::memcpy(buffer, data, size_t(dataSize));
        return noErr;
    }

    // The framework hands the same menu again before each click; only a
    // new menu starts the value over.
    void SetMenu(MenuRef menu) {
        if (menu == fMenu) return;
        // The button holds one reference to its menu, taken here and given back on replacement or
        // in the destructor.
        if (menu) RetainMenu(menu);
        if (fMenu) ReleaseMenu(fMenu);
        fMenu = menu;
        fValue = 0;
        Invalidate();
    }

    // Both callers make sure that fMenu is set. The old mark goes off before the new one goes on,
    // so choosing item 3 when it is already 3 leaves it checked; the other order would clear it.
    void SetMenuValue(MenuItemIndex item) {
        if (item > CountMenuItems(fMenu)) return;
        if (fValue > 0) CheckMenuItem(fMenu, fValue, false);
        if (item > 0) CheckMenuItem(fMenu, item, true);
        fValue = item;
    }

    MenuRef fMenu = nullptr;
    // Counted from 1, with 0 for no item. It refers to fMenu, so it starts over with a new menu.
    MenuItemIndex fValue = 0;
};

} // namespace

namespace carbon_internal {

OSStatus CreateBevelButtonView(WindowRef window, const Rect* bounds, CFStringRef title,
                               ControlRef* outControl) {
    if (!outControl) return paramErr;
    // Registration runs ahead of each creation, so callers need no set-up step.
    OSStatus status = StandardView::Register(kBevelButtonClassID, BevelButtonView::Make);
    if (status == noErr)
        status =
            StandardView::Create(kBevelButtonClassID, {kControlKindSignatureApple, kControlKindBevelButton},
                                 window, bounds, outControl);
    if (status == noErr && title) SetControlTitleWithCFString(*outControl, title);
    return status;
}

bool IsBevelButton(ControlRef control) {
    return StandardView::Of(control, kBevelButtonClassID) != nullptr;
}

} // namespace carbon_internal

OSErr GetBevelButtonMenuValue(ControlRef inButton, MenuItemIndex* outValue) {
    if (!carbon_internal::IsBevelButton(inButton) || !outValue) return paramErr;
    SInt16 value = 0;
    OSErr err = GetControlData(inButton, kControlEntireControl, kControlBevelButtonMenuValueTag, sizeof value,
                               &value, nullptr);
    // The caller's variable is written on success only.
    if (err == noErr) *outValue = MenuItemIndex(value);
    return err;
}

OSErr SetBevelButtonMenuValue(ControlRef inButton, MenuItemIndex inValue) {
    if (!carbon_internal::IsBevelButton(inButton)) return paramErr;
    SInt16 value = SInt16(inValue);
    return SetControlData(inButton, kControlEntireControl, kControlBevelButtonMenuValueTag, sizeof value,
                          &value);
}

OSErr GetBevelButtonMenuHandle(ControlRef inButton, MenuHandle* outHandle) {
    if (!carbon_internal::IsBevelButton(inButton) || !outHandle) return paramErr;
    *outHandle = nullptr;
    GetControlData(inButton, kControlEntireControl, kControlBevelButtonMenuHandleTag, sizeof *outHandle,
                   outHandle, nullptr);
    // The read's own error is dropped: a null handle covers a failed read as well as a button
    // without a menu.
    return *outHandle ? noErr : OSErr(errDataNotSupported);
}

// The pop-up button: its title on the left when it has room for one, then
// the button showing its menu's chosen item. The value is that item; the
// item of the value carries the check mark. A click pops the menu up.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/StandardView.h"

#include "base/MacErrors.h"

#include <algorithm>
#include <cstring>

namespace {

// CreatePopupButtonControl looks up no menu for this ID; one can still be set later through the
// control data.
constexpr SInt16 kNoMenu = -12345;

// The control's value, the menu's check mark and the drawn item have to agree. The value leads:
// Hit only sets it, ValueChanged moves the check mark after it, and Draw reads it afresh. The view
// holds a reference to its menu until another is set or the view goes away.
class PopupButtonView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new PopupButtonView(view); }
    ~PopupButtonView() override {
        if (fMenu) ReleaseMenu(fMenu);
    }

    void SetTitleWidth(SInt16 width, SInt16 justification) {
        // A negative width counts as 0, which means no title, and the button then takes the whole
        // bounds.
        fTitleWidth = width > 0 ? width : 0;
        fTitleJust = justification;
    }

protected:
    bool TakesFocusFromKeyboardOnly() const override { return true; }
    UInt32 Features() const override { return StandardView::Features() | kControlSupportsFocus; }

    void Draw(CGContextRef context, CGRect bounds) override {
        ThemeDrawState state = DrawState();
        if (fTitleWidth > 0) {
            CGRect titleBox = CGRectMake(CGRectGetMinX(bounds), CGRectGetMinY(bounds), fTitleWidth,
                                         CGRectGetHeight(bounds));
            // The title is a copy that belongs to this method, hence the release after drawing.
            CFStringRef title = CopyTitle();
            HIThemeTextHorizontalFlush flush = fTitleJust == teJustRight    ? kHIThemeTextHorizontalFlushRight
                                               : fTitleJust == teJustCenter ? kHIThemeTextHorizontalFlushCenter
                                                                            : kHIThemeTextHorizontalFlushLeft;
            DrawLabel(context, title, titleBox, kThemeSystemFont, state, flush);
            CFRelease(title);
        }
        CGRect button = ButtonRect(bounds);
        HIThemeButtonDrawInfo info{};
        info.state = state;
        info.kind = kThemePopupButton;
        HIRect label;
        // This call also fills in label, the area for the item's text, so it must come before
        // DrawLabel.
        HIThemeDrawButton(&button, &info, context, kHIThemeOrientationNormal, &label);
        CFStringRef item = nullptr;
        SInt32 value = GetControl32BitValue(View());
        // Items count from 1 and a value of 0 means none. The sign is tested before the cast,
        // since MenuItemIndex is unsigned and a negative value would turn into a large item
        // number.
        if (fMenu && value > 0 && CopyMenuItemTextAsCFString(fMenu, MenuItemIndex(value), &item) == noErr && item) {
            DrawLabel(context, item, label, kThemeSystemFont, state);
            CFRelease(item);
        }
    }

    ControlPartCode HitTest(CGPoint where) override {
        // The title is outside the button's rectangle, so a click on it hits nothing.
        return CGRectContainsPoint(ButtonRect(Bounds()), where) ? ControlPartCode(kControlMenuPart) : ControlPartCode(kControlNoPart);
    }

    // The menu pops up over the button with the chosen item under the mouse;
    // the item taken becomes the value.
    OSStatus Hit(ControlPartCode part, UInt32) override {
        if (part != kControlMenuPart || !fMenu) return eventNotHandledErr;
        HIRect button = ButtonRect(Bounds());
        HIViewConvertRect(&button, View(), nullptr);
        // PopUpMenuSelect takes the top before the left, so y goes first.
        MenuResult chosen = PopUpMenuSelect(fMenu, short(button.origin.y), short(button.origin.x),
                                            short(GetControl32BitValue(View())));
        // The low 16 bits hold the item and the high ones the menu's ID: 0x00800003 is item 3 of
        // menu 128. Item 0 means nothing was chosen, and the value stays as it was.
        if (MenuItemIndex item = MenuItemIndex(chosen & 0xFFFF)) SetControl32BitValue(View(), item);
        // Left unhandled, so that the view's command goes out too.
        return eventNotHandledErr;
    }

    // Moves the check mark from the item in fChecked to the item of the value, so going from 2 to
    // 3 unchecks 2 and checks 3. A value of 0 or less only removes the mark.
    void ValueChanged() override {
        MenuItemIndex chosen = MenuItemIndex(std::max<SInt32>(0, GetControl32BitValue(View())));
        if (!fMenu || chosen == fChecked) return;
        if (fChecked > 0) CheckMenuItem(fMenu, fChecked, false);
        if (chosen > 0) CheckMenuItem(fMenu, chosen, true);
        fChecked = chosen;
    }

    // The view system keeps the menu; the view holds it while it is set and
    // sizes its values by it.
    OSStatus SetData(ControlPartCode, ResType tag, Size size, const void* data) override {
        if (tag != kControlPopupButtonMenuHandleTag || !data || size != Size(sizeof(MenuRef)))
            return eventNotHandledErr;
        MenuRef menu;
        std::memcpy(&menu, data, sizeof menu);
        // Retained before the old menu is released, so setting the same menu again cannot free it
        // in between.
        if (menu) RetainMenu(menu);
        if (fMenu) ReleaseMenu(fMenu);
        fMenu = menu;
        // The old number belongs to the previous menu. If it stayed, ValueChanged could return
        // early on an equal number and leave the new menu's item unchecked.
        fChecked = 0;
        // Five items give the limits 1 to 5; an empty menu or none gives 0 to 0.
        SetControl32BitMaximum(View(), menu ? CountMenuItems(menu) : 0);
        SetControl32BitMinimum(View(), menu && CountMenuItems(menu) > 0 ? 1 : 0);
        // Called directly because the new menu needs its check mark even if the value stays the
        // same.
        ValueChanged();
        Invalidate();
        return eventNotHandledErr;
    }

private:
    // Draw, HitTest and Hit all use this rectangle, so the button is clicked and pops up where it
    // is drawn. Bounds 200 wide with a title of 60 leave a button of 140 starting at 60; a title
    // wider than the bounds leaves a width of 0.
    CGRect ButtonRect(CGRect bounds) const {
        CGRect r = bounds;
        r.origin.x += fTitleWidth;
        r.size.width = std::max<CGFloat>(0, r.size.width - fTitleWidth);
        return r;
    }

    MenuRef fMenu = nullptr;
    // The item that carries this view's check mark, or 0 for none.
    MenuItemIndex fChecked = 0;
    SInt16 fTitleWidth = 0;
    SInt16 fTitleJust = teJustLeft;
};

} // namespace

OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt16 menuID,
                                  Boolean, SInt16 titleWidth, SInt16 titleJustification, Style,
                                  ControlRef* outControl) {
    if (!outControl) return paramErr;
    OSStatus status = StandardView::Register(kHIPopupButtonClassID, PopupButtonView::Make);
    if (status == noErr)
        status = StandardView::Create(kHIPopupButtonClassID, {kControlKindSignatureApple, kControlKindPopupButton},
                                      window, boundsRect, outControl);
    if (status != noErr) return status;
    static_cast<PopupButtonView*>(StandardView::Of(*outControl, kHIPopupButtonClassID))
        ->SetTitleWidth(titleWidth, titleJustification);
    if (title) SetControlTitleWithCFString(*outControl, title);
    // An ID that GetMenuHandle does not find leaves the button without a menu, and creation still
    // succeeds.
    if (menuID != kNoMenu)
        if (MenuRef menu = GetMenuHandle(menuID)) SetControlPopupMenuHandle(*outControl, menu);
    // The first item is chosen at the start; this comes after the menu, which sets the maximum.
    if (GetControl32BitMaximum(*outControl) > 0) SetControl32BitValue(*outControl, 1);
    return noErr;
}

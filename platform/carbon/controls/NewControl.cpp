// NewControl: the classic procedures made as the standard views, and the
// classic calls that only views answer.
#include "carbon/controls/BevelButtonView.h"
#include "carbon/controls/ControlRecord.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/views/ControlDefinitions.h"
#include "resources/Resources.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// FindMenu treats this id like 0, as no menu. MakePopup also creates its button with it and
// attaches the real menu afterwards.
constexpr SInt16 kNoMenu = -12345;
constexpr UInt32 kEventControlIdle = 5;

// The window font bit is masked off before the range test, so a check box matches with or without
// it: 9 & ~8 gives 1, which is checkBoxProc.
bool IsButtonFamily(SInt16 procID) {
    return (procID & ~useWFont) >= pushButProc && (procID & ~useWFont) <= radioButProc;
}
bool IsBevel(SInt16 procID) {
    return (procID & 0xFFF0) == kControlBevelButtonSmallBevelProc;
}
bool IsTabs(SInt16 procID) {
    return procID >= kControlTabLargeNorthProc && procID <= kControlTabSmallWestProc;
}
bool IsScrollText(SInt16 procID) {
    return procID == kControlScrollTextBoxProc || procID == kControlScrollTextBoxAutoScrollProc;
}
bool IsPopup(SInt16 procID) {
    return (procID & 0xFFF0) == kControlPopupButtonProc;
}
// The classic id is matched with its four variant bits masked off, the two later ids exactly.
bool IsScrollBar(SInt16 procID) {
    return (procID & 0xFFF0) == scrollBarProc || procID == kControlScrollBarProc ||
           procID == kControlScrollBarLiveProc;
}

// A new reference; the empty string for no title.
CFStringRef TitleOf(ConstStr255Param title) {
    static const unsigned char kEmpty[1] = {0};
    return CFStringCreateWithPascalString(nullptr, title ? title : kEmpty, kCFStringEncodingMacRoman);
}

// The text of a 'TEXT' resource, Mac Roman; empty when there is none.
CFStringRef TextResource(SInt16 id) {
    Handle h = GetResource('TEXT', id);
    if (!h) return CFSTR("");
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(*h), CFIndex(GetHandleSize(h)),
                                   kCFStringEncodingMacRoman, false);
}

// The tab names of a 'tab#': version, count, then per tab its icon suite id,
// its name as a length-prefixed string and two reserved long words. A tab
// running past the resource's end is left out with those after it.
std::vector<CFStringRef> TabNames(SInt16 id) {
    std::vector<CFStringRef> names;
    Handle h = GetResource('tab#', id);
    if (!h || GetHandleSize(h) < 4) return names;
    const UInt8* t = reinterpret_cast<const UInt8*>(*h);
    size_t size = size_t(GetHandleSize(h)), at = 4;
    for (UInt16 n = ReadBE16(t + 2); n > 0; --n) {
        // The first test proves that the length byte at at + 2 lies inside the resource before the
        // second one reads it. The second then covers the name and the 8 reserved bytes.
        if (at + 3 > size || at + 3 + t[at + 2] + 8 > size) break;
        size_t length = t[at + 2];
        names.push_back(
            CFStringCreateWithBytes(nullptr, t + at + 3, CFIndex(length), kCFStringEncodingMacRoman, false));
        // A tab with a 4-letter name takes 3 + 4 + 8 = 15 bytes, so if the first starts at 4 the
        // next starts at 19.
        at += 3 + length + 8;
    }
    return names;
}

// The menu of that id in the menu list, else a new one from its resource;
// owned tells the caller it holds a reference to let go.
MenuRef FindMenu(SInt16 id, bool* owned) {
    *owned = false;
    if (id == kNoMenu || id == 0) return nullptr;
    // A menu already in the list belongs to the list, so owned stays false and the caller must not
    // release it.
    if (MenuRef menu = GetMenuHandle(id)) return menu;
    MenuRef menu = GetMenu(id);
    *owned = menu != nullptr;
    return menu;
}

void UseWindowFont(ControlRef c, WindowRef window) {
    CGrafPtr port = GetWindowPort(window);
    if (!port) return;
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseSizeMask;
    style.font = GetPortTextFont(port);
    style.size = GetPortTextSize(port);
    SetControlFontStyle(c, &style);
}

// The limits go in before the value because setting a value pins it to the range in force; in the
// other order a value of 50 could be cut to an old maximum of 1.
void SetRange(ControlRef c, SInt16 value, SInt16 minimum, SInt16 maximum) {
    SetControl32BitMaximum(c, maximum);
    SetControl32BitMinimum(c, minimum);
    SetControl32BitValue(c, value);
}

OSStatus MakeButton(WindowRef w, const Rect* r, CFStringRef title, SInt16 procID, SInt16 value,
                    SInt16 minimum, SInt16 maximum, ControlRef* out) {
    SInt16 kind = SInt16(procID & ~useWFont);
    // The last case takes whatever is left, which is a radio button because MakeView lets only the
    // three button kinds through. The false turns automatic toggling off.
    OSStatus status = kind == pushButProc    ? CreatePushButtonControl(w, r, title, out)
                      : kind == checkBoxProc ? CreateCheckBoxControl(w, r, title, value, false, out)
                                             : CreateRadioButtonControl(w, r, title, value, false, out);
    if (status != noErr) return status;
    // A push button's value means nothing: it is 0 to 1 at 0.
    if (kind == pushButProc)
        SetRange(*out, 0, 0, 1);
    else
        SetRange(*out, value, minimum, maximum);
    if (procID & useWFont) UseWindowFont(*out, w);
    return noErr;
}

// A non-zero value is the menu's id; the button's own value starts at 0.
OSStatus MakeBevel(WindowRef w, const Rect* r, CFStringRef title, SInt16 value, SInt16 minimum,
                   SInt16 maximum, ControlRef* out) {
    OSStatus status = carbon_internal::CreateBevelButtonView(w, r, title, out);
    if (status != noErr) return status;
    SetRange(*out, 0, minimum, maximum);
    bool owned = false;
    if (MenuRef menu = FindMenu(value, &owned)) {
        SetControlData(*out, kControlEntireControl, kControlBevelButtonMenuHandleTag, sizeof menu, &menu);
        // Only a menu made by GetMenu is released, and only after the button has been given it.
        if (owned) ReleaseMenu(menu);
    }
    return noErr;
}

OSStatus MakeTabs(WindowRef w, const Rect* r, SInt16 procID, SInt16 value, ControlRef* out) {
    std::vector<CFStringRef> names = TabNames(value);
    std::vector<ControlTabEntry> tabs;
    for (CFStringRef name : names)
        tabs.push_back(ControlTabEntry{nullptr, name, true});
    // Counted from the large north id, bit 0 is the size and the bits above it are the direction.
    // Small east is 5 past it: 5 & 1 = 1 for small, 5 >> 1 = 2 for east.
    OSStatus status = CreateTabsControl(w, r, ControlTabSize((procID - kControlTabLargeNorthProc) & 1),
                                        ControlTabDirection((procID - kControlTabLargeNorthProc) >> 1),
                                        UInt16(tabs.size()), tabs.data(), out);
    // The tab entries only borrow the names, so these are released after the call, whether it
    // succeeded or not.
    for (CFStringRef name : names)
        CFRelease(name);
    return status;
}

// The initial value is the id of the 'TEXT' resource and is also set as the control's value. Both
// scrolling text ids give the same static text view.
OSStatus MakeScrollText(WindowRef w, const Rect* r, SInt16 value, SInt16 minimum, SInt16 maximum,
                        ControlRef* out) {
    CFStringRef text = TextResource(value);
    OSStatus status = CreateStaticTextControl(w, r, text, nullptr, out);
    CFRelease(text);
    if (status == noErr) SetRange(*out, value, minimum, maximum);
    return status;
}

// The minimum is the menu's id, the maximum the title's width.
OSStatus MakePopup(WindowRef w, const Rect* r, CFStringRef title, SInt16 procID, SInt16 minimum,
                   SInt16 maximum, ControlRef* out) {
    Boolean variableWidth = !(procID & kControlPopupFixedWidthVariant);
    OSStatus status = CreatePopupButtonControl(w, r, title, kNoMenu, variableWidth,
                                               std::max<SInt16>(maximum, 0), teJustLeft, normal, out);
    if (status != noErr) return status;
    SetRange(*out, 0, 0, 0);
    bool owned = false;
    if (MenuRef menu = FindMenu(minimum, &owned)) {
        SetControlPopupMenuHandle(*out, menu);
        if (owned) ReleaseMenu(menu);
    }
    // The range was set to 0 above, so a maximum over 0 means that attaching the menu raised it,
    // and the first item is chosen. Otherwise the value stays 0.
    if (GetControl32BitMaximum(*out) > 0) SetControl32BitValue(*out, 1);
    if (procID & kControlPopupUseWFontVariant) UseWindowFont(*out, w);
    return noErr;
}

// Picks the maker by procID. The three numbers don't mean the same to every maker: some take one
// of them as a menu or resource id. An unknown procID gives paramErr, which NewControl turns into
// null.
OSStatus MakeView(WindowRef w, const Rect* r, CFStringRef title, SInt16 procID, SInt16 value, SInt16 minimum,
                  SInt16 maximum, ControlRef* out) {
    if (IsButtonFamily(procID)) return MakeButton(w, r, title, procID, value, minimum, maximum, out);
    if (IsBevel(procID)) return MakeBevel(w, r, title, value, minimum, maximum, out);
    if (IsTabs(procID)) return MakeTabs(w, r, procID, value, out);
    if (IsScrollText(procID)) return MakeScrollText(w, r, value, minimum, maximum, out);
    if (IsPopup(procID)) return MakePopup(w, r, title, procID, minimum, maximum, out);
    if (procID == kControlProgressBarProc) return CreateProgressBarControl(w, r, value, minimum, maximum, false, out);
    return paramErr;
}

ControlRef NewScrollBar(WindowRef window, const Rect& bounds, ConstStr255Param title, bool visible,
                        SInt16 value, SInt16 minimum, SInt16 maximum, SInt16 procID) {
    auto* c = new OpaqueControlRef;
    c->kind = kResourceControlDialogItem;
    c->window = window;
    c->bounds = bounds;
    c->maximum = maximum;
    c->minimum = minimum;
    // std::clamp needs a lower bound that doesn't exceed the upper one, so the upper is raised to
    // the minimum if need be. With minimum 10, maximum 5 and value 7 the value becomes 10, while
    // the stored maximum stays 5.
    c->value = std::clamp<SInt32>(value, minimum, std::max(minimum, maximum));
    c->visible = visible;
    c->procID = procID;
    if (title) c->text.assign(reinterpret_cast<const char*>(title + 1), title[0]);
    return c;
}

// Goes from the parent down. A view that doesn't want idling gets no event, but its subviews are
// still visited.
void IdleTree(ControlRef view) {
    if (view->hi.features & kControlWantsIdle) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassControl, kEventControlIdle, GetCurrentEventTime(), 0, &event);
        SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
        carbon_internal::SendViewEvent(view, event);
        ReleaseEvent(event);
    }
    // A copy: an idle view may change the tree.
    std::vector<ControlRef> subviews = view->hi.subviews;
    // The copy was taken after this view's own event, so subviews added by that event are idled in
    // the same pass.
    for (ControlRef sub : subviews)
        IdleTree(sub);
}

} // namespace

// Scroll bars become plain records, the other kinds views; both end up with the procID and the
// refCon stored. A missing window or bounds, an unknown procID or a failed creation gives null.
ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle,
                      Boolean initiallyVisible, SInt16 initialValue, SInt16 minimumValue, SInt16 maximumValue,
                      SInt16 procID, SRefCon controlReference) {
    if (!owningWindow || !boundsRect) return nullptr;
    ControlRef c = nullptr;
    if (IsScrollBar(procID)) {
        c = NewScrollBar(owningWindow, *boundsRect, controlTitle, initiallyVisible, initialValue,
                         minimumValue, maximumValue, procID);
    } else {
        CFStringRef title = TitleOf(controlTitle);
        OSStatus status =
            MakeView(owningWindow, boundsRect, title, procID, initialValue, minimumValue, maximumValue, &c);
        CFRelease(title);
        if (status != noErr) return nullptr;
        c->procID = procID;
        if (!initiallyVisible) HIViewSetVisible(c, false);
    }
    c->refCon = controlReference;
    return c;
}

void DrawOneControl(ControlRef theControl) {
    Draw1Control(theControl);
}

void IdleControls(WindowRef inWindow) {
    if (ControlRef root = inWindow ? carbon_internal::ExistingRoot(inWindow) : nullptr) IdleTree(root);
}

// A null title clears the title, since TitleOf turns it into the empty string.
void SetControlTitle(ControlRef theControl, ConstStr255Param title) {
    CFStringRef text = TitleOf(title);
    SetControlTitleWithCFString(theControl, text);
    CFRelease(text);
}

// A control that isn't a view gives paramErr. A null style is sent as a zeroed record, whose flags
// select no setting.
OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle) {
    if (!carbon_internal::IsView(inControl)) return paramErr;
    ControlFontStyleRec style{};
    if (inStyle) style = *inStyle;
    return SetControlData(inControl, kControlEntireControl, kControlFontStyleTag, sizeof style, &style);
}

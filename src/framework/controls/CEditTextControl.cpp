/*
 * Keeps a platform edit text control in step with its pane. IViewTemp reads the password flag,
 * makes the control and holds a reference of its own; from then on TextTag picks the data tag by
 * which SetTitle and GetTitle reach the text. BecomeGopher moves the window's keyboard focus along
 * with the gopher and, in visible modal windows, switches the Edit menu.
 */
#include "src/framework/controls/CEditTextControl.h"

#include "base/Endian.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CWindow.h"

namespace {

constexpr size_t kPasswordAt = 24;

} // namespace

CEditTextControl::~CEditTextControl() {
    if (!fMacControl) return;
    // A control still in a superview is taken out and released once more; the last CFRelease
    // answers the CFRetain in IViewTemp.
    if (HIViewGetSuperview(fMacControl)) {
        HIViewRemoveFromSuperview(fMacControl);
        CFRelease(fMacControl);
    }
    CFRelease(fMacControl);
    fMacControl = nullptr;
}

void CEditTextControl::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPane::IViewTemp(enclosure, supervisor, data);
    // Must be known before the control is made, which takes it as an argument.
    fPassword = ReadBE16(reinterpret_cast<const UInt8*>(data) + kPasswordAt) != 0;
    SetCanBeGopher(true);
    Rect bounds;
    FrameToWindR(&fFrame, &bounds);
    CWindow* window = GetWindow();
    FailOSErr(CreateEditUnicodeTextControl(window ? window->GetMacWindow() : nullptr, &bounds, CFSTR(""),
                                           fPassword, nullptr, &fMacControl));
    CFRetain(fMacControl);
    SetControlReference(fMacControl, SRefCon(this));
    CPaneBorderAppearance::SetAppearanceBorder(this, CPaneBorderAppearance::kEditTextBorder);
    Refresh();
    EmbedControlInParentHIView(nullptr);
}

ResType CEditTextControl::TextTag() const {
    return fPassword ? ResType(kControlEditTextPasswordCFStringTag) : ResType(kControlEditTextCFStringTag);
}

void CEditTextControl::SetTitle(const TCFString& text) {
    CFStringRef string = text.StringRef();
    FailOSErr(SetControlData(fMacControl, kControlEntireControl, TextTag(), sizeof string, &string));
    Refresh();
}

TCFString CEditTextControl::GetTitle() const {
    CFStringRef string = nullptr;
    FailOSErr(GetControlData(fMacControl, kControlEntireControl, TextTag(), sizeof string, &string, nullptr));
    // GetControlData hands back a string the caller must release, and Adopt takes that duty over.
    return TCFString::Adopt(string);
}

void CEditTextControl::Dawdle(long* maxSleep) {
    if (CWindow* window = GetWindow()) IdleControls(window->GetMacWindow());
    CControl::Dawdle(maxSleep);
}

bool CEditTextControl::BecomeGopher(bool becoming) {
    CWindow* window = GetWindow();
    WindowRef macWindow = window ? window->GetMacWindow() : nullptr;
    bool visible = macWindow && IsWindowVisible(macWindow);
    // A refusal ends here, before focus or menu is touched.
    if (!CControl::BecomeGopher(becoming)) return false;
    if (macWindow) {
        if (becoming)
            SetKeyboardFocus(macWindow, fMacControl, kControlFocusNextPart);
        else
            ClearKeyboardFocus(macWindow);
    }
    Refresh();
    PokeActive(true);
    WindowClass windowClass = 0;
    // A hidden dialog or an ordinary window leaves the menu alone; visible also means macWindow is
    // not null, so GetWindowClass gets a real window.
    if (visible && gBartender && GetWindowClass(macWindow, &windowClass) == noErr &&
        (windowClass == kModalWindowClass || windowClass == kMovableModalWindowClass)) {
        if (becoming)
            gBartender->EnableMenu(kEditMenuID);
        else
            gBartender->DisableMenu(kEditMenuID);
    }
    return true;
}

void CEditTextControl::Activate() {
    CControl::Activate();
    Refresh();
    RefreshBorder();
}

void CEditTextControl::Deactivate() {
    CControl::Deactivate();
    Refresh();
    RefreshBorder();
}

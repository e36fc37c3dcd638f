/*
 * Makes a toolbox control for a pane and turns presses of it into commands. Template values and
 * direct arguments both end in INewButtonX, which sorts out a menu id, makes the control and only
 * then gives it its title and menu. A simulated press ends in DoGoodClick, which sends the
 * commands to the supervisor. A button with a menu needs gBartender when it is set up.
 */
#include "src/framework/controls/CButton.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/views/ControlDefinitions.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>

namespace {

// The 'CNTL' template: bounds, value, visible byte, maximum, minimum,
// procedure, reference constant, then the title's length byte.
constexpr Size kTemplateTitleOffset = 22;

// Ignores the low four bits: 32 to 47 pass, while 48 leaves 0x30 and does not.
bool IsBevelButton(short definition) { return (definition & 0xFFF0) == 0x20; }

struct ButtonTemplate {
    Rect bounds;
    short value, maximum, minimum, definition;
    bool visible;
    TCFString title;
};

ButtonTemplate ReadTemplate(Handle resource) {
    Size size = GetHandleSize(resource);
    // The size must pass 22 so that the title's length byte can be read; 23 bytes give an empty
    // title.
    if (size <= kTemplateTitleOffset) Fail(resNotFound);
    const auto* t = reinterpret_cast<const UInt8*>(*resource);
    ButtonTemplate b;
    b.bounds = Rect{SInt16(ReadBE16(t)), SInt16(ReadBE16(t + 2)), SInt16(ReadBE16(t + 4)), SInt16(ReadBE16(t + 6))};
    b.value = SInt16(ReadBE16(t + 8));
    b.visible = t[10] != 0;
    b.maximum = SInt16(ReadBE16(t + 12));
    b.minimum = SInt16(ReadBE16(t + 14));
    b.definition = SInt16(ReadBE16(t + 16));
    // A title that claims more than the template holds is cut to what it holds.
    Str255 title{};
    // A 30-byte template has room for 30 - 22 - 1 = 7 characters, so a length byte of 12 becomes
    // 7.
    title[0] = UInt8(std::min<Size>(t[kTemplateTitleOffset], size - kTemplateTitleOffset - 1));
    std::copy(t + kTemplateTitleOffset + 1, t + kTemplateTitleOffset + 1 + title[0], title + 1);
    b.title = TCFString(title);
    return b;
}

} // namespace

CButton::CButton() { SetWantsClicks(true); }

void CButton::IButton(short resID, CView* enclosure, CBureaucrat* supervisor) {
    Handle resource = FailNILRes(GetResource('CNTL', resID));
    ButtonTemplate b;
    // A template that is too short raises out of ReadTemplate, and the resource must be let go on
    // that path too.
    try {
        b = ReadTemplate(resource);
    } catch (...) {
        ReleaseResource(resource);
        throw;
    }
    ReleaseResource(resource);
    if (!IsBevelButton(b.definition)) {
        b.value = 0;
        b.minimum = 0;
        b.maximum = 1;
    }
    INewButton(short(b.bounds.right - b.bounds.left), short(b.bounds.bottom - b.bounds.top), b.bounds.left,
               b.bounds.top, b.title, b.visible, b.definition, enclosure, supervisor, b.value, b.minimum, b.maximum);
}

void CButton::INewButton(short width, short height, short h, short v, const TCFString& title, bool visible,
                         short definition, CView* enclosure, CBureaucrat* supervisor, short value, short minimum,
                         short maximum) {
    IPane(enclosure, supervisor, width, height, h, v, sizFIXEDSTICKY, sizFIXEDSTICKY);
    INewButtonX(title, visible, definition, value, minimum, maximum);
}

void CButton::INewButtonX(const TCFString& title, bool visible, short definition, short value, short minimum,
                          short maximum) {
    // Done before the control is made, so a menu id such as 130 ends in fMenuID and does not
    // become the control's value.
    if (IsBevelButton(definition) && value != 0) {
        TakeMenu(value);
        value = 0;
    }
    // The control starts with a zero-length Pascal title; SetTitle then supplies the real one as a
    // TCFString.
    const UInt8 noTitle[1] = {0};
    NewMacControl(noTitle, visible, value, minimum, maximum, definition);
    SetTitle(title);
    SetControlReference(fMacControl, SRefCon(this));
    if (fMenu) HandMenuToControl();
    PokeVisible(visible);
    fDefinition = definition;
    fIsDefault = false;
    EmbedControlInParentHIView(nullptr);
}

void CButton::TakeMenu(short menuID) {
    fMenuID = menuID;
    if (!gBartender) Fail(resNotFound);
    // A menu already known is reused; one that still cannot be found after AddMenu raises.
    if (!gBartender->FindMacMenu(menuID)) gBartender->AddMenu(menuID, false, 0);
    fMenu = FailNILRes(gBartender->FindMacMenu(menuID));
    gBartender->SetUnchecking(menuID, true);
}

void CButton::HandMenuToControl() {
    MenuRef menu = fMenu;
    FailOSErr(SetControlData(fMacControl, kControlEntireControl, kControlBevelButtonMenuHandleTag, sizeof menu, &menu));
}

// --- Default button and the keyboard

void CButton::SetDefault(bool isDefault) {
    if (isDefault == fIsDefault) return;
    fIsDefault = isDefault;
    Prepare();
    Boolean flag = isDefault;
    SetControlData(fMacControl, kControlEntireControl, kControlPushButtonDefaultTag, sizeof flag, &flag);
    CWindow* window = GetWindow();
    if (window) window->Prepare();
    WindowRef macWindow = fMacPort ? GetWindowFromPort(fMacPort) : nullptr;
    if (!macWindow) return;
    Rect ring;
    FrameToWindR(&fFrame, &ring);
    // The ring lies outside the frame: a button from 20 to 40 invalidates 16 to 44.
    InsetRect(&ring, -4, -4);
    InvalWindowRect(macWindow, &ring);
}

void CButton::SimulateClick() {
    if (!IsActive()) return;
    CWindow* window = GetWindow();
    Prepare();
    HiliteControl(fMacControl, kControlButtonPart);
    if (window) window->Update();
    unsigned long finalTicks = 0;
    Delay(kSimulatedPressTicks, &finalTicks);
    // Prepares again, as the window's update has run since the first time.
    Prepare();
    HiliteControl(fMacControl, kControlNoPart);
    if (window) window->Update();
    // Comes last, since the command may delete the button.
    DoGoodClick(kControlButtonPart);
}

// --- State

void CButton::Activate() {
    bool wasActive = PeekActive();
    CControl::Activate();
    if (!wasActive) RefreshBorder();
}

void CButton::Deactivate() {
    bool wasActive = PeekActive();
    CControl::Deactivate();
    if (wasActive) RefreshBorder();
}

void CButton::Prepare() { PrepareClipped(kClipOutset, kClipOutset); }

// --- Clicks

void CButton::DoClick(Point hitPt, short modifiers, long when) {
    if (fMenu) {
        if (gBartender) gBartender->UpdateAllMenus();
        HandMenuToControl();
    }
    CControl::DoClick(hitPt, modifiers, when);
}

void CButton::DoGoodClick(short /*part*/) {
    // A plain button's command may end its dialog and delete the button
    // with it, so nothing of the button is read after it is sent.
    if (!fMenu) {
        SendCommand(fClickCmd);
        return;
    }
    // With a menu, the click command goes first and the chosen item's command second; the button
    // is read in between, so it must outlive the first.
    SendCommand(fClickCmd);
    MenuItemIndex item = 0;
    if (GetBevelButtonMenuValue(fMacControl, &item) != noErr) return;
    if (gBartender) SendCommand(gBartender->FindCmdNumber(fMenuID, item));
}

void CButton::SendCommand(long command) {
    // Command 0 stands for none, and without a supervisor nothing is sent.
    if (command != 0 && fSupervisor) fSupervisor->DoCommand(command);
}

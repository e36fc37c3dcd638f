/*
 * Wraps a window built from a nib as a framework dialog: it builds the window, finds and checks
 * the views in it, turns keys into button clicks and drives the window as a drawer. INibDialog has
 * to run first, because the other methods work on the window it hands to the framework. Errors
 * from the window calls that change something go through FailOSErr. Drawer events come in through
 * fHandler, are broadcast to the dependents and then travel on as unhandled.
 */
#include "src/hiview/nib/CNibDialog.h"

#include "carbon/drawing/QuickDraw.h"
#include "carbon/windows/Drawers.h"
#include "carbon/windows/Screens.h"
#include "carbon/windows/WindowTransitions.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/system/UEvents.h"
#include "src/framework/windows/CDesktop.h"
#include "src/hiview/inline/CEditTextFilterAttachment.h"
#include "src/hiview/views/CPaneHIView.h"
#include "src/hiview/nib/UIBCarbonRuntime.h"

#include <algorithm>
#include <iterator>

CNibDialog* CNibDialog::sFetalNibDialog = nullptr;

namespace {

constexpr WindowTransitionEffect kSlideEffect = kWindowSlideTransitionEffect;
constexpr WindowTransitionAction kMoveAction = kWindowMoveTransitionAction;

// Names the dialog as the one being built, and names the one before it
// again when the building ends, however it ends.
class StFetalNibDialog {
public:
    // The initialiser runs before the body, so the outer dialog is saved before its name is
    // overwritten. When one dialog is built during the building of another, the inner one's end
    // brings back the outer one, not null.
    explicit StFetalNibDialog(CNibDialog* dialog) : fPrevious(CNibDialog::sFetalNibDialog) {
        CNibDialog::sFetalNibDialog = dialog;
    }
    ~StFetalNibDialog() { CNibDialog::sFetalNibDialog = fPrevious; }
    StFetalNibDialog(const StFetalNibDialog&) = delete;
    StFetalNibDialog& operator=(const StFetalNibDialog&) = delete;

private:
    CNibDialog* fPrevious;
};

// Depth first, each view before the views inside it.
bool ValidateSubviews(const CHIView& view) {
    // Only views below the given one are asked; a filter attached to the view passed in itself
    // plays no part.
    for (CHIView subview = view.GetFirstSubview(); !subview.IsNull(); subview = subview.GetNextView()) {
        auto* filter = dynamic_cast<CEditTextFilterAttachment*>(
            HIViewAttachment::GetHIViewAttachmentFromControlBySignature(subview, CEditTextFilterAttachment::kSignature));
        // Where the filter is null, because nothing was found or the attachment is of another
        // class, the view passes and the walk goes on into its subviews.
        if (filter && !filter->Validate()) return false;
        if (!ValidateSubviews(subview)) return false;
    }
    return true;
}

short Width(const Rect& r) { return short(r.right - r.left); }
short Height(const Rect& r) { return short(r.bottom - r.top); }

} // namespace

CNibDialog::CNibDialog() : fHandler(this, &CNibDialog::HandleNibDialogEventsNonVirtual) {}

CNibDialog::~CNibDialog() = default;

OSStatus CNibDialog::INibDialog(const TCFString& nibName, const TCFString& windowName, CDirector* director) {
    // Has to stand before the window is created, since the views made while the nib loads look for
    // their dialog in the static. It stays set until this method returns or throws.
    StFetalNibDialog fetal(this);
    WindowRef window = UIBCarbonRuntime::CreateWindowFromNib(nibName, windowName);
    IDialogFromRef(window, gDesktop, director);
    FailOSErr(SetAutomaticControlDragTrackingEnabledForWindow(window, true));
    // HandleNibDialogEvents tests for these kinds as one range, so a kind added here outside that
    // range would be ignored there.
    static const EventTypeSpec kDrawerEvents[] = {
        {kEventClassWindow, kEventWindowDrawerOpening},
        {kEventClassWindow, kEventWindowDrawerOpened},
        {kEventClassWindow, kEventWindowDrawerClosing},
        {kEventClassWindow, kEventWindowDrawerClosed},
    };
    return fHandler.Install(GetWindowEventTarget(window), std::size(kDrawerEvents), kDrawerEvents);
}

CHIView CNibDialog::FindContentHIView() const { return CHIView::FindContentView(fMacWindow); }

CHIView CNibDialog::FindHIViewByID(OSType signature, SInt32 id, bool mustExist) const {
    return FindContentHIView().FindSubviewByID(signature, id, mustExist);
}

CHIView CNibDialog::BindSub(OSType signature, SInt32 id, SInt32 bindFlags, SInt32 growFlags) {
    CHIView view = FindHIViewByID(signature, id, true);
    view.Bind(bindFlags, growFlags, CHIView::Null);
    return view;
}

CHIViewPane* CNibDialog::FindHIViewPaneByID(OSType signature, SInt32 id) const {
    return CPaneHIView(FindHIViewByID(signature, id, true)).GetHIViewPane();
}

bool CNibDialog::Validate() { return ValidateSubviews(FindContentHIView()); }

// Looks for a button to click and falls back on the framework dialog. Escape is recognised by its
// key code and not by its character, because the keypad's Clear key sends the same character.
void CNibDialog::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    constexpr char kReturnChar = 13, kEnterChar = 3;
    constexpr Byte kEscapeKeyCode = 0x35;
    ControlRef button = nullptr;
    if (theChar == kReturnChar || theChar == kEnterChar)
        GetWindowDefaultButton(fMacWindow, &button);
    else if (keyCode == kEscapeKeyCode || (event && UEvents::IsCancelEvent(event)))
        GetWindowCancelButton(fMacWindow, &button);
    // A button that is missing, hidden or inactive does not swallow the key; it goes on to CDialog
    // as any other key does.
    if (button && IsControlVisible(button) && IsControlActive(button)) {
        CHIView(button).SimulateClick(0);
        return;
    }
    CDialog::DoKeyDown(theChar, keyCode, event);
}

void CNibDialog::SetDefaultHIButton(const CHIView& button) { FailOSErr(SetWindowDefaultButton(fMacWindow, button)); }

void CNibDialog::SetDefaultHIButton(OSType signature, SInt32 id) {
    SetDefaultHIButton(FindHIViewByID(signature, id, true));
}

void CNibDialog::SetCancelHIButton(const CHIView& button) { FailOSErr(SetWindowCancelButton(fMacWindow, button)); }

void CNibDialog::SetCancelHIButton(OSType signature, SInt32 id) {
    SetCancelHIButton(FindHIViewByID(signature, id, true));
}

// Compares the drawer's size with the room between the parent and the border of the screen that
// holds most of the parent. Only one axis is ever moved: down or right for a top or left drawer,
// up or left for a bottom or right one. A window without a drawer parent fails with paramErr.
Point CNibDialog::FitOffset(OptionBits edge) const {
    WindowRef parent = GetDrawerParent(fMacWindow);
    if (!parent) Fail(paramErr);
    Rect parentBounds{}, drawerBounds{}, available{};
    FailOSErr(GetWindowBounds(parent, kWindowStructureRgn, &parentBounds));
    FailOSErr(GetWindowBounds(fMacWindow, kWindowStructureRgn, &drawerBounds));
    GDHandle device = nullptr;
    FailOSErr(GetWindowGreatestAreaDevice(parent, kWindowStructureRgn, &device, nullptr));
    FailOSErr(GetAvailableWindowPositioningBounds(device, &available));
    // The default edge has to be turned into a real one before the switch, as it matches none of
    // the cases and would give no offset.
    if (edge == kWindowEdgeDefault) edge = GetDrawerPreferredEdge(fMacWindow);
    short dx = 0, dy = 0;
    switch (edge) {
    case kWindowEdgeTop:
        // A drawer 200 high with 150 free above the parent gives 200 - 150 = 50, so the parent
        // moves down by 50. With 250 free the difference is -50, which max turns into 0.
        dy = short(std::max(0, Height(drawerBounds) - (parentBounds.top - available.top)));
        break;
    case kWindowEdgeLeft:
        dx = short(std::max(0, Width(drawerBounds) - (parentBounds.left - available.left)));
        break;
    case kWindowEdgeBottom:
        dy = short(std::min(0, (available.bottom - parentBounds.bottom) - Height(drawerBounds)));
        break;
    case kWindowEdgeRight:
        // The sign is reversed on this side: a drawer 300 wide with 100 free to the right gives
        // 100 - 300 = -200, so the parent moves left by 200.
        dx = short(std::min(0, (available.right - parentBounds.right) - Width(drawerBounds)));
        break;
    default:
        break;
    }
    // A Point holds its vertical part first, hence dy before dx.
    return Point{dy, dx};
}

void CNibDialog::OpenDrawerWindow(OptionBits edge, bool async, bool fitOnScreen) {
    if (fitOnScreen) {
        Point offset = FitOffset(edge);
        if (offset.h != 0 || offset.v != 0) {
            WindowRef parent = GetDrawerParent(fMacWindow);
            Rect bounds{};
            FailOSErr(GetWindowBounds(parent, kWindowStructureRgn, &bounds));
            OffsetRect(&bounds, offset.h, offset.v);
            FailOSErr(TransitionWindow(parent, kSlideEffect, kMoveAction, &bounds));
        }
    }
    // The edge goes on as the caller gave it; FitOffset resolved the default in its own copy only.
    FailOSErr(OpenDrawer(fMacWindow, edge, async));
}

void CNibDialog::CloseDrawerWindow(bool async) { FailOSErr(CloseDrawer(fMacWindow, async)); }

// The state is read once, before anything is started, so the answer is the state found and not the
// one that follows. A drawer still in motion is turned round: one that is closing opens again.
UInt32 CNibDialog::ToggleDrawerWindow(OptionBits edge, bool async, bool fitOnScreen) {
    WindowDrawerState state = GetDrawerState(fMacWindow);
    switch (state) {
    case kWindowDrawerClosing:
    case kWindowDrawerClosed:
        OpenDrawerWindow(edge, async, fitOnScreen);
        break;
    case kWindowDrawerOpening:
    case kWindowDrawerOpen:
        CloseDrawerWindow(async);
        break;
    default:
        break;
    }
    return state;
}

// Answers false while the drawer is still sliding, in either direction.
bool CNibDialog::IsDrawerOpen() const { return GetDrawerState(fMacWindow) == kWindowDrawerOpen; }

OSStatus CNibDialog::HandleNibDialogEvents(EventHandlerCallRef, TCarbonEvent& event) {
    UInt32 kind = event.GetKind();
    if (event.GetClass() != kEventClassWindow || kind < kEventWindowDrawerOpening || kind > kEventWindowDrawerClosed)
        return eventNotHandledErr;
    // The record lives on the stack, so a dependent may read it during the broadcast but must copy
    // what it wants to keep.
    DrawerChange change{kind, nullptr};
    event.GetParameter(kEventParamDirectObject, &change.drawer);
    try {
        BroadcastChange(kDrawerChanged, &change);
    } catch (...) {
        // Nothing may leave an event handler; the drawer moves on regardless.
    }
    return eventNotHandledErr;
}

// The constructor binds the handler to this fixed method, which wraps the raw event and makes a
// virtual call, so that a subclass's override of HandleNibDialogEvents is reached.
OSStatus CNibDialog::HandleNibDialogEventsNonVirtual(EventHandlerCallRef callRef, EventRef event) {
    TCarbonEvent wrapped(event);
    return HandleNibDialogEvents(callRef, wrapped);
}

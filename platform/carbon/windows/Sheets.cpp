/*
 * Shows and hides sheets on a parent window and turns a chosen button into a command. A standard
 * alert is put to the interaction policy once its sheet has been shown; that answer and a click
 * simulated on a dialog item meet in Choose, which keeps the command in the sheet's window record
 * and sends it to the parent. The parent must therefore be set before a button is chosen.
 */
#include "carbon/windows/Sheets.h"

#include "base/MacErrors.h"
#include "carbon/dialogs/AlertFace.h"
#include "carbon/dialogs/DialogRecord.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/PresenterObserver.h"
#include "carbon/windows/WindowRecord.h"

namespace {

constexpr OSStatus kErrInvalidWindowRef = -5600;

UInt32 CommandOf(DialogItemIndex position) {
    switch (position) {
    case 1:
        return kHICommandOK;
    case 2:
        return kHICommandCancel;
    case 3:
        return kHICommandOther;
    default:
        return 0;
    }
}

// The window a sheet is shown on hears of the command first; unheard, it
// goes on to the application.
void SendCommand(WindowRef target, UInt32 command) {
    EventRef event = nullptr;
    if (!target || !command ||
        CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), kEventAttributeNone,
                    &event) != noErr)
        return;
    HICommand hiCommand{0, command, {nullptr, 0}};
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
    SendEventToEventTarget(event, GetWindowEventTarget(target));
    ReleaseEvent(event);
}

// The first choice that maps to a command stands: later ones are dropped, so it is sent once. An
// item that maps to 0 leaves the sheet unchosen. The command is stored before it is sent, so a
// handler on the parent can already read it with GetSheetWindowChosenCommand.
void Choose(DialogRef dialog, DialogItemIndex item) {
    if (!dialog || dialog->window.chosenCommand) return;
    dialog->window.chosenCommand = CommandOf(item);
    if (dialog->isStandardAlert) carbon_internal::ReportAlert(dialog->request, item);
    SendCommand(dialog->window.parent, dialog->window.chosenCommand);
}

} // namespace

OSStatus ShowSheetWindow(WindowRef inSheet, WindowRef inParentWindow) {
    if (!inSheet || !inSheet->isSheet) return kErrInvalidWindowRef;
    inSheet->parent = inParentWindow;
    carbon_internal::AttachSheet(inSheet, inParentWindow);
    DialogRef dialog = inSheet->dialog;
    // A presenter with a display shows a standard sheet below its parent's
    // title bar.
    if (dialog && dialog->isStandardAlert && carbon_internal::CurrentPresenterObserver())
        carbon_internal::GiveAlertFace(dialog, inParentWindow);
    ShowHide(inSheet, true);
    if (!dialog || !dialog->isStandardAlert) return noErr;
    DialogItemIndex answer = CurrentInteractionPolicy().AnswerAlert(dialog->request);
    // An answer that names no button of the alert is passed over, and the sheet is left without a
    // command until a click chooses one.
    if (dialog->request.HasButton(answer)) Choose(dialog, answer);
    return noErr;
}

OSStatus HideSheetWindow(WindowRef inSheet) {
    if (!inSheet || !inSheet->isSheet) return kErrInvalidWindowRef;
    ShowHide(inSheet, false);
    carbon_internal::DetachSheet(inSheet);
    return noErr;
}

OSStatus GetSheetWindowParent(WindowRef inSheet, WindowRef* outParentWindow) {
    if (!inSheet || !inSheet->isSheet || !outParentWindow) return kErrInvalidWindowRef;
    *outParentWindow = inSheet->parent;
    return noErr;
}

// The target lives inside the window record, so the pointer is good only as long as the record is.
EventTargetRef GetWindowEventTarget(WindowRef inWindow) {
    return inWindow ? &inWindow->target : nullptr;
}

Boolean IsWindowVisible(WindowRef window) {
    return window && window->visible;
}

Boolean GetSheetWindowChosenCommand(WindowRef inSheet, UInt32* outCommand) {
    if (!inSheet || !inSheet->chosenCommand) return false;
    if (outCommand) *outCommand = inSheet->chosenCommand;
    return true;
}

OSStatus HIViewSimulateClick(HIViewRef inView, HIViewPartCode inPart, UInt32 inModifiers,
                             ControlPartCode* outPartClicked) {
    if (carbon_internal::IsView(inView))
        return carbon_internal::SimulateViewClick(inView, inPart, inModifiers, outPartClicked);
    if (!inView || !inView->owner) return paramErr;
    DialogRef dialog = inView->owner;
    bool enabled = (inView->kind & kItemDisableBit) == 0;
    if (outPartClicked) *outPartClicked = enabled ? kControlButtonPart : kControlNoPart;
    if (!enabled || inView->kind != kButtonDialogItem) return noErr;
    // The position follows from the item's address, so inView must be an element of its owner's
    // items: the third element lies 2 past the start and gives position 3.
    Choose(dialog, DialogItemIndex(inView - dialog->items.data() + 1));
    return noErr;
}

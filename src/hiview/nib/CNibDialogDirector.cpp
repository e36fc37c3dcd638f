/*
 * Runs a dialog built from a nib and steers menu commands to the edit field that has the focus.
 * INibDialogDirector builds the dialog and puts a handler on each edit field below its content
 * view; these handlers keep fFocusedEditField current. DoCommand turns the Edit menu's commands
 * into system commands and DoHICommand sends them to that field, while UpdateMenus enables them by
 * the same field's state. A Close chosen from the File menu takes the opposite way, from the
 * field's handler into DoCommand.
 */
#include "src/hiview/nib/CNibDialogDirector.h"

#include "carbon/scrap/Scrap.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/events/TEventHandler.h"

namespace {

using EditFieldHandlerObject = TEventHandler<CNibDialogDirector>;

constexpr short kFileMenuID = 2;
constexpr short kEditMenuID = 3;
constexpr OSType kEditTextKind = 'etxt';
constexpr OSType kEditUnicodeTextKind = 'eutx';

struct EditCommand {
    long command;
    UInt32 hiCommand;
};
constexpr EditCommand kEditCommands[] = {
    {kUndoCommand, kHICommandUndo},   {kCutCommand, kHICommandCut},     {kCopyCommand, kHICommandCopy},
    {kPasteCommand, kHICommandPaste}, {kClearCommand, kHICommandClear}, {kSelectAllCommand, kHICommandSelectAll},
};

bool IsEditField(const CHIView& view) {
    OSType kind = view.GetControlKind().kind;
    return kind == kEditTextKind || kind == kEditUnicodeTextKind;
}

// Only the presence of the flavour counts: the size is asked for but not looked at, so text of
// zero length still answers true. An error from either call means no text.
bool ClipboardHoldsText() {
    ScrapRef scrap = nullptr;
    Size size = 0;
    return GetCurrentScrap(&scrap) == noErr && GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) == noErr;
}

} // namespace

CNibDialogDirector::CNibDialogDirector() = default;

CNibDialogDirector::~CNibDialogDirector() {
    // The array keeps untyped pointers, so each has to be cast back to the type it was added as,
    // or its destructor would not run. Items are numbered from 1.
    for (long i = fOwnedObjects.GetNumItems(); i >= 1; --i)
        delete static_cast<EditFieldHandlerObject*>(fOwnedObjects.NthItem(i));
}

void CNibDialogDirector::INibDialogDirector(const TCFString& nibName, const TCFString& windowName,
                                            CDirectorOwner* owner) {
    IDialogDirector(owner);
    auto* dialog = new CNibDialog;
    try {
        dialog->INibDialog(nibName, windowName, this);
    } catch (...) {
        // Until fWindow takes the dialog it belongs to this method, so a failed build has to
        // delete it here before the error goes on.
        delete dialog;
        throw;
    }
    fWindow = dialog;
    InstallEditFieldHandlers(dialog->FindContentHIView());
}

CNibDialog* CNibDialogDirector::GetNibDialog() const { return dynamic_cast<CNibDialog*>(fWindow); }

void CNibDialogDirector::InstallEditFieldHandlers(const CHIView& view) {
    // A filled list shows that fields are already followed, and a second pass would give each of
    // them a second handler. A search that found no field leaves the list empty, so a later call
    // searches again.
    if (fOwnedObjects.GetNumItems() > 0) return;
    InstallEditFieldHandlersBelow(view);
}

void CNibDialogDirector::InstallEditFieldHandlersBelow(const CHIView& view) {
    static const EventTypeSpec kFieldEvents[] = {
        {kEventClassControl, kEventControlSetFocusPart},
        {kEventClassCommand, kEventCommandProcess},
    };
    for (CHIView subview = view.GetFirstSubview(); !subview.IsNull(); subview = subview.GetNextView()) {
        if (IsEditField(subview)) {
            auto* handler = new EditFieldHandlerObject(this, &CNibDialogDirector::EditFieldHandler);
            // Entered in the list before it is installed, so that the destructor finds it even if
            // the installation throws.
            fOwnedObjects.Add(handler);
            handler->Install(subview.GetEventTarget(), std::size(kFieldEvents), kFieldEvents);
        }
        InstallEditFieldHandlersBelow(subview);
    }
}

OSStatus CNibDialogDirector::EditFieldHandler(EventHandlerCallRef, EventRef event) {
    TCarbonEvent wrapped(event);
    if (wrapped.GetClass() == kEventClassControl && wrapped.GetKind() == kEventControlSetFocusPart)
        return SetFocusPart(wrapped);
    if (wrapped.GetClass() == kEventClassCommand && wrapped.GetKind() == kEventCommandProcess)
        return ProcessHIComnmand(wrapped);
    return eventNotHandledErr;
}

OSStatus CNibDialogDirector::SetFocusPart(TCarbonEvent& event) {
    ControlRef field = nullptr;
    ControlPartCode part = kControlFocusNoPart;
    event.GetParameter(kEventParamDirectObject, &field);
    event.GetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    // A loss of focus clears the pointer whichever field reports it, so the menu commands then
    // have no target.
    fFocusedEditField = part != kControlFocusNoPart ? field : nullptr;
    // Left unhandled so that the field still does its own work of taking or giving up the focus.
    return eventNotHandledErr;
}

OSStatus CNibDialogDirector::ProcessHIComnmand(TCarbonEvent& event) {
    HICommand command{};
    OSStatus status = event.GetParameter(kEventParamDirectObject, &command);
    if (status != noErr) return status;
    // The attribute is tested before the menu is used, as only a command from a menu fills that
    // part. Commands sent by DoHICommand are marked as coming from a control, so they fail this
    // test and pass on to the field.
    bool fromFileMenu = (command.attributes & kHICommandFromMenu) && command.menu.menuRef &&
                        GetMenuID(command.menu.menuRef) == kFileMenuID;
    if (!fromFileMenu || !gBartender ||
        gBartender->FindCmdNumber(kFileMenuID, short(command.menu.menuItemIndex)) != kCloseCommand)
        return eventNotHandledErr;
    try {
        DoCommand(kCloseCommand);
    } catch (...) {
        // Nothing may leave an event handler.
    }
    return noErr;
}

void CNibDialogDirector::DoHICommand(UInt32 commandID) {
    if (!fFocusedEditField) return;
    TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    HICommand command{kHICommandFromControl, commandID, {nullptr, 0}};
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SendEventToEventTarget(event, GetControlEventTarget(fFocusedEditField));
}

void CNibDialogDirector::DoCommand(long command) {
    if (command == kCloseCommand) {
        if (fWindow) fWindow->UserClose();
        return;
    }
    // A command from the table ends here even when no field has the focus: DoHICommand then does
    // nothing, and the base class is not asked.
    for (const EditCommand& edit : kEditCommands) {
        if (edit.command == command) {
            DoHICommand(edit.hiCommand);
            return;
        }
    }
    CDialogDirector::DoCommand(command);
}

// Needs a focused field, which UpdateMenus checks first. The selection starts as 0 to 0, so a read
// that fills in nothing counts as none. An insertion point such as 3 to 3 is no selection either,
// while 3 to 7 is one.
bool CNibDialogDirector::FocusedFieldHasSelection() const {
    ControlEditTextSelectionRec selection{0, 0};
    OSStatus ignored = noErr;
    CHIView(fFocusedEditField).GetData(kControlEditTextSelectionTag, kControlEntireControl, sizeof selection, nullptr,
                                       &selection, &ignored);
    return selection.selStart < selection.selEnd;
}

void CNibDialogDirector::UpdateMenus() {
    // Names CDirector and not the direct base, so an UpdateMenus of CDialogDirector would not run
    // from here.
    CDirector::UpdateMenus();
    if (!fFocusedEditField || !gBartender) return;
    // Undo and Select All need no more than a focused field; the commands between them also depend
    // on a selection or on text in the clipboard.
    gBartender->EnableCmd(kUndoCommand);
    if (FocusedFieldHasSelection()) {
        gBartender->EnableCmd(kCutCommand);
        gBartender->EnableCmd(kCopyCommand);
        gBartender->EnableCmd(kClearCommand);
    }
    if (ClipboardHoldsText()) gBartender->EnableCmd(kPasteCommand);
    gBartender->EnableCmd(kSelectAllCommand);
}

// Goes straight to CBureaucrat, passing over any version in the classes between.
bool CNibDialogDirector::BecomeGopher(bool becoming) { return CBureaucrat::BecomeGopher(becoming); }

void CNibDialogDirector::DisableTheMenus() {
    CDialogDirector::DisableTheMenus();
    if (!gBartender) return;
    // Has to follow the base class's call, which could otherwise turn off again what is enabled
    // here.
    gBartender->EnableMenu(kFileMenuID);
    gBartender->EnableMenu(kEditMenuID);
}

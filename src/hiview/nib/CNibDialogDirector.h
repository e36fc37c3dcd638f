// The director of a dialog built from a nib. It follows which edit field of
// the dialog has the keyboard focus and gives that field the Edit menu's
// commands; the File and Edit menus stay on while the dialog runs modally.
// OK, Cancel and the modal run are the dialog director's.
#pragma once

#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/framework/dialogs/CDialogDirector.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/events/TCarbonEvent.h"

class CNibDialog;

class CNibDialogDirector : public CDialogDirector {
public:
    CNibDialogDirector();
    // The edit fields' handlers go first.
    ~CNibDialogDirector() override;

    // Makes the dialog from the nib's window and starts following its edit
    // fields; loading failures are thrown.
    void INibDialogDirector(const TCFString& nibName, const TCFString& windowName, CDirectorOwner* owner);
    // Null when the window is no nib dialog.
    CNibDialog* GetNibDialog() const;
    // Every edit field below the view is followed; only the first call of a
    // director does anything.
    void InstallEditFieldHandlers(const CHIView& view);
    // The command, as if chosen, to the focused edit field; nothing without
    // one.
    void DoHICommand(UInt32 commandID);
    HIViewRef GetFocusedEditField() const { return fFocusedEditField; }

    // Close goes to the window; the Edit menu's commands to the focused
    // field.
    void DoCommand(long command) override;
    // The Edit menu's commands as the focused field can take them.
    void UpdateMenus() override;
    bool BecomeGopher(bool becoming) override;
    void DisableTheMenus() override;

protected:
    OSStatus EditFieldHandler(EventHandlerCallRef callRef, EventRef event);
    OSStatus SetFocusPart(TCarbonEvent& event);
    // The File menu's Close chosen while a field has the focus closes the
    // dialog.
    OSStatus ProcessHIComnmand(TCarbonEvent& event);

private:
    void InstallEditFieldHandlersBelow(const CHIView& view);
    bool FocusedFieldHasSelection() const;

    // The edit fields' handlers, deleted with the director.
    CVoidPtrArray fOwnedObjects{3};
    HIViewRef fFocusedEditField = nullptr;
};

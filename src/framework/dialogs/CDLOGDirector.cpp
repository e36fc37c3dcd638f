/*
 * Creates a resource dialog for its director and places it while it is still hidden. IDLOGDirector
 * has the dialog build itself, then reads the positioning word and lets PositionMethod choose
 * between the system's placement and plain centring.
 */
#include "src/framework/dialogs/CDLOGDirector.h"

#include "carbon/windows/Sheets.h"
#include "src/framework/dialogs/CDLOGDialog.h"
#include "src/framework/dialogs/DLOGResource.h"
#include "src/framework/windows/CDecorator.h"
#include "src/framework/windows/CDesktop.h"

WindowPositionMethod CDLOGDirector::PositionMethod(UInt16 positioning) {
    switch (positioning) {
    case 0x280A: return kWindowCenterOnMainScreen;
    case 0x300A: return kWindowAlertPositionOnMainScreen;
    case 0x380A: return kWindowCascadeOnMainScreen;
    case 0x680A: return kWindowCenterOnParentWindowScreen;
    case 0x700A: return kWindowAlertPositionOnParentWindowScreen;
    case 0x780A: return kWindowCascadeOnParentWindowScreen;
    case 0xA80A: return kWindowCenterOnParentWindow;
    case 0xB00A: return kWindowAlertPositionOnParentWindow;
    case 0xB80A: return kWindowCascadeOnParentWindow;
    default: return 0;
    }
}

void CDLOGDirector::IDLOGDirector(short id, CDirectorOwner* owner, bool sheet) {
    IDialogDirector(owner);
    auto* dialog = new CDLOGDialog;
    // The window joins the desktop and names this director while it is
    // built, so a failure part way leaves it to this director to delete.
    fWindow = dialog;
    dialog->IDLOGDialog(id, gDesktop, this, sheet);
    if (sheet) return;
    // The dialog keeps no positioning word, so the resource is read a second time.
    WindowPositionMethod method = PositionMethod(DLOGResource::Read(id).positioning);
    if (method != 0) {
        // The dialog is still hidden, so FrontWindow gives the window before it, which serves as
        // the parent: 0xB00A puts the dialog at the alert position over that window.
        RepositionWindow(dialog->GetMacWindow(), FrontWindow(), method);
        return;
    }
    CDecorator::CenterWindow(dialog);
}

#include "src/framework/dialogs/CDialogDirector.h"

#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/menus/CBartender.h"

CDialogDirector::~CDialogDirector() {
    if (fDeletedDuringCommand) *fDeletedDuringCommand = true;
}

void CDialogDirector::IDialogDirector(CDirectorOwner* owner) {
    IDirector(owner);
    fEndCommand = 0;
    fDisposePending = false;
    fInModalLoop = false;
    fSavedMenuState = 0;
}

CDialog* CDialogDirector::GetDialog() const {
    return dynamic_cast<CDialog*>(fWindow);
}

bool CDialogDirector::Validate() {
    CDialog* dialog = GetDialog();
    return !dialog || dialog->Validate();
}

bool CDialogDirector::EndDialog(long command, bool validate) {
    bool ended = true;
    if (fWindow) {
        if (validate) ended = Validate();
        if (ended) fEndCommand = command;
    }
    if (ended && GetAutoDisposeDialog()) fDisposePending = true;
    return ended;
}

void CDialogDirector::DisableTheMenus() {
    fSavedMenuState = gBartender->SetMenuBarState(0);
    fMenusDisabled = true;
}

void CDialogDirector::EnableTheMenus() {
    if (!fWindow || !fMenusDisabled) return;
    gBartender->SetMenuBarState(fSavedMenuState);
    fMenusDisabled = false;
}

void CDialogDirector::DoCommand(long command) {
    bool deleted = false;
    bool* outer = fDeletedDuringCommand;
    fDeletedDuringCommand = &deleted;
    try {
        HandleCommand(command);
    } catch (...) {
        if (!deleted) fDeletedDuringCommand = outer;
        else if (outer) *outer = true;
        throw;
    }
    if (deleted) {
        if (outer) *outer = true;
        return;
    }
    fDeletedDuringCommand = outer;
    if (fDisposePending) delete this;
}

void CDialogDirector::HandleCommand(long command) {
    if (command == kOKCommand) {
        EndDialog(kOKCommand, true);
    } else if (command == kCancelCommand) {
        EndDialog(kCancelCommand, false);
        EnableTheMenus();
        if (fWindow) {
            if (fWindow->IsSheet()) fWindow->HideSheetWindow();
            fWindow->Hide();
        }
    } else {
        CDirector::DoCommand(command);
    }
}

bool CDialogDirector::Close(bool quitting) {
    if (fWindow && !fWindow->PeekActive()) fWindow->Select();
    if (!EndDialog(kOKCommand, true)) return false;
    if (fInModalLoop) {
        fEndCommand = kCloseCommand;
        return true;
    }
    return CDirector::Close(quitting);
}

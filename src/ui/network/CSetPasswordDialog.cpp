/*
 * Runs a sheet with two password fields and hands the result to a target object. Showing it
 * returns at once; from then on, edits in either field arrive through ListenToMessage and switch
 * the OK button, and confirming goes through Validate, which calls the target. The target is held
 * by address and the data pointer is passed back untouched, so both must stay valid until the
 * dialog ends.
 */
#include "src/ui/network/CSetPasswordDialog.h"

#include "carbon/processes/Sound.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/events/HIEditTextBroadcaster.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/ui/network/CSetPasswordDialogTarget.h"

#include <memory>

namespace {

constexpr OSType kPasswordField = 'ePas';
constexpr OSType kVerificationField = 'vPas';
constexpr short kMismatchBeep = 7;

} // namespace

CSetPasswordDialog* CSetPasswordDialog::ShowSetPasswordDialog(const TCFString& initialText, const TCFString& prompt,
                                                              CSetPasswordDialogTarget& target, void* data,
                                                              CWindow* parent) {
    // Held by the smart pointer until the dialog has begun, so a failure during setup deletes it.
    std::unique_ptr<CSetPasswordDialog> dialog(new CSetPasswordDialog);
    dialog->ISetPasswordDialog(initialText, prompt, target, data, parent);
    dialog->BeginDialog(kOKCommand);
    // From here the dialog owns itself through SetAutoDisposeDialog; the caller must not delete
    // the pointer, and it dangles once the dialog has ended.
    return dialog.release();
}

void CSetPasswordDialog::ISetPasswordDialog(const TCFString& initialText, const TCFString& prompt,
                                            CSetPasswordDialogTarget& target, void* data, CWindow* parent) {
    fTarget = &target;
    fData = data;
    INibDialogDirector(TCFString("Kavor"), TCFString("Set Password"), gApplication);
    if (parent) GetWindow()->SetSheetWindowParent(parent);
    CNibDialog* window = GetNibDialog();
    window->SetDefaultHIButton('ok  ', 0);
    window->SetCancelHIButton('not!', 0);
    window->FindHIViewByID('Prmp', 0, true).SetStaticText(prompt);
    fPassword = window->FindHIViewByID(kPasswordField, 0, true);
    fVerification = window->FindHIViewByID(kVerificationField, 0, true);
    fOK = window->FindHIViewByID('ok  ', 0, true);
    // Both fields start with the same text, so they agree from the outset. The listeners are
    // attached only afterwards, which is why the button state is set by hand below.
    fPassword.SetEditText(initialText);
    fVerification.SetEditText(initialText);
    // The fields own their broadcasters.
    (new HIEditTextBroadcaster(fVerification, SInt32(kVerificationField)))->AddListener(this);
    (new HIEditTextBroadcaster(fPassword, SInt32(kPasswordField)))->AddListener(this);
    UpdateButtonState();
    SetAutoDisposeDialog(true);
}

void CSetPasswordDialog::ListenToMessage(SInt32 message, void*) {
    // The broadcasters were created with the field codes as their messages, so these two values
    // mean an edit.
    if (message == SInt32(kPasswordField) || message == SInt32(kVerificationField)) UpdateButtonState();
}

// Two empty fields agree too: that is how the password is taken away.
void CSetPasswordDialog::UpdateButtonState() {
    fOK.SetEnabled(fPassword.GetEditText() == fVerification.GetEditText());
}

bool CSetPasswordDialog::Validate() {
    if (!CNibDialogDirector::Validate()) return false;
    TCFString password = fPassword.GetEditText();
    // Compared again here, so that the target cannot receive a password the two fields disagree
    // on, however the confirmation came about.
    if (!(password == fVerification.GetEditText())) {
        SysBeep(kMismatchBeep);
        return false;
    }
    // Called before the dialog ends, while its fields still exist; an empty password is passed on
    // like any other.
    fTarget->PasswordChanged(password, fData);
    return true;
}

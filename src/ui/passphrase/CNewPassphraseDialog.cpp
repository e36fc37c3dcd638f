/*
 * Reads the two entries when OK is pressed, compares them exactly and shows the refusal note over
 * the dialog when they differ.
 */
#include "src/ui/passphrase/CNewPassphraseDialog.h"

#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/ui/passphrase/CValidatePassphraseDialog.h"
#include "src/ui/passphrase/PassphraseRefusal.h"

bool CNewPassphraseDialog::Validate() {
    // The flag is shared with CValidatePassphraseDialog, so a check in either dialog holds off one
    // in the other.
    bool& validating = CValidatePassphraseDialog::sValidating;
    if (validating) {
        validating = false;
        return false;
    }
    validating = true;
    bool same = false;
    try {
        CNibDialog* dialog = GetNibDialog();
        TCFString first = dialog->FindHIViewByID('Ppsw', 0, true).GetEditText();
        TCFString again = dialog->FindHIViewByID('Pver', 0, true).GetEditText();
        same = CFStringCompare(first.StringRef(), again.StringRef(), 0) == kCFCompareEqualTo;
        if (!same) PassphraseRefusal::Show(PassphraseRefusal::kDifferItem, GetWindow()->GetMacWindow());
    } catch (...) {
        // Cleared before the exception goes on; left set, it would turn away the next OK
        // unchecked.
        validating = false;
        throw;
    }
    validating = false;
    return same;
}

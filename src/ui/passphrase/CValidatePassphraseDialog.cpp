/*
 * Runs the verifier on the typed text under a flag that holds off a second check while the first,
 * or its note, is still up.
 */
#include "src/ui/passphrase/CValidatePassphraseDialog.h"

#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/ui/passphrase/CAuthenticateVerifier.h"
#include "src/ui/passphrase/PassphraseRefusal.h"

bool CValidatePassphraseDialog::sValidating = false;

bool CValidatePassphraseDialog::Validate() {
    if (sValidating) {
        sValidating = false;
        return false;
    }
    sValidating = true;
    bool valid = false;
    try {
        TCFString typed = GetNibDialog()->FindHIViewByID('Ppsw', 0, true).GetEditText();
        // The null test comes first: without a verifier the short circuit accepts the text and
        // makes no call.
        valid = !fVerifier || fVerifier->IsPasswordValid(typed);
        if (!valid) PassphraseRefusal::Show(PassphraseRefusal::kNotValidItem, GetWindow()->GetMacWindow());
    } catch (...) {
        sValidating = false;
        throw;
    }
    sValidating = false;
    return valid;
}

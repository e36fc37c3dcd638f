// The dialog that asks for an existing pass phrase: OK closes it only once
// the verifier (when there is one) accepts the text typed; otherwise a note
// on the dialog says so and the user may try again.
#pragma once

#include "src/hiview/nib/CNibDialogDirector.h"

class CAuthenticateVerifier;

class CValidatePassphraseDialog : public CNibDialogDirector {
public:
    // Borrowed; null accepts any pass phrase.
    explicit CValidatePassphraseDialog(CAuthenticateVerifier* verifier) : fVerifier(verifier) {}

    bool Validate() override;

    // True while either pass-phrase dialog checks an entry. An OK that comes
    // meanwhile (from the keyboard, while the note is up) is refused and
    // does nothing more.
    static bool sValidating;

private:
    CAuthenticateVerifier* fVerifier;
};

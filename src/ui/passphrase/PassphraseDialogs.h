// Asking the user for a pass phrase. Where the program has windows on a
// screen, a modal dialog asks; in a run without one, whoever answers for the
// user (the interaction policy) does, or the terminal the program was
// started from when nobody else can. Every answer passes the same checks.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CAuthenticateVerifier;

// An existing pass phrase: OK is taken only once the verifier (when given)
// accepts the text. 0 with passphrase and, when remember is given, whether
// to keep it in the keyring (without it, that choice is not offered); -128
// when the user cancelled; -50 when nobody can be asked. Both outputs are
// left alone unless the answer is 0. Main thread only.
OSStatus RunAuthenticateDialog(const TCFString& prompt, TCFString& passphrase, bool* remember,
                               CAuthenticateVerifier* verifier, bool networkIcon);

// The two dialogs' common run; isNew asks for the pass phrase twice and
// takes no verifier.
struct PassphraseQuestion {
    TCFString prompt;
    bool isNew = false;
    bool* remember = nullptr;
    CAuthenticateVerifier* verifier = nullptr;
    bool networkIcon = false;
};
OSStatus RunPassphraseQuestion(const PassphraseQuestion& question, TCFString& passphrase);

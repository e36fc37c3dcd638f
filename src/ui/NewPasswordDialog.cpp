/*
 * Describes the request as a question for a new pass phrase and returns the status of
 * RunPassphraseQuestion unchanged.
 */
#include "src/ui/NewPasswordDialog.h"

#include "src/ui/passphrase/PassphraseDialogs.h"

OSStatus RunNewPasswordDialog(const TCFString& prompt, TCFString& passphrase, bool* remember) {
    PassphraseQuestion question;
    question.prompt = prompt;
    question.isNew = true;
    question.remember = remember;
    return RunPassphraseQuestion(question, passphrase);
}

// The dialog that asks for the pass phrase of a new encrypted image: typed
// twice, both entries alike, with a choice to remember it (see
// passphrase/PassphraseDialogs.h for who answers where no screen is).
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

// 0 with the pass phrase and, when remember is given, the user's choice;
// -128 when the user cancelled; -50 when nobody can be asked. Main thread
// only.
OSStatus RunNewPasswordDialog(const TCFString& prompt, TCFString& passphrase, bool* remember);

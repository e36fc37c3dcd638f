// The dialog that asks for the pass phrase of a new encrypted image: twice,
// never shown, with a choice to remember it. Whoever answers for the user
// (the interaction policy) gives the answer.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

// 0 with the pass phrase and, when remember is given, the user's choice;
// -128 when the user cancelled (an empty pass phrase counts as none). Main
// thread only.
OSStatus RunNewPasswordDialog(const TCFString& prompt, TCFString& passphrase, bool* remember);

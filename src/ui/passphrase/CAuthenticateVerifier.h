// What the pass-phrase dialog asks before it lets OK close it: whether the
// typed pass phrase opens what it is for.
#pragma once

#include "src/foundation/text/TCFString.h"

class CAuthenticateVerifier {
public:
    virtual bool IsPasswordValid(const TCFString& passphrase) = 0;
    virtual ~CAuthenticateVerifier() = default;
};

// Checks a pass phrase typed into the pass-phrase dialog on the encrypted
// image it is for: valid when the image opens with it.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/ui/passphrase/CAuthenticateVerifier.h"

class CVerifyImagePassword : public CAuthenticateVerifier {
public:
    explicit CVerifyImagePassword(const TFSSpec& image) : fImage(image) {}
    bool IsPasswordValid(const TCFString& passphrase) override;

private:
    TFSSpec fImage;
};

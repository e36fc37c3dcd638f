/*
 * Tries the typed pass phrase on the image and wipes its UTF-8 copy afterwards. IsValidPassword
 * catches every exception, so the wipe is reached after a failed open too.
 */
#include "src/images/readers/CVerifyImagePassword.h"

#include "security/CSSM.h"
#include "src/images/readers/CCompressedImageReader.h"

namespace {
constexpr long kMaxPassPhrase = 1023;
}

bool CVerifyImagePassword::IsPasswordValid(const TCFString& passphrase) {
    char text[kMaxPassPhrase + 1] = {};
    passphrase.UTF8(kMaxPassPhrase, text);
    const bool valid = CCompressedImageReader::IsValidPassword(fImage, text);
    CSSM_ClearMemory(text, sizeof text);
    return valid;
}

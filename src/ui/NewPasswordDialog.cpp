#include "src/ui/NewPasswordDialog.h"

#include "base/MacErrors.h"
#include "carbon/dialogs/InteractionPolicy.h"

#include <string>

namespace {
constexpr long kMaxPromptBytes = 4096;

// Pass phrases are wiped from memory before the memory is let go.
void Wipe(std::string& text) {
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
    text.clear();
}
} // namespace

OSStatus RunNewPasswordDialog(const TCFString& prompt, TCFString& passphrase, bool* remember) {
    char text[kMaxPromptBytes + 1];
    PassphraseRequest request;
    request.prompt = prompt.UTF8(kMaxPromptBytes, text);
    request.isNew = true;
    request.offersRemember = remember != nullptr;
    std::string answer;
    bool keep = false;
    OSStatus status = CurrentInteractionPolicy().AnswerPassphrase(request, answer, keep);
    if (status == noErr && answer.empty()) status = userCanceledErr;
    if (status == noErr) {
        passphrase = TCFString(answer.c_str(), kCFStringEncodingUTF8);
        if (remember) *remember = keep;
    }
    Wipe(answer);
    return status;
}

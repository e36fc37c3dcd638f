// A scripted user who also answers pass-phrase questions, each with the next
// of its answers, choosing to remember it, and cancels once they run out.
// Keeps every question asked. Header only, for the tests of any folder.
#pragma once

#include "tests/platform/carbon/ScriptedPolicy.h"

#include <string>
#include <vector>

class PassphraseAnswers : public ScriptedPolicy {
public:
    OSStatus AnswerPassphrase(const PassphraseRequest& request, std::string& passphrase, bool& remember) override {
        requests.push_back(request);
        if (answers.empty()) return userCanceledErr;
        passphrase = answers.front();
        answers.erase(answers.begin());
        remember = true;
        return noErr;
    }
    std::vector<std::string> answers;
    std::vector<PassphraseRequest> requests;
};

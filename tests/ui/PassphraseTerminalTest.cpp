// A run without windows and nobody answering for the user asks on the
// terminal it was started from: echo off, each answer checked as the
// dialog checks it, the question repeated after a refusal.
#include "src/ui/NewPasswordDialog.h"
#include "src/ui/passphrase/CAuthenticateVerifier.h"
#include "src/ui/passphrase/PassphraseDialogs.h"

#include "base/MacErrors.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/processes/FrontProcess.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// The comparison is of bytes, so "Open sesame" would be refused as well.
class OneWord : public CAuthenticateVerifier {
public:
    bool IsPasswordValid(const TCFString& passphrase) override {
        char text[256];
        return std::string("open sesame") == passphrase.UTF8(255, text);
    }
};

std::string UTF8(const TCFString& text) {
    char buffer[1024];
    return text.UTF8(1023, buffer);
}

// Standard input and error on a terminal whose other end plays the user:
// each time the screen ends with the cue, the next answer is typed.
class TerminalUser : public ::testing::Test {
protected:
    // Descriptors 0 and 2 are saved before the terminal's slave end takes their place; standard
    // output stays where it was. fNobody declines to answer, which is what sends the question to
    // the terminal.
    void SetUp() override {
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        ASSERT_EQ(openpty(&fMaster, &fSlave, nullptr, nullptr, nullptr), 0);
        fSavedIn = dup(STDIN_FILENO);
        fSavedErr = dup(STDERR_FILENO);
        dup2(fSlave, STDIN_FILENO);
        dup2(fSlave, STDERR_FILENO);
        SetInteractionPolicy(&fNobody);
        SetApplicationInFront(true);
    }
    // The order matters: once the last descriptor on the slave end is closed, the read in the
    // user's thread fails and its loop ends, so the join can finish. Only then may the master end
    // it reads from be closed.
    void TearDown() override {
        dup2(fSavedIn, STDIN_FILENO);
        dup2(fSavedErr, STDERR_FILENO);
        close(fSavedIn);
        close(fSavedErr);
        if (fSlave >= 0) close(fSlave);
        if (fUser.joinable()) fUser.join();
        close(fMaster);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
    }

    // Types each answer once the screen shows the cue anew; then the end of
    // input. What the screen showed is kept.
    void Answer(const std::string& cue, std::vector<std::string> answers) {
        fUser = std::thread([this, cue, answers = std::move(answers)] {
            size_t next = 0, seen = 0;
            char c;
            while (read(fMaster, &c, 1) == 1) {
                fScreen += c;
                // At least a cue's length of new output is needed, and its tail must equal the cue
                // (compare gives 0 for equal). "Which one? " has 11 characters: if it opens the
                // screen, seen becomes 11 and the next match needs 22 or more.
                if (fScreen.size() - seen < cue.size() || fScreen.compare(fScreen.size() - cue.size(), cue.size(), cue))
                    continue;
                seen = fScreen.size();
                // With the answers used up, 0x04 is typed, the control-D that a terminal reads as
                // the end of input.
                std::string typed = next < answers.size() ? answers[next++] + "\n" : "\x04";
                write(fMaster, typed.data(), typed.size());
                if (typed == "\x04") break;
            }
        });
    }
    // Hangs up the slave end and joins the thread, so nothing still writes fScreen when it is
    // read. fSlave becomes -1 to keep TearDown from closing it twice.
    std::string Screen() {
        dup2(fSavedIn, STDIN_FILENO);
        dup2(fSavedErr, STDERR_FILENO);
        close(fSlave);
        fSlave = -1;
        if (fUser.joinable()) fUser.join();
        return fScreen;
    }

    RefusingPolicy fNobody;
    short fResources = -1;
    int fMaster = -1, fSlave = -1, fSavedIn = -1, fSavedErr = -1;
    std::thread fUser;
    std::string fScreen;
};

TEST_F(TerminalUser, AWrongPassPhraseIsRefusedAndAskedAgainWithoutEcho) {
    OneWord verifier;
    TCFString passphrase("before");
    bool remember = true;
    Answer("Which one? ", {"wrong", "open sesame"});
    EXPECT_EQ(RunAuthenticateDialog(TCFString("Which one?"), passphrase, &remember, &verifier, false), noErr);
    EXPECT_EQ(UTF8(passphrase), "open sesame");
    EXPECT_FALSE(remember) << "the terminal offers no keyring";
    std::string screen = Screen();
    // A terminal with echo on would send the typed characters back to the master end, and so into
    // this text.
    EXPECT_EQ(screen.find("wrong"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("open sesame"), std::string::npos) << screen;
    EXPECT_NE(screen.find(UTF8(TCFString(8101, 42))), std::string::npos) << screen;
}

TEST_F(TerminalUser, ANewPassPhraseIsTypedTwiceAndEntriesThatDifferAreAskedAgain) {
    TCFString passphrase("before");
    // The first pair differs in case and brings note 53; the second pair agrees. The short cue
    // matches the prompt as well as the question for the repetition.
    Answer(": ", {"Secret", "secret", "Secret", "Secret"});
    EXPECT_EQ(RunNewPasswordDialog(TCFString("Choose one:"), passphrase, nullptr), noErr);
    EXPECT_EQ(UTF8(passphrase), "Secret");
    std::string screen = Screen();
    EXPECT_NE(screen.find(UTF8(TCFString(8101, 53))), std::string::npos) << screen;
}

TEST_F(TerminalUser, TheEndOfInputIsACancel) {
    TCFString passphrase("before");
    Answer("Which one? ", {});
    EXPECT_EQ(RunAuthenticateDialog(TCFString("Which one?"), passphrase, nullptr, nullptr, false), userCanceledErr);
    EXPECT_EQ(UTF8(passphrase), "before");
}

} // namespace

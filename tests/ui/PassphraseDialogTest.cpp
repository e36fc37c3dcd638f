// The pass-phrase dialogs in the application's loop, a scripted user typing
// into them: what closes them, what keeps them up, what they hand back, and
// the runs where nobody can be asked.
#include "src/ui/NewPasswordDialog.h"
#include "src/ui/passphrase/CAuthenticateVerifier.h"
#include "src/ui/passphrase/PassphraseDialogs.h"

#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/PassphraseAnswers.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/LoopApplication.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/hiview/HIView.h"
#include "carbon/icons/IconServicesTesting.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/views/ControlDefinitions.h"
#include "resources/Resources.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// These are the signatures FindHIViewByID looks views up by, and below them virtual key codes, not
// characters, as PressKey takes them.
constexpr OSType kOK = 'ok  ';
constexpr OSType kCancel = 'not!';
constexpr UInt16 kTabKey = 0x30;
constexpr UInt16 kReturnKey = 0x24;
constexpr UInt16 kEscapeKey = 0x35;
constexpr short kMessages = 8101;

// Types into the dialog itself, as a user at the screen would.
class TypingUser : public ScriptedPolicy {
public:
    // Records the request and declines to answer it, so the real dialog goes up and the queued
    // steps have something to type into. The pass phrase and the flag stay untouched.
    OSStatus AnswerPassphrase(const PassphraseRequest& request, std::string&, bool&) override {
        requests.push_back(request);
        return kPassphraseLeftToEvents;
    }
    std::vector<PassphraseRequest> requests;
};

// Accepts one pass phrase; counts the checks.
class OneWord : public CAuthenticateVerifier {
public:
    explicit OneWord(const char* word) : fWord(word) {}
    // Counts first, then runs the hook, so a test can act while the dialog is still waiting for
    // this verdict. The comparison is byte for byte: "open SESAME" does not match "open sesame".
    // Passing 255 leaves the last byte of the buffer free.
    bool IsPasswordValid(const TCFString& passphrase) override {
        ++checks;
        if (during) during();
        char text[256];
        return fWord == passphrase.UTF8(255, text);
    }
    int checks = 0;
    std::function<void()> during;

private:
    std::string fWord;
};

std::string UTF8(const TCFString& text) {
    char buffer[1024];
    return text.UTF8(1023, buffer);
}

// Tests that show a dialog queue their steps first and then call a Run function, which does not
// return until the dialog is over; the steps run in the meantime from the application's loop. So
// what a step captures by reference is still alive, and one of the steps must bring the dialog to
// an end.
class PassphraseDialog : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        IconServicesTestingSetDataFolders({});
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        // In the background the dialogs give up with paramErr before asking, so the front has to
        // be claimed here.
        SetApplicationInFront(true);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
    }
    // The application goes first, while the policy, the observer and the resource file are still
    // in place. The policy and observer pointers are then cleared, because fUser and fAlerts die
    // with the fixture.
    void TearDown() override {
        fApplication.reset();
        IconServicesTestingUseXDGDataFolders();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    // Appends to the queue, so steps that a finished dialog did not reach stay there for the next
    // one. The vector is taken by value, which lets each step be moved out of it.
    void Steps(std::vector<std::function<void()>> steps) {
        for (auto& step : steps)
            fApplication->steps.push_back(std::move(step));
    }
    // Only the pointer is captured, so the text has to live until the step runs; string literals
    // do.
    static std::function<void()> Type(const char* text) {
        return [text] { HeadlessPresenter::TypeText(text); };
    }
    static std::function<void()> Press(UInt16 key) {
        return [key] { HeadlessPresenter::PressKey(key); };
    }
    // The button of the dialog in front, clicked.
    static std::function<void()> Click(OSType button) {
        // The view is looked up when the step runs, since the dialog does not exist yet at the
        // time of queueing.
        return [button] { View(button).SimulateClick(0); };
    }
    // Null when no window is in front or the front one is no CNibDialog; the tests read that as
    // the dialog being gone.
    static CNibDialog* Front() {
        CWindow* window = CWindow::FromMacWindow(FrontWindow());
        return window ? dynamic_cast<CNibDialog*>(window) : nullptr;
    }
    // Needs a nib dialog in front, so it belongs in steps that run while one is up.
    static CHIView View(OSType signature) { return Front()->FindHIViewByID(signature, 0, true); }
    // The texts of the notes shown, in order.
    std::vector<std::vector<std::string>> Notes() const {
        std::vector<std::vector<std::string>> notes;
        for (const AlertRequest& alert : fAlerts.shown)
            notes.push_back(alert.texts);
        return notes;
    }
    static std::vector<std::string> Note(short reason) {
        return {UTF8(TCFString(kMessages, reason)), UTF8(TCFString(kMessages, 43))};
    }

    short fResources = -1;
    TypingUser fUser;
    AlertRecorder fAlerts;
    std::unique_ptr<LoopApplication> fApplication;
};

TEST_F(PassphraseDialog, OkGivesWhatWasTypedAndTheKeyringChoiceOnceTheVerifierAgrees) {
    struct Case {
        const char* name;
        const char* typed;
        bool withVerifier;
        bool tickRemember;
    } cases[] = {
        {"the right word, remembered", "open sesame", true, true},
        {"the right word", "open sesame", true, false},
        {"nothing typed, no verifier", "", false, false},
    };
    for (const Case& c : cases) {
        OneWord verifier("open sesame");
        TCFString passphrase("before");
        // Starts as the opposite of what is expected, so the check below passes only if the dialog
        // wrote the flag. The second case also shows that a true passed in does not tick the box:
        // it comes back false with the box untouched.
        bool remember = !c.tickRemember;
        bool promptShown = false;
        Steps({Type(c.typed), [&] {
                   promptShown = UTF8(View('Ppwp').GetStaticText()) == "Which one?";
                   if (c.tickRemember) View('Pkcn').SetValue(1);
               },
               Press(kReturnKey)});
        EXPECT_EQ(RunAuthenticateDialog(TCFString("Which one?"), passphrase, &remember,
                                        c.withVerifier ? &verifier : nullptr, false),
                  noErr)
            << c.name;
        EXPECT_EQ(UTF8(passphrase), c.typed) << c.name;
        EXPECT_EQ(remember, c.tickRemember) << c.name;
        EXPECT_TRUE(promptShown) << c.name;
        EXPECT_TRUE(fAlerts.shown.empty()) << c.name;
    }
}

TEST_F(PassphraseDialog, ARefusedPassPhraseKeepsTheDialogAndCancelLeavesTheCallersText) {
    OneWord verifier("open sesame");
    TCFString passphrase("before");
    bool remember = true;
    bool stillUp = false;
    // The refused OK leaves the dialog up for the third step to find, and Escape then cancels it.
    // The single check counted below shows that Escape does not consult the verifier.
    Steps({Type("open SESAME"), Click(kOK), [&] { stillUp = Front() != nullptr; }, Press(kEscapeKey)});
    EXPECT_EQ(RunAuthenticateDialog(TCFString("Which one?"), passphrase, &remember, &verifier, false),
              userCanceledErr);
    EXPECT_TRUE(stillUp);
    EXPECT_EQ(verifier.checks, 1);
    EXPECT_EQ(Notes(), std::vector<std::vector<std::string>>{Note(42)});
    EXPECT_EQ(UTF8(passphrase), "before");
    EXPECT_TRUE(remember);
}

TEST_F(PassphraseDialog, ASecondOkWhileAnEntryIsCheckedDoesNothing) {
    OneWord verifier("open sesame");
    // Runs inside IsPasswordValid, while the first OK waits for its verdict. EndDialog has to
    // return false there; were it to start another check, the count below would pass 1.
    verifier.during = [&] {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        auto* director = dynamic_cast<CDialogDirector*>(front->GetDirector());
        EXPECT_FALSE(director->EndDialog(100, true));
    };
    TCFString passphrase;
    Steps({Type("open sesame"), Click(kOK)});
    EXPECT_EQ(RunAuthenticateDialog(TCFString("Which one?"), passphrase, nullptr, &verifier, false), noErr);
    EXPECT_EQ(verifier.checks, 1);
    EXPECT_EQ(UTF8(passphrase), "open sesame");
}

TEST_F(PassphraseDialog, ANewPassPhraseMustBeTypedTwiceTheSameLetterCaseAndAll) {
    struct Case {
        const char* name;
        const char* again;
        OSStatus result;
    } cases[] = {
        {"the same", "Tr0ub4dor", noErr},
        {"another case", "tr0ub4dor", userCanceledErr},
        {"another word", "Tr0ub4do", userCanceledErr},
    };
    for (const Case& c : cases) {
        fAlerts.shown.clear();
        TCFString passphrase("before");
        bool remember = false;
        bool stillUp = false;
        // Tab moves from the first field to the second. A pair that agrees ends the dialog at OK;
        // otherwise the fifth step finds it still up and Cancel ends it, which is where
        // userCanceledErr comes from. "Tr0ub4do" is one letter short, so a comparison of the
        // beginning alone would show up here.
        Steps({Type("Tr0ub4dor"), Press(kTabKey), Type(c.again), Click(kOK),
               [&] { stillUp = Front() != nullptr; }, Click(kCancel)});
        EXPECT_EQ(RunNewPasswordDialog(TCFString("Choose one"), passphrase, &remember), c.result) << c.name;
        EXPECT_EQ(UTF8(passphrase), c.result == noErr ? "Tr0ub4dor" : "before") << c.name;
        EXPECT_EQ(stillUp, c.result != noErr) << c.name;
        EXPECT_EQ(Notes(), c.result == noErr ? std::vector<std::vector<std::string>>{}
                                             : std::vector<std::vector<std::string>>{Note(53)})
            << c.name;
        // After a noErr case the check and the Cancel may still be queued. They must not reach the
        // next dialog, and the check refers to this round's stillUp.
        fApplication->steps.clear();
    }
}

TEST_F(PassphraseDialog, WithoutARememberFlagTheKeyringBoxIsHiddenAndTheIconsFollowTheCaller) {
    struct Case {
        bool remember;
        bool network;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        bool keyringBox = false, appIcon = false, networkIcon = false;
        bool flag = false;
        TCFString passphrase;
        Steps({[&] {
                   keyringBox = View('Pkcn').IsVisible();
                   appIcon = View('Picn').IsVisible();
                   networkIcon = View('Szvl').IsVisible();
               },
               Click(kCancel)});
        // A null flag pointer is what hides the box; the network argument swaps the view 'Picn'
        // for 'Szvl'.
        EXPECT_EQ(RunAuthenticateDialog(TCFString("Which one?"), passphrase, c.remember ? &flag : nullptr, nullptr,
                                        c.network),
                  userCanceledErr);
        EXPECT_EQ(keyringBox, c.remember);
        EXPECT_EQ(appIcon, !c.network);
        EXPECT_EQ(networkIcon, c.network);
        EXPECT_FALSE(flag);
    }
}

TEST_F(PassphraseDialog, BothDialogsMatchTheirPictures) {
    for (bool isNew : {false, true}) {
        const char* name = isNew ? "new-passphrase.png" : "enter-passphrase.png";
        Steps({Type("secret"), [name] {
                   WindowRef window = FrontWindow();
                   HIViewRender(HIViewGetRoot(window));
                   std::string picture = std::string(::testing::TempDir()) + name;
                   // A failed ASSERT returns from this step alone, so Cancel still runs and the
                   // dialog does not stay up.
                   ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window, picture.c_str()), noErr);
                   golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/ui/golden", name);
               },
               Click(kCancel)});
        TCFString passphrase;
        bool remember = false;
        TCFString prompt(isNew ? "Choose a pass phrase for the disc image \"Backup.dmg\"."
                               : "Enter the pass phrase of the disc image \"Backup.dmg\".");
        if (isNew)
            RunNewPasswordDialog(prompt, passphrase, &remember);
        else
            RunAuthenticateDialog(prompt, passphrase, &remember, nullptr, false);
    }
}


TEST_F(PassphraseDialog, AnAnswerGivenForTheUserPassesTheVerifierOrIsAskedAgain) {
    PassphraseAnswers user;
    // The verifier refuses the first answer, note 42 is shown and the policy is asked again; the
    // second answer passes. No steps are queued, as the policy answers in the user's place.
    user.answers = {"wrong", "open sesame"};
    SetInteractionPolicy(&user);
    OneWord verifier("open sesame");
    TCFString passphrase;
    bool remember = false;
    EXPECT_EQ(RunAuthenticateDialog(TCFString("Which one?"), passphrase, &remember, &verifier, false), noErr);
    EXPECT_EQ(UTF8(passphrase), "open sesame");
    EXPECT_TRUE(remember);
    ASSERT_EQ(user.requests.size(), 2u);
    EXPECT_EQ(user.requests[0].prompt, "Which one?");
    EXPECT_TRUE(user.requests[0].offersRemember);
    EXPECT_EQ(Notes(), std::vector<std::vector<std::string>>{Note(42)});
}

// Nobody answers and no terminal is at hand (the tests' input is no
// terminal): -50, and no window was made.
TEST_F(PassphraseDialog, WhenNobodyCanBeAskedTheAnswerIsParamErrWithNoWindow) {
    RefusingPolicy nobody;
    SetInteractionPolicy(&nobody);
    long windows = gDesktop->GetNumWindows();
    TCFString passphrase("before");
    bool remember = true;
    EXPECT_EQ(RunAuthenticateDialog(TCFString("Which one?"), passphrase, &remember, nullptr, false), paramErr);
    EXPECT_EQ(RunNewPasswordDialog(TCFString("Choose one"), passphrase, &remember), paramErr);
    EXPECT_EQ(gDesktop->GetNumWindows(), windows);
    EXPECT_EQ(UTF8(passphrase), "before");
    EXPECT_TRUE(remember);
    // The program in the background, refused the front: the same.
    SetInteractionPolicy(&fUser);
    // fUser would let the dialog go up, so paramErr here comes from being in the background. The
    // empty request list shows that the policy was not even asked.
    SetApplicationInFront(false);
    EXPECT_EQ(RunAuthenticateDialog(TCFString("Which one?"), passphrase, &remember, nullptr, false), paramErr);
    EXPECT_TRUE(fUser.requests.empty());
    // The state outlives the fixture, and TearDown does not put it back.
    SetApplicationInFront(true);
}

} // namespace

// The setup assistant: the frame's buttons and hooks, what a run answers,
// the program's assistant making Kavor the desktop's handler of blank discs
// (read back with xdg-mime), installing the file managers' action only at
// Finish, refusing a second run, and the panels' pictures.
#include "src/ui/assistant/CSetupAssistant.h"
#include "src/ui/assistant/KavorSetupAssistant.h"

#include "carbon/HeadlessPresenter.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/ui/plugin/UKavorThisCMP.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/ui/PreferencesFixture.h"

#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include "tests/support/TestPaths.h"

namespace {

// What the test assistant's panels answer, and the leaving hooks they saw.
struct PanelScript {
    // Static, because the assistant makes its panels itself from an index alone and a test has no
    // other way to reach them. The values outlive a test and must be reset.
    static inline std::set<long> incomplete;
    static inline std::set<long> refuseLeaving;
    static inline std::vector<std::pair<long, bool>> left;
    static void Reset() {
        incomplete.clear();
        refuseLeaving.clear();
        left.clear();
    }
};

class ScriptedPanel : public CSetupAssistant::Panel {
public:
    explicit ScriptedPanel(long index) : fIndex(index) {}
    // Only a listed panel writes to the parameter; otherwise the caller's value stands.
    void IsCompleted(bool& completed) override {
        if (PanelScript::incomplete.count(fIndex)) completed = false;
    }
    // The call is recorded before it is answered, so refused attempts appear in the list too.
    // forward is false when the user goes back.
    bool LeavingPanel(bool forward) override {
        PanelScript::left.emplace_back(fIndex, forward);
        return !PanelScript::refuseLeaving.count(fIndex);
    }

private:
    long fIndex;
};

class ScriptedAssistant : public CSetupAssistant {
protected:
    std::unique_ptr<Panel> CreatePanel(long index) override { return std::make_unique<ScriptedPanel>(index); }
};

class SetupAssistantTest : public PreferencesFixture {
protected:
    void SetUp() override {
        PreferencesFixture::SetUp();
        PanelScript::Reset();
    }
    void TearDown() override {
        // Cleared at both ends, so that neither a failed test nor an earlier one can decide what
        // these panels answer.
        PanelScript::Reset();
        PreferencesFixture::TearDown();
    }
    static CHIView View(CSetupAssistant& assistant, OSType signature) {
        return assistant.GetNibDialog()->FindHIViewByID(signature, 0, true);
    }
    // Searches inside one panel only. Panels 2 and 3 both have boxes named Chk1 and Chk2, so a
    // search from the window could find the wrong one.
    static CHIView PanelView(CSetupAssistant& assistant, long panel, OSType signature) {
        return assistant.GetPanelView(panel).FindSubviewByID(signature, 0, true);
    }
    // Sends the command straight to the assistant, past the button. A test can so try what a
    // hidden or disabled button would not let a user do.
    static void Command(CSetupAssistant& assistant, UInt32 id) {
        HICommand command{0, id, {}};
        assistant.ProcessHICommand(command, nullptr, nullptr);
    }
    template <class T>
    static std::unique_ptr<T> Assistant(bool atStart) {
        // Four panels, counted from 1. atStart decides whether the way out is the button that
        // quits or the one that only closes the assistant.
        auto assistant = std::make_unique<T>();
        assistant->ISetupAssistant(4, atStart);
        return assistant;
    }
    // The front window's assistant, while a run shows it.
    static CSetupAssistant* Front() {
        // Null when no window is open or when the front one belongs to something else.
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? dynamic_cast<CSetupAssistant*>(front->GetDirector()) : nullptr;
    }
};

TEST_F(SetupAssistantTest, TheButtonsFollowThePanel) {
    auto assistant = Assistant<ScriptedAssistant>(false);
    for (long panel = 1; panel <= 4; ++panel) {
        SCOPED_TRACE(panel);
        if (panel > 1) Command(*assistant, 'Next');
        ASSERT_EQ(assistant->GetCurrentPanel(), panel);
        EXPECT_EQ(View(*assistant, 'Prev').IsEnabled(), panel > 1);
        EXPECT_EQ(View(*assistant, 'Next').IsVisible(), panel < 4);
        EXPECT_EQ(View(*assistant, 'Fini').IsVisible(), panel == 4);
        // Titles are indexed from 0 and panels from 1, hence the - 1.
        EXPECT_EQ(Text(View(*assistant, 'Titl').GetStaticText()),
                  std::vector<std::string>({"Welcome to Kavor", "File Managers", "Blank Discs", "Done"})[panel - 1]);
        for (long other = 1; other <= 4; ++other) EXPECT_EQ(assistant->GetPanelView(other).IsVisible(), other == panel);
    }
    // Previous on the first panel and Next on the last go nowhere.
    Command(*assistant, 'Next');
    EXPECT_EQ(assistant->GetCurrentPanel(), 4);
}

TEST_F(SetupAssistantTest, AnIncompletePanelDisablesGoingOnAndAtStartOffersQuit) {
    // Panel 2 alone is incomplete, so Next works on panel 1 and is disabled once panel 2 is
    // reached.
    PanelScript::incomplete = {2};
    for (bool atStart : {true, false}) {
        SCOPED_TRACE(atStart);
        auto assistant = Assistant<ScriptedAssistant>(atStart);
        EXPECT_TRUE(View(*assistant, 'Next').IsEnabled());
        EXPECT_EQ(View(*assistant, 'notQ').IsVisible(), atStart);
        EXPECT_EQ(View(*assistant, 'not!').IsVisible(), !atStart);
        Command(*assistant, 'Next');
        EXPECT_FALSE(View(*assistant, 'Next').IsEnabled());
        EXPECT_FALSE(assistant->GetDidComplete());
    }
    // On the last panel the same rule applies to Finish, which is reached after three times Next.
    PanelScript::incomplete = {4};
    auto assistant = Assistant<ScriptedAssistant>(true);
    for (int i = 0; i < 3; ++i) Command(*assistant, 'Next');
    EXPECT_FALSE(View(*assistant, 'Fini').IsEnabled());
}

TEST_F(SetupAssistantTest, ALeavingHookThatRefusesKeepsThePanelAlsoOnFinish) {
    // Next leaves panel 1 and is then refused on panel 2. Once 2 is allowed, the user goes to 3,
    // back to 2, and on to 4, where Finish is refused. The list checked below holds those seven
    // calls in order, the step back as {3, false}.
    PanelScript::refuseLeaving = {2, 4};
    auto assistant = Assistant<ScriptedAssistant>(false);
    Command(*assistant, 'Next');
    Command(*assistant, 'Next');
    EXPECT_EQ(assistant->GetCurrentPanel(), 2);
    PanelScript::refuseLeaving = {4};
    Command(*assistant, 'Next');
    Command(*assistant, 'Prev');
    Command(*assistant, 'Next');
    Command(*assistant, 'Next');
    ASSERT_EQ(assistant->GetCurrentPanel(), 4);
    Command(*assistant, 'Fini');
    EXPECT_EQ(assistant->GetCurrentPanel(), 4);
    // A refused Finish must not leave an end command behind, or the assistant would close all the
    // same.
    EXPECT_EQ(assistant->GetEndCommand(), 0);
    EXPECT_EQ(PanelScript::left, (std::vector<std::pair<long, bool>>{
                                     {1, true}, {2, true}, {2, true}, {3, false}, {2, true}, {3, true}, {4, true}}));
    PanelScript::refuseLeaving.clear();
    Command(*assistant, 'Fini');
    EXPECT_EQ(assistant->GetEndCommand(), CSetupAssistant::kFinishCommand);
}

// Cancelling answers whether every panel is completed, wherever the user was.
TEST_F(SetupAssistantTest, ARunAnswersTheCompletionOfAllPanels) {
    struct Case {
        std::set<long> incomplete;
        bool answer;
    };
    // In the second case panel 3 is incomplete, although the user never gets past panel 2. The
    // answer still is false, because it covers all panels and not only those visited.
    for (const Case& c : {Case{{}, true}, Case{{3}, false}}) {
        PanelScript::incomplete = c.incomplete;
        // Both steps are queued before the run, which does not return until the assistant closes:
        // one goes to panel 2, the other cancels there.
        fApplication->steps.push_back([] { Command(*Front(), 'Next'); });
        fApplication->steps.push_back([] { View(*Front(), 'not!').SimulateClick(0); });
        EXPECT_EQ(RunSetupAssistant<ScriptedAssistant>(4, false), c.answer);
        // Cancelling does not call the leaving hook: panel 2 was on show and is not in the list.
        EXPECT_EQ(PanelScript::left, (std::vector<std::pair<long, bool>>{{1, true}}));
        PanelScript::left.clear();
    }
}

// --- The program's assistant

class KavorAssistantTest : public SetupAssistantTest {
protected:
    void SetUp() override {
        SetupAssistantTest::SetUp();
        // The desktop's tool answers only with entries that are installed
        // and whose programs are there.
        std::filesystem::create_directories(fHome / ".local/share/applications");
        std::filesystem::create_directories(fHome / "bin");
        std::filesystem::copy_file(kavortest::SourceDir() + "/resources/desktop/kavor.desktop",
                                   fHome / ".local/share/applications/kavor.desktop");
        std::ofstream(fHome / "bin/kavor") << "#!/bin/sh\n";
        chmod((fHome / "bin/kavor").c_str(), 0700);
    }
    // What the desktop's tool answers in a session of nothing but the
    // private home.
    std::string DefaultFor(const char* type) const {
        // env -i drops the session's variables, and the ones set here lead into the private home.
        // The two search paths for system-wide settings point at a folder that is not made, so the
        // machine's own defaults cannot answer instead.
        const std::string home = fHome.string();
        std::string out = RunCommand("env -i PATH='" + home + "/bin':/usr/bin:/bin HOME='" + home +
                                     "' XDG_CONFIG_HOME='" + home + "/.config' XDG_CONFIG_DIRS='" + home +
                                     "/none' XDG_DATA_HOME='" + home + "/.local/share' XDG_DATA_DIRS='" + home +
                                     "/none' xdg-mime query default " + type);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
};

TEST_F(KavorAssistantTest, LeavingTheBlankDiscPanelMakesKavorTheHandlerEachTime) {
    auto assistant = Assistant<KavorSetupAssistant>(false);
    // Keeps the file managers' action out of this test, which is about panel 3.
    PanelView(*assistant, 2, 'Chk1').SetValue(0);
    // The third Next is the one that leaves panel 3 and writes the defaults.
    for (int i = 0; i < 3; ++i) Command(*assistant, 'Next');
    EXPECT_EQ(DefaultFor("x-content/blank-cd"), "kavor.desktop");
    EXPECT_EQ(DefaultFor("x-content/blank-dvd"), "kavor.desktop");

    // Back and forth again; this time for CDs only.
    std::filesystem::remove(fHome / ".config/mimeapps.list");
    Command(*assistant, 'Prev');
    EXPECT_FALSE(std::filesystem::exists(fHome / ".config/mimeapps.list"));
    // Chk1 stands for blank CDs and Chk2 for blank DVDs.
    PanelView(*assistant, 3, 'Chk2').SetValue(0);
    Command(*assistant, 'Next');
    EXPECT_EQ(DefaultFor("x-content/blank-cd"), "kavor.desktop");
    // The file itself is read, because it must not mention DVDs at all, whatever the tool would
    // answer.
    std::ifstream list(fHome / ".config/mimeapps.list");
    std::stringstream text;
    text << list.rdbuf();
    EXPECT_EQ(text.str().find("blank-dvd"), std::string::npos) << text.str();
}

TEST_F(KavorAssistantTest, TheFileManagerActionIsInstalledAtFinishNotWhenItsPanelIsLeft) {
    auto assistant = Assistant<KavorSetupAssistant>(false);
    EXPECT_EQ(PanelView(*assistant, 2, 'Chk1').GetValue(), 1);
    EXPECT_FALSE(PanelView(*assistant, 2, 'Chk2').IsVisible());
    // With both boxes of panel 3 off, leaving it writes no defaults, which the last check confirms
    // by the list not being there.
    for (OSType box : {'Chk1', 'Chk2'}) PanelView(*assistant, 3, box).SetValue(0);
    for (int i = 0; i < 3; ++i) Command(*assistant, 'Next');
    // Panel 2 has been left by now with its box on, yet nothing is installed: a user who cancels
    // at this point has changed nothing.
    EXPECT_FALSE(UKavorThisCMP::IsInstalled());
    Command(*assistant, 'Fini');
    EXPECT_TRUE(UKavorThisCMP::IsInstalled());
    EXPECT_FALSE(std::filesystem::exists(fHome / ".config/mimeapps.list"));
}

// The backup package is not bundled: its box stays hidden, and checked all
// the same it tells why nothing was installed, and the assistant goes on.
TEST_F(KavorAssistantTest, TheBackupPackageThatIsNotBundledSaysSoAndTheAssistantGoesOn) {
    struct Texts : InteractionObserver {
        void AlertAnswered(const AlertRequest& alert, SInt16) override {
            // The texts of the alerts are collected one to a line, so the test can look for
            // wording without knowing which part of an alert carries it.
            for (const std::string& text : alert.texts) shown += text + "\n";
        }
        std::string shown;
    } texts;
    SetInteractionObserver(&texts);
    auto assistant = Assistant<KavorSetupAssistant>(false);
    EXPECT_FALSE(PanelView(*assistant, 2, 'Chk2').IsVisible());
    PanelView(*assistant, 2, 'Chk1').SetValue(0);
    // The box is hidden, so only the test can check it. Chk1 is off, which leaves the backup
    // package as the only thing panel 2 is asked for.
    PanelView(*assistant, 2, 'Chk2').SetValue(1);
    Command(*assistant, 'Next');
    EXPECT_EQ(texts.shown.find("backup package"), std::string::npos) << "nothing until panel 2 is left";
    Command(*assistant, 'Next');
    // The observer is a local object, so the fixture's own is put back before this one goes out of
    // scope.
    SetInteractionObserver(&fBeeps);
    // -43 is the Mac OS code for a file that was not found.
    EXPECT_NE(texts.shown.find("could not be installed (error -43)"), std::string::npos) << texts.shown;
    // Next is hidden on the last panel only, so seeing it here means the assistant is still open
    // and can go on.
    EXPECT_EQ(View(*assistant, 'Next').IsVisible(), true);
}

TEST_F(KavorAssistantTest, ASecondStartBeepsAndAnswersFalse) {
    // Starts as true, so only the inner call can make it false.
    bool second = true;
    // The step runs inside the loop of the first run, which is how a second start can happen while
    // the assistant is up.
    fApplication->steps.push_back([&] { second = KavorSetupAssistant::RunKavorSetupAssistant(false); });
    EXPECT_TRUE(KavorSetupAssistant::RunKavorSetupAssistant(false));
    EXPECT_FALSE(second);
    EXPECT_EQ(fBeeps.beeps, 1);
    EXPECT_FALSE(KavorSetupAssistant::IsRunning());
}

// Unlike the recorder settings, which are skipped without a user, the assistant throws, and
// returning normally is the failure. The mark that it is running must be cleared on this way out
// too, or a later start would be refused.
TEST_F(KavorAssistantTest, WithNobodyToAnswerItRefusesAndShowsNothing) {
    RefusingPolicy nobody;
    SetInteractionPolicy(&nobody);
    try {
        KavorSetupAssistant::RunKavorSetupAssistant(true);
        ADD_FAILURE() << "the assistant ran";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
    EXPECT_EQ(FrontWindow(), nullptr);
    EXPECT_FALSE(KavorSetupAssistant::IsRunning());
}

TEST_F(KavorAssistantTest, ThePanelsLookAsTheirGoldens) {
    auto assistant = Assistant<KavorSetupAssistant>(true);
    // The boxes are cleared before the first Next, so walking through the panels changes no
    // defaults. The goldens therefore show them unchecked.
    for (OSType box : {'Chk1', 'Chk2'}) PanelView(*assistant, 3, box).SetValue(0);
    PanelView(*assistant, 2, 'Chk1').SetValue(0);
    for (long panel = 1; panel <= 4; ++panel) {
        if (panel > 1) Command(*assistant, 'Next');
        WindowRef window = assistant->GetNibDialog()->GetMacWindow();
        HIViewRender(HIViewGetRoot(window));
        const std::string name = "setup-assistant-" + std::to_string(panel) + ".png";
        std::filesystem::path picture = fHome / name;
        ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window, picture.c_str()), noErr);
        golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/ui/golden", name);
    }
}

} // namespace

// The setup assistant before the first document: it runs once per version
// (again with Control, Command and Option held), the stored version is 0
// while it runs and the running version after, nobody to answer skips it
// and keeps the stored version, and one not completed stops the start
// silently. Also the commands that open the preferences window and the
// assistant.
#include "src/ui/preferences/KavorPrefsDialog.h"

#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/windows/CDesktop.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/DocumentFixture.h"

namespace {

constexpr long kPreferencesCommand = 25035;
constexpr long kSetupAssistantCommand = 25099;

// Records each run of the assistant and what was stored meanwhile; answers
// as told.
class AssistantRecordingApp : public CRiduDORURApp {
public:
    void RunSetupAssistant(bool atStart) override {
        runs.push_back(atStart);
        storedWhileRunning = gPrefs->GetLastSetupAssistantRunVersion();
        if (!completes) Fail(1);
    }
    std::vector<bool> runs;
    unsigned long storedWhileRunning = 99;
    bool completes = true;
};

class SetupAssistantStartupTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        const char* was = getenv("XDG_DATA_HOME");
        fHadDataHome = was != nullptr;
        if (was) fDataHome = was;
        setenv("XDG_DATA_HOME", (fHome / "data").c_str(), 1);
    }
    void TearDown() override {
        DocumentTest::TearDown();
        if (fHadDataHome) setenv("XDG_DATA_HOME", fDataHome.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    AssistantRecordingApp& StartRecording() {
        fApplication.reset();
        auto application = std::make_unique<AssistantRecordingApp>();
        application->IRiduDORURApp();
        AssistantRecordingApp& started = *application;
        fApplication = std::move(application);
        return started;
    }
    static OSStatus CodeOf(CRiduDORURApp& application, long command) {
        try {
            application.DoCommand(command);
        } catch (const LException& e) {
            return OSStatus(e.GetErrorCode());
        }
        return noErr;
    }

    ScriptedPolicy fUser;
    bool fHadDataHome = false;
    std::string fDataHome;
};

TEST_F(SetupAssistantStartupTest, TheAssistantRunsOncePerVersionUnlessNobodyCanAnswer) {
    struct Case {
        const char* what;
        bool refusing;
        int storedBefore; // 0: nothing, 1: this version, 2: a later one
        bool chord;
        bool runs;
    };
    for (const Case& c : {Case{"first start", false, 0, false, true}, Case{"same version", false, 1, false, false},
                          Case{"chord held", false, 1, true, true}, Case{"later version stored", false, 2, false, false},
                          Case{"nobody to answer", true, 0, false, false}}) {
        SCOPED_TRACE(c.what);
        SetInteractionPolicy(c.refusing ? static_cast<InteractionPolicy*>(&fRefusing) : &fUser);
        delete gDoc;
        gDoc = nullptr;
        AssistantRecordingApp& application = StartRecording();
        const unsigned long version = GetAppVersionNumber();
        ASSERT_GT(version, 0u);
        const unsigned long stored[] = {0, version, version + 1};
        gPrefs->SetLastSetupAssistantRunVersion(stored[c.storedBefore]);
        if (c.chord) {
            for (UInt16 key : {CRiduDORURApp::kControlKey, CRiduDORURApp::kCommandKey, CRiduDORURApp::kOptionKey})
                KeyboardSetKeyDown(key, true);
        }
        application.CreateDocument();
        KeyboardReleaseAllKeys();
        EXPECT_NE(gDoc, nullptr);
        EXPECT_EQ(application.runs, c.runs ? std::vector<bool>{true} : std::vector<bool>{});
        if (c.runs) {
            EXPECT_EQ(application.storedWhileRunning, 0u);
        }
        EXPECT_EQ(gPrefs->GetLastSetupAssistantRunVersion(), c.runs ? version : stored[c.storedBefore]);
    }
}

TEST_F(SetupAssistantStartupTest, AnAssistantNotCompletedStopsTheStartSilentlyAndRunsAgainNextTime) {
    SetInteractionPolicy(&fUser);
    AssistantRecordingApp& application = StartRecording();
    application.completes = false;
    try {
        application.CreateDocument();
        ADD_FAILURE() << "the document was made";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1);
    }
    EXPECT_EQ(gDoc, nullptr);
    EXPECT_EQ(gPrefs->GetLastSetupAssistantRunVersion(), 0u);
}

TEST_F(SetupAssistantStartupTest, TheCommandsOpenThePreferencesWindowAndTheAssistant) {
    CRiduDORURApp& application = Start();
    EXPECT_EQ(CodeOf(application, kPreferencesCommand), noErr);
    KavorPrefsDialog* window = KavorPrefsDialog::Get();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetWindow()->IsVisible());
    EXPECT_EQ(CodeOf(application, kPreferencesCommand), noErr);
    EXPECT_EQ(KavorPrefsDialog::Get(), window);
    // Nobody can answer a modal assistant: it is refused and nothing shows.
    EXPECT_EQ(CodeOf(application, kSetupAssistantCommand), paramErr);
    EXPECT_EQ(gDesktop->GetTopWindow(), window->GetWindow());
}

} // namespace

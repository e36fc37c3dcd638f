// What the preferences window and the setup assistant are tested with: the
// application's loop driven by a scripted user, preferences kept in memory,
// and a private home (HOME and the XDG folders in a scratch folder) so that
// nothing of the user who runs the tests is read or changed.
#pragma once

#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/hiview/HIView.h"
#include "carbon/windows/MacWindows.h"
#include "resources/Resources.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/threads/LXThread.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/LoopApplication.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

// The settings the window and the assistant keep, in memory.
class PreferencesInMemory : public CPreferences {
public:
    // From here to GetRamCacheSize the answers are fixed and what is set is dropped; only the
    // settings after that remember a value.
    short GetMarkerSetting() override { return 0; }
    void SetMarkerSetting(short) override {}
    void SetFadeSetting(short) override {}
    Boolean GetWriteCDText() override { return false; }
    Boolean GetPreferDAO() override { return true; }
    Boolean GetUseHighQualityAudio() override { return false; }
    short GetCDWriteSpeed() override { return 63; }
    short GetDVDWriteSpeed() override { return 63; }
    void SetFillIndicatorCDSectors(long) override {}
    void SetFillIndicatorDVDSectors(long) override {}
    Boolean GetCloseDisc() override { return true; }
    Boolean GetEnableBurnProof() override { return true; }
    long GetRamCacheSize() override { return 0; }

    // These read and write the public fields below, so a test can set a state directly and look at
    // what the window stored.
    bool GetAlwaysSaveAtQuit() override { return saveAtQuit; }
    void SetAlwaysSaveAtQuit(bool v) override { saveAtQuit = v; }
    bool GetSizzlevoireEnabled() override { return serviceOn; }
    void SetSizzlevoireEnabled(bool v) override { serviceOn = v; }
    bool GetSizzlevoireRequiresPassword() override { return passwordRequired; }
    void SetSizzlevoireRequiresPassword(bool v) override { passwordRequired = v; }
    TCFString GetSizzlevoirePassword() override { return password; }
    void SetSizzlevoirePassword(TCFString v) override { password = v; }
    // Without a stored folder it answers false and leaves the caller's TFSSpec alone. The short
    // argument plays no part.
    bool GetConvertedItemsFolder(TFSSpec& folder, short) override {
        if (!convertedItems) return false;
        folder = *convertedItems;
        return true;
    }
    // Keeps a copy of its own, so the caller's TFSSpec may go away.
    void SetConvertedItemsFolder(TFSSpec& folder) override { convertedItems = std::make_unique<TFSSpec>(folder); }
    short GetConvertedItemsCleanWhen() override { return cleanWhen; }
    void SetConvertedItemsCleanWhen(short v) override { cleanWhen = v; }
    unsigned long GetLastSetupAssistantRunVersion() override { return lastAssistantVersion; }
    void SetLastSetupAssistantRunVersion(unsigned long v) override { lastAssistantVersion = v; }

    bool saveAtQuit = true, serviceOn = false, passwordRequired = false;
    TCFString password;
    std::unique_ptr<TFSSpec> convertedItems;
    short cleanWhen = 2;
    unsigned long lastAssistantVersion = 0;
};

// Counts the beeps.
class BeepCounter : public InteractionObserver {
public:
    void Beeped() override { ++beeps; }
    int beeps = 0;
};

// The scripted user also chooses folders and files: the queued paths, in
// order; none left cancels.
class ChoosingUser : public ScriptedPolicy {
public:
    // Files and folders have separate queues, each taken from the front; an empty one gives -128,
    // which is userCanceledErr. Requests of other kinds go on to ScriptedPolicy.
    OSStatus AnswerFileDialog(const FileDialogRequest& request, FileDialogBrowser& browser,
                              FileDialogAnswer& answer) override {
        if (request.kind == FileDialogKind::kChooseFile) {
            if (files.empty()) return -128;
            answer.chosen = {files.front()};
            files.erase(files.begin());
            return 0;
        }
        if (request.kind != FileDialogKind::kChooseFolder) return ScriptedPolicy::AnswerFileDialog(request, browser, answer);
        if (folders.empty()) return -128;
        answer.chosen = {folders.front()};
        folders.erase(folders.begin());
        return 0;
    }
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// SetUp builds from the outside in: the private home first, then the resources, the scripted user,
// the application and last the preferences. TearDown takes the application away first, and removes
// the home once the environment no longer names it.
class PreferencesFixture : public ModelTest {
protected:
    // Runs once for the suite, before the first test's SetUp.
    static void SetUpTestSuite() { LXThread::Init(); }
    void SetUp() override {
        ModelTest::SetUp();
        // mkdtemp writes the chosen name over the six X's, so this has to be an array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kavor-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fHome = pattern;
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* was = getenv(name);
            // Only variables that were set are recorded; a missing entry tells TearDown to unset
            // the name instead of leaving it empty.
            if (was) fSavedEnvironment[name] = was;
        }
        SetHome(fHome);
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fBeeps);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // The previous preferences are kept and put back in TearDown, since fPrefs dies with the
        // fixture and gPrefs must not go on pointing at it.
        fSavedPrefs = gPrefs;
        gPrefs = &fPrefs;
    }
    void TearDown() override {
        // Destroyed while gPrefs, the observer and the policy still point at live objects.
        fApplication.reset();
        gPrefs = fSavedPrefs;
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            if (fSavedEnvironment.count(name)) setenv(name, fSavedEnvironment[name].c_str(), 1);
            else unsetenv(name);
        }
        std::filesystem::remove_all(fHome);
        ModelTest::TearDown();
    }
    // The home and its data and settings folders below it.
    static void SetHome(const std::filesystem::path& home) {
        // The folders are only named here, not made.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    }
    static std::string Text(const TCFString& text) {
        char buffer[2048] = {};
        text.UTF8(sizeof buffer, buffer);
        return buffer;
    }
    // The full path of the converted-items folder where the window shows it.
    std::filesystem::path DefaultConvertedItems() const { return fHome / "Documents" / "Kavor Converted Items"; }

    std::filesystem::path fHome;
    std::map<std::string, std::string> fSavedEnvironment;
    // Both of its queues start empty, so a chooser is cancelled unless the test fills one.
    ChoosingUser fUser;
    BeepCounter fBeeps;
    PreferencesInMemory fPrefs;
    CPreferences* fSavedPrefs = nullptr;
    std::unique_ptr<LoopApplication> fApplication;
    short fResources = -1;
};

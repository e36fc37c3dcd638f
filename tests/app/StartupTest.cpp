// Start-up and exit of the application object: server mode from the keys
// held at start, the recorder search that Shift skips, the longest sleep of
// the running loop, the refused document, a device change dealt with at idle
// time, and the default writer kept across a quit.
#include "src/app/document/CRiduDORURDoc.h"
#include "tests/app/StartupFixture.h"

#include "corefoundation/CFBundle.h"
#include "src/app/CKavorPrefs.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/foundation/core/LException.h"
#include "src/framework/menus/CBartender.h"

#include <cstring>
#include <string>

namespace {

// One row of keys held down before the application object is built. The one flag serves both
// checks, the mode the program reports and the menu bar it puts up.
struct ServerModeCase {
    const char* name;
    std::vector<UInt16> keys;
    bool serverMode;
};

TEST_F(StartupTest, OnlySAndMTogetherSelectServerModeAndItsMenuBar) {
    const ServerModeCase cases[] = {
        {"no key", {}, false},
        {"S alone", {CRiduDORURApp::kSKey}, false},
        {"M alone", {CRiduDORURApp::kMKey}, false},
        {"S and M", {CRiduDORURApp::kSKey, CRiduDORURApp::kMKey}, true},
        {"S, M and Shift", {CRiduDORURApp::kSKey, CRiduDORURApp::kMKey, CRiduDORURApp::kShiftKey}, true},
    };
    for (const ServerModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This global outlives the application object, so it is cleared for each row. Otherwise
        // "S, M and Shift" could pass on the true left by "S and M" just before it.
        gServerMode = false;
        // The old application has to go first: the assignment below builds the new object before
        // it would delete the old one, and two would exist at once.
        fApplication.reset();
        for (UInt16 key : c.keys)
            KeyboardSetKeyDown(key, true);
        fApplication = std::make_unique<CRiduDORURApp>();
        fApplication->IRiduDORURApp();
        // Released only after initialization has had the keys to read, and before the next row.
        // With S still down, "M alone" would be tested as S and M.
        KeyboardReleaseAllKeys();
        EXPECT_EQ(CRiduDORURApp::GetServerMode(), c.serverMode);
        ASSERT_NE(gBartender, nullptr);
        EXPECT_EQ(gBartender->GetMenuBarID(), c.serverMode ? CRiduDORURApp::kServerMenuBar : CRiduDORURApp::kMenuBar);
    }
}

TEST_F(StartupTest, TheScriptsServerModeFlagLeavesServerModeAsStartUpChoseIt) {
    Start();
    CRiduDORURApp::SetServerMode(true);
    EXPECT_TRUE(CRiduDORURApp::GetFakeServerMode());
    EXPECT_FALSE(CRiduDORURApp::GetServerMode());
    // Set back by hand because the flag is reached through static calls and TearDown resets only
    // gServerMode.
    CRiduDORURApp::SetServerMode(false);
}

TEST_F(StartupTest, ShiftHeldLeavesNoRecorderThoughAnEmulatedOneIsThere) {
    DeviceRef device = AddEmulatedRecorder();
    ASSERT_NE(device, 0u);
    // SetUp leaves gPrefs null and nothing has started yet, so the test makes the preferences
    // itself. The writer must be stored before Start, since the recorder search is part of
    // start-up.
    gPrefs = new CKavorPrefs(true);
    static_cast<CKavorPrefs*>(gPrefs)->SetDefaultWriter(device);

    Start({CRiduDORURApp::kShiftKey});
    EXPECT_EQ(gRecorder, nullptr) << "nothing is searched until the user scans";

    // Same home, same registry and same stored writer as the first start, so the Shift key is the
    // only difference between the two results.
    Start();
    ASSERT_NE(gRecorder, nullptr) << "without Shift the default writer is the current recorder";
    EXPECT_EQ(gRecorder->GetDeviceRef(), device);
}

TEST_F(StartupTest, ADeviceChangeNotedWhileNoRecorderIsThereFindsItAtIdleTime) {
    ASSERT_NE(AddEmulatedRecorder(), 0u);
    // Starting with Shift leaves gRecorder null, so a recorder seen after Dawdle can only have
    // come from the idle turn.
    CRiduDORURApp& application = Start({CRiduDORURApp::kShiftKey});
    ASSERT_EQ(gRecorder, nullptr);
    application.SetHotPlugPending();
    long sleep = 0x7FFFFFFF;
    application.Dawdle(&sleep);
    EXPECT_NE(gRecorder, nullptr);
    EXPECT_FALSE(application.HotPlugPending());
}

// Start-up sleeps at most 15 ticks between events while it runs, but the
// running program's loop must wake every 3: idle time reads the limit then.
TEST_F(StartupTest, TheRunningLoopSleepsAtMostThreeTicks) {
    CRiduDORURApp& application = Start();
    // A zeroed record is a null event, which is what idle time gets when nothing has happened.
    EventRecord event{};
    application.Idle(&event);
    EXPECT_EQ(gSleepTime, CRiduDORURApp::kRunningMaxSleep);
}

TEST_F(StartupTest, TheAboutItemAndTheVersionNameTheProgram) {
    Start();
    // Pascal strings keep their length in byte 0 and the text from byte 1: here 5, then the five
    // letters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gAppName + 1), gAppName[0]), "Kavor");
    char about[256] = {};
    // One byte less than the buffer is offered, so the zero from the initializer always ends the
    // text.
    gBartender->GetCmdText(256).UTF8(sizeof about - 1, about);
    EXPECT_EQ(std::string(about), "About Kavor…");
    // The bundle's description gives the same version independently.
    CFStringRef shortVersion = CFStringCreateWithCString(nullptr, "CFBundleShortVersionString", kCFStringEncodingUTF8);
    // The value comes from a Get function and stays the bundle's, so it is not released; only the
    // key string created above is.
    auto bundleVersion = static_cast<CFStringRef>(
        CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(), shortVersion));
    CFRelease(shortVersion);
    ASSERT_NE(bundleVersion, nullptr);
    char expected[64] = {};
    CFStringGetCString(bundleVersion, expected, sizeof expected, kCFStringEncodingUTF8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gVersion + 1), gVersion[0]), expected);
}

TEST_F(StartupTest, TheDocumentIsMadeOnceAndTheProgramRunsOn) {
    CRiduDORURApp& application = Start();
    application.CreateDocument();
    CRiduDORURDoc* first = gDoc;
    ASSERT_NE(first, nullptr);
    // A second call must keep the existing document, so the pointer is compared and not just
    // tested for null.
    application.CreateDocument();
    EXPECT_EQ(gDoc, first);
    EXPECT_TRUE(application.IsRunning());
    // The fixture's TearDown has no step for the document, so it is deleted here while the
    // application still exists.
    delete gDoc;
}

TEST_F(StartupTest, QuitStoresTheCurrentRecorderAsTheDefaultWriter) {
    DeviceRef device = AddEmulatedRecorder();
    ASSERT_NE(device, 0u);
    CRiduDORURApp& application = Start({CRiduDORURApp::kShiftKey});
    URecorder::FindRecorder();
    ASSERT_NE(gRecorder, nullptr);
    // Makes sure the writer is not already stored, or the check after the quit would prove
    // nothing.
    EXPECT_NE(static_cast<CKavorPrefs*>(gPrefs)->GetDefaultWriter(), device);
    ASSERT_TRUE(application.Quit());
    EXPECT_TRUE(application.QuitAccepted());
    application.Exit();

    // A second preferences object is read, because gPrefs would return the value from memory even
    // if nothing had been written.
    CKavorPrefs reread(true);
    EXPECT_EQ(reread.GetDefaultWriter(), device) << "the writer reached the file";
}

// Drives plugged in again elsewhere have other device references; the
// default writer is found by its drive's identification.
TEST_F(StartupTest, TheDefaultWriterIsFoundAgainAfterTheDrivesArePluggedInAgain) {
    UCDDriverPool::DisposePool();
    const std::vector<DeviceRef> before = AddEmulatedRecorders({"WRITER", "OTHER DRIVE"});
    ASSERT_EQ(before.size(), 2u);
    CKavorPrefs prefs(true);
    prefs.SetDefaultWriter(before[0]);
    EXPECT_EQ(prefs.GetDefaultWriter(), before[0]);

    UCDDriverPool::DisposePool();
    // The drives move from places 0 and 1 to 2 and 3 and swap their order, so WRITER goes from
    // index 0 to index 1. Neither the place nor the position can find it again.
    const std::vector<DeviceRef> after = AddEmulatedRecorders({"OTHER DRIVE", "WRITER"}, 2);
    ASSERT_EQ(after.size(), 2u);
    // With equal references the next check would pass without any search by identification.
    ASSERT_NE(after[1], before[0]);
    EXPECT_EQ(prefs.GetDefaultWriter(), after[1]);
    UCDDriverPool::DisposePool();

    // Without any drive the stored reference is all there is.
    IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{}));
    UDevices::Init(0, 0);
    // The answer is before[0] and not after[1], so finding the drive at its new place did not
    // rewrite the stored reference.
    EXPECT_EQ(prefs.GetDefaultWriter(), before[0]);
    UCDDriverPool::DisposePool();
}

} // namespace

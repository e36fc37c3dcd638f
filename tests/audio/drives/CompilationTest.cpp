// Compilations from several audio CDs, in the application's own loop with an
// emulated CD drive as the pool's one drive: the list of CDs in no drive,
// the refusals when no drive but the recorder could read them, and the
// request for a missing CD, which beeps and opens one tray once.
#include "tests/disc/DiscTestSupport.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/FakeRegistrySource.h"
#include "tests/support/LoopApplication.h"
#include "tests/support/TestPaths.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "diskarbitration/DiskArbTesting.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "resources/Resources.h"
#include "src/audio/compilations/COfflineDiscList.h"
#include "src/audio/compilations/UGreatestHits.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/UDisc.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/LException.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/CRecorder.h"

#include "src/foundation/messages/CMessenger.h"
#include "src/foundation/messages/UMessenger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A track of an audio CD, in no drive unless told.
class OfflineContent : public TestContent {
public:
    // Unlike the plain TestContent used below, this one carries a disc ID, which is what gets a CD
    // onto the list.
    explicit OfflineContent(unsigned long id, bool online = false) : TestContent(750, 2352), fID(id), fOnline(online) {}
    Boolean IsOnline() override { return fOnline; }
    unsigned long GetDiscID() override { return fID; }

private:
    unsigned long fID;
    bool fOnline;
};

std::vector<UInt32> OfflineDiscs(CDisc& disc) {
    CArray ids(sizeof(UInt32), 4);
    UDisc::GetOfflineDiscs(&disc, ids);
    std::vector<UInt32> out(size_t(ids.GetNumItems()));
    // CArray counts its items from 1, the vector from 0.
    for (long i = 1; i <= ids.GetNumItems(); ++i)
        ids.GetArrayItem(&out[size_t(i - 1)], i);
    return out;
}

std::string U(const TCFString& text) {
    char out[512];
    text.UTF8(sizeof out - 1, out);
    return out;
}

// Runs the dialogs for real, but with scripted answers, recorded alerts and an emulated drive.
// Much of what it sets is global to the process, so SetUp starts by clearing the pools and
// TearDown undoes each setting for the next test.
class CompilationTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                         &fResources),
                  noErr);
        // Both are installed by address and belong to the fixture, so TearDown has to take them
        // out before the fixture goes away.
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        DASetTestVolumeManager(&fManager);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // The process ID keeps test processes that run at the same time out of each other's
        // folder.
        fFolder = fs::temp_directory_path() / ("kavor-compilation-" + std::to_string(getpid()));
        fs::create_directories(fFolder);
        // The pools outlive a test, so drives or titles from an earlier one could still be in
        // them.
        UCDDriverPool::DisposePool();
        UTitlePool::DisposeForTesting();
    }
    void TearDown() override {
        // The recorder goes before the pool whose drive it uses; in tests that made none, the
        // delete does nothing.
        delete gRecorder;
        gRecorder = nullptr;
        UCDDriverPool::DisposePool();
        UTitlePool::DisposeForTesting();
        // An empty registry replaces the one that still offers this test's drive.
        IORegistrySetSource(std::make_shared<FakeRegistrySource>());
        // The application ends while the volume manager, observer and policy are still installed,
        // so nothing it does on the way out meets a missing one.
        fApplication.reset();
        DASetTestVolumeManager(nullptr);
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        // The messages made a messenger of their own; a later test may set another.
        delete UMessenger::DefaultMessenger();
        fs::remove_all(fFolder);
        ModelTest::TearDown();
    }

    // One emulated drive in the pool, holding a data disc unless told.
    void PlugOneDrive(MmcSimMedium medium = MmcSimMedium::CDR) {
        // The stream is a temporary and closes at the end of the statement, so all 300 sectors of
        // 2048 bytes are on disk before the drive is created.
        std::ofstream((fFolder / "medium.bin").string(), std::ios::binary) << std::string(300 * 2048, '\0');
        MmcSimConfig config;
        config.mediumPath = (fFolder / "medium.bin").string();
        config.medium = medium;
        std::string error;
        fDrive = MmcSimDrive::Create(config, &error, &fClock);
        ASSERT_TRUE(fDrive) << error;
        // Twice the spin-up time passes on the simulated clock, so the drive is ready without a
        // real wait.
        fClock.Advance(2 * kMmcSimSpinUpNanos);
        auto registry = std::make_shared<FakeRegistrySource>();
        registry->PlugEmulated(fDrive, MmcSimIdentity{}, 0);
        // This has to come before InitPool, which looks for drives in the current registry source.
        IORegistrySetSource(registry);
        UCDDriverPool::InitPool(true);
        ASSERT_EQ(UCDDriverPool::NumDrivers(), 1);
    }

    // Compares the first 20 bytes of the message, so text filled in further on does not matter. It
    // searches all alerts recorded so far; clear fAlerts.shown before checking for a second one.
    bool Shown(short item) {
        std::string text = U(TCFString(UGreatestHits::kMessages, item));
        for (const AlertRequest& alert : fAlerts.shown)
            for (const std::string& t : alert.texts)
                if (t.find(text.substr(0, 20)) != std::string::npos) return true;
        return false;
    }
    // Gives 0 when the call returns normally. Exceptions other than LException pass through and
    // fail the test.
    template <class Call> static OSStatus Raised(Call call) {
        try {
            call();
        } catch (const LException& e) {
            return OSStatus(e.GetErrorCode());
        }
        return 0;
    }
    // START STOP UNIT commands that open the tray.
    long TrayOpenings() const {
        long n = 0;
        // In byte 4, bit 1 asks for the tray to move and bit 0 for the disc to start; 2 opens it,
        // while 3 would load it. The size is checked first because shorter commands have no byte
        // 4.
        for (const auto& command : fDrive->CommandLog())
            n += command.size() > 4 && command[0] == 0x1B && (command[4] & 0x03) == 0x02;
        return n;
    }
    static CDirector* FrontDirector() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? front->GetDirector() : nullptr;
    }
    short fResources = -1;
    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    DAMemoryVolumeManager fManager;
    std::unique_ptr<LoopApplication> fApplication;
    std::shared_ptr<MmcSimDrive> fDrive;
    fs::path fFolder;
};

TEST_F(CompilationTest, TwoOfflineCDsAreListedOnceEachInTrackOrder) {
    PlugOneDrive();
    CAudioDisc disc;
    // The repeated ID must give one row, and the larger ID comes first, so sorted rows would show
    // as a failure.
    for (unsigned long id : {0x0B000002ul, 0x0A000001ul, 0x0B000002ul})
        disc.AddTrack(new CCDDATrack(new OfflineContent(id)), 32000);
    UTitlePool::SetDiscTitle(0x0A000001, TCFString("First"));
    UTitlePool::SetDiscTitle(0x0B000002, TCFString("Second"));

    struct Case {
        long command;
        OSStatus raised;
    };
    // The dialog is run twice: command 100 lets the call return, 101 makes it raise 1.
    for (Case c : {Case{100, 0}, Case{101, 1}}) {
        // Queued before the call, because ReportOfflineItems does not return until the dialog is
        // closed; the step runs inside its loop.
        fApplication->steps.push_back([c] {
            auto* dialog = dynamic_cast<CDialogDirector*>(FrontDirector());
            ASSERT_NE(dialog, nullptr);
            auto* list = dynamic_cast<COfflineDiscList*>(dialog->FindViewByID(COfflineDiscList::kViewID));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->GetRowCount(), 2);
            EXPECT_EQ(list->DiscIDOfRow(0), 0x0B000002u);
            EXPECT_EQ(list->DiscIDOfRow(1), 0x0A000001u);
            EXPECT_NE(U(UTitlePool::GetDiscTitleAndArtist(list->DiscIDOfRow(0))).find("Second"), std::string::npos);
            dialog->DoCommand(c.command);
        });
        EXPECT_EQ(Raised([&] { UGreatestHits::ReportOfflineItems(&disc); }), c.raised);
        // A step left over would mean that the dialog never ran and the checks inside the step
        // were skipped.
        EXPECT_TRUE(fApplication->steps.empty());
    }

    // A disc whose CDs are all in drives shows nothing.
    CAudioDisc online;
    online.AddTrack(new CCDDATrack(new TestContent(750, 2352)), 32000);
    EXPECT_EQ(Raised([&] { UGreatestHits::ReportOfflineItems(&online); }), 0);
    EXPECT_TRUE(fAlerts.shown.empty());
}

// Once one CD is missing, every CD of the disc is listed: each is asked for
// in turn while the disc is written.
TEST(OfflineDiscs, AllCDsOfTheDiscOnceOneIsMissing) {
    CAudioDisc disc;
    disc.AddTrack(new CCDDATrack(new OfflineContent(0x0A000001, true)), 32000);
    disc.AddTrack(new CCDDATrack(new TestContent(750, 2352)), 32000);
    // A CD with an ID is on the disc, but none is missing, so the list is empty.
    EXPECT_TRUE(OfflineDiscs(disc).empty());
    disc.AddTrack(new CCDDATrack(new OfflineContent(0x0B000002)), 32000);
    // The first CD is listed although it is in a drive; the track without a disc ID is not.
    EXPECT_EQ(OfflineDiscs(disc), (std::vector<UInt32>{0x0A000001, 0x0B000002}));
}

TEST_F(CompilationTest, WithoutADriveBesideTheRecorderACompilationIsRefused) {
    CArray ids(sizeof(UInt32), 4);
    UInt32 id = 0x0A000001;
    ids.Add(&id);
    // No drive has been plugged in yet, so this is the refusal for an empty pool.
    EXPECT_EQ(Raised([&] { UGreatestHits::RunOfflineItemsDLOG(ids); }), 1);
    EXPECT_TRUE(Shown(UGreatestHits::kNoDriveItem));

    PlugOneDrive();
    // The recorder now takes the pool's one drive, which leaves none to read the CDs. TearDown
    // deletes it.
    gRecorder = new CRecorder;
    // Without this the alert from the first call would stay among those searched below.
    fAlerts.shown.clear();
    EXPECT_EQ(Raised([&] { UGreatestHits::RunOfflineItemsDLOG(ids); }), 1);
    EXPECT_TRUE(Shown(UGreatestHits::kOnlyRecorderItem));
    EXPECT_EQ(FrontDirector(), nullptr) << "no list was shown";
}

TEST_F(CompilationTest, TheRequestForACDBeepsAndOpensOneTrayOnce) {
    PlugOneDrive(MmcSimMedium::None);
    // The counter runs on through the whole process, so the difference is what counts.
    UInt32 beeps = HeadlessPresenter::BeepCount();
    // Several idle times pass while the CD does not come; then the user stops.
    for (int i = 0; i < 5; ++i)
        fApplication->steps.push_back([this] {
            // Moves the clock on by 20/60 of a second, about 333 million nanoseconds. The product
            // of 20 billion would overflow a 32-bit int, hence the cast.
            fClock.Advance(std::int64_t(20) * 1000000000 / 60);
            // The qualified name calls CApplication's own version directly, so an override in
            // LoopApplication is not entered again from within a step.
            fApplication->CApplication::Process1Event();
        });
    fApplication->steps.push_back([] {
        auto* dialog = dynamic_cast<CDialogDirector*>(FrontDirector());
        ASSERT_NE(dialog, nullptr);
        // Command 101 ends the request, which AskForDisc reports by raising 1.
        dialog->DoCommand(101);
    });
    EXPECT_EQ(Raised([] { UGreatestHits::AskForDisc(0x0C000003, TCFString("It holds track 2.")); }), 1);
    // The waiting went through five idle rounds, yet the beep and the tray opening came once each.
    EXPECT_EQ(HeadlessPresenter::BeepCount() - beeps, 1u);
    EXPECT_EQ(TrayOpenings(), 1);
}

TEST_F(CompilationTest, TheDriveTestFindsNoAudioOnADataDisc) {
    PlugOneDrive();
    UGreatestHits::TestDriver(0);
    // Exactly one alert, so the message checked next is the whole of what the user saw.
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_TRUE(Shown(UGreatestHits::kNoAudioItem));
}

} // namespace

// The main window's recorder pop-up over two emulated drives: a scripted
// choice makes that drive's recorder current and tells the windows; the
// first item asks for the recorder settings, which nobody answers here.
#include "src/app/CRiduDORURApp.h"
#include "src/recording/devices/CDeviceInfo.h"
#include "src/ui/recordersettings/CRecorderMenu.h"
#include "tests/support/DocumentFixture.h"

#include <optional>
#include <vector>

namespace {

class RecorderWatchingDocument : public CRiduDORURDoc {
public:
    void DoRecorderChanged() override {
        ++fChanges;
        CRiduDORURDoc::DoRecorderChanged();
    }
    int fChanges = 0;
};

class WritingDocument : public CRiduDORURDoc {
public:
    bool IsWriting() override { return fWritingNow; }
    bool fWritingNow = false;
};

struct PopupCase {
    const char* name;
    std::optional<MenuItemIndex> chosen; // none: the pop-up is dismissed
    int drive;                           // the current recorder's drive after, -1 for none
    int changes;
};

class RecorderMenuTest : public DocumentTest, public ::testing::WithParamInterface<PopupCase> {
protected:
    // Two emulated drives, scanned, none of them current yet.
    void AttachTwoDrives() {
        std::vector<io_object_t> services;
        for (int index = 0; index < 2; ++index) {
            MmcSimConfig config;
            config.mediumPath = (fHome / ("medium" + std::to_string(index))).string();
            config.identity.serial = "SIM" + std::to_string(index);
            std::string error;
            auto drive = MmcSimDrive::Create(config, &error, &fClock);
            ASSERT_TRUE(drive) << error;
            fDrives.push_back(drive);
            services.push_back(MakeEmulatedRecorderService(drive, config.identity, index));
        }
        IORegistrySetSource(std::make_shared<FixedRegistry>(services));
        UDevices::Init(0, 0);
        URecorder::Init();
        UDeviceList::Scan(nullptr, 0);
        ASSERT_EQ(UDeviceList::NumDevices(), 2);
    }
};

} // namespace

TEST_P(RecorderMenuTest, AChosenItemMakesItsRecorderCurrent) {
    const PopupCase& c = GetParam();
    auto& document = StartWithDocumentOf<RecorderWatchingDocument>({CRiduDORURApp::kShiftKey});
    AttachTwoDrives();
    ASSERT_EQ(gRecorder, nullptr);
    if (c.chosen) HeadlessPresenter::ChooseMenuItem(CRecorderMenu::kMenuID, *c.chosen);
    HICommand command{0, '6RSl', {}};
    document.ProcessHICommand(command, nullptr, nullptr);
    if (c.drive < 0) {
        EXPECT_EQ(gRecorder, nullptr);
    } else {
        ASSERT_NE(gRecorder, nullptr);
        EXPECT_EQ(gRecorder->GetDeviceRef(), UDeviceList::NthDevicePtr(c.drive)->Device());
        EXPECT_NE(document.GetKavor6Control('6ReP').GetStaticText(), TCFString(8101, 14));
    }
    EXPECT_EQ(document.fChanges, c.changes);
}

INSTANTIATE_TEST_SUITE_P(Choices, RecorderMenuTest,
                         ::testing::Values(PopupCase{"dismissed", std::nullopt, -1, 0},
                                           PopupCase{"settings", 1, -1, 0}, PopupCase{"first", 3, 0, 1},
                                           PopupCase{"second", 4, 1, 1}),
                         [](const ::testing::TestParamInfo<PopupCase>& info) { return info.param.name; });

// The mode shows in the document's recorder pane as soon as it is switched;
// a write under way keeps the mode it began with.
TEST_F(RecorderMenuTest, SimulationModeShowsInTheRecorderPaneAndWaitsForAWrite) {
    auto& document = StartWithDocumentOf<WritingDocument>({CRiduDORURApp::kShiftKey});
    AttachTwoDrives();
    HeadlessPresenter::ChooseMenuItem(CRecorderMenu::kMenuID, 3);
    HICommand command{0, '6RSl', {}};
    document.ProcessHICommand(command, nullptr, nullptr);
    ASSERT_NE(gRecorder, nullptr);
    ASSERT_TRUE(gRecorder->HasSimulationMode());
    auto& application = *static_cast<CRiduDORURApp*>(gApplication);
    const TCFString simulation(204, 25);
    auto shown = [&] { return document.GetKavor6Control('6ReP').GetStaticText().Find(simulation).location >= 0; };
    CRecorder::SetSimulationMode(false);
    ASSERT_FALSE(shown());

    document.fWritingNow = true;
    application.SetSimulationMode(true);
    EXPECT_FALSE(CRecorder::GetSimulationMode()) << "not while writing";
    EXPECT_FALSE(shown());

    document.fWritingNow = false;
    application.SetSimulationMode(true);
    EXPECT_TRUE(CRecorder::GetSimulationMode());
    EXPECT_TRUE(shown());
    application.SetSimulationMode(false);
    EXPECT_FALSE(shown());
}

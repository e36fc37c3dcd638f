// Dialog 9000 headless over emulated devices: a drive without medium is
// listed but cannot be chosen, the given device is preferred when asked,
// otherwise the first device that can be chosen; cancelling stops silently.
#include "base/Clock.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/mmcsim/MmcSimDisk.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/foundation/core/LException.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/devices/CSCSIDeviceProvider.h"
#include "src/recording/devices/UDevices.h"
#include "src/ui/devices/CDeviceTable.h"
#include "src/ui/devices/CSelectDeviceDLOG.h"
#include "tests/support/FixedRegistry.h"
#include "tests/support/LoopApplicationTest.h"

#include <cstdlib>
#include <filesystem>

namespace {

// The tests run over three emulated devices: a recorder without medium, then two disks. A device's
// place in the scanned list, counted from 1, is also its row in the dialog's table.
class DeviceSelectionTest : public LoopApplicationTest {
protected:
    void SetUp() override {
        LoopApplicationTest::SetUp();
        // The rescan's shortest busy cursor passes on this clock.
        SetCurrentClock(&fClock);
        std::string pattern = (std::filesystem::temp_directory_path() / "kavor-device-dialog-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        MmcSimConfig driveConfig;
        driveConfig.medium = MmcSimMedium::None;
        driveConfig.mediumPath = (fFolder / "drive").string();
        driveConfig.identity.product = "EMPTY DRIVE";
        std::string error;
        fDrive = MmcSimDrive::Create(driveConfig, &error);
        ASSERT_TRUE(fDrive) << error;
        std::vector<io_object_t> services{MakeEmulatedRecorderService(fDrive, driveConfig.identity, 0)};
        for (int i = 0; i < 2; ++i) {
            MmcSimConfig config;
            config.peripheralType = 0;
            config.mediumPath = (fFolder / ("disk" + std::to_string(i))).string();
            config.capacity = 2048;
            config.identity.product = "EMULATED DISK";
            // The two disks share a product name; the serial is what sets their identities apart.
            config.identity.serial = "disk " + std::to_string(i);
            fDisks.push_back(MmcSimDisk::Create(config, &error));
            ASSERT_TRUE(fDisks.back()) << error;
            services.push_back(MakeEmulatedPeripheralService(fDisks.back(), config.identity, i + 1));
        }
        // The registry is replaced before the first scan, so the devices found are these and not
        // the machine's own.
        IORegistrySetSource(std::make_shared<FixedRegistry>(services));
        UDevices::Init(0, 0);
        // The shared list of the last scan starts from these devices.
        CSCSIDeviceProvider(false).Rescan();
        // The tests address devices by number, so a missing or extra device would shift what they
        // mean.
        ASSERT_EQ(CSCSIDeviceList::GetNumDevices(), 3);
    }
    void TearDown() override {
        // The device list is shared beyond the fixture: its references go first, then a scan over
        // an empty registry keeps these devices from reaching later tests.
        CSCSIDeviceList().DeleteAllDeviceRefs();
        IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{}));
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        std::filesystem::remove_all(fFolder);
        // fClock dies with the fixture, so the global pointer to it is taken back before that.
        SetCurrentClock(nullptr);
        LoopApplicationTest::TearDown();
    }

    static DeviceRef Nth(short n) {
        DeviceRef device = 0;
        CSCSIDeviceList::GetNthDeviceRef(&device, n);
        return device;
    }
    // Gives null when no window is open or the front one belongs to another kind of director, so
    // callers check before use.
    static CSelectDeviceDLOG* FrontDialog() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? dynamic_cast<CSelectDeviceDLOG*>(front->GetDirector()) : nullptr;
    }

    VirtualClock fClock;
    std::filesystem::path fFolder;
    std::shared_ptr<MmcSimDrive> fDrive;
    std::vector<std::shared_ptr<MmcSimDisk>> fDisks;
};

TEST_F(DeviceSelectionTest, ADriveWithoutMediumCannotBeChosenAndTheFirstDiskComesSelected) {
    // Recorders are scanned first: the empty drive is row 1.
    const DeviceRef emptyDrive = Nth(1), firstDisk = Nth(2);
    bool checked = false;
    // DoSelectDeviceRef returns after the dialog is done, so the step is queued beforehand and
    // runs while the dialog is up.
    fApplication->steps.push_back([&] {
        CSelectDeviceDLOG* dialog = FrontDialog();
        ASSERT_NE(dialog, nullptr);
        CDeviceTable* table = dialog->GetTable();
        EXPECT_EQ(table->GetSelectedIndex(), 2) << "the first row that can be chosen";
        CButton* select = dialog->GetDialog()->FindButton(CSelectDeviceDLOG::kSelectCommand);
        ASSERT_NE(select, nullptr);
        EXPECT_TRUE(select->PeekActive());
        table->SelectIndex(1);
        EXPECT_FALSE(dialog->CanDoOK());
        EXPECT_FALSE(select->PeekActive()) << "no medium, nothing to select";
        // Sending the command directly goes past the dimmed button, so the dialog itself has to
        // turn it down.
        dialog->DoCommand(CSelectDeviceDLOG::kSelectCommand);
        EXPECT_EQ(FrontDialog(), dialog) << "the dialog stays";
        table->SelectIndex(2);
        EXPECT_TRUE(select->PeekActive());
        checked = true;
        dialog->DoCommand(CSelectDeviceDLOG::kSelectCommand);
    });
    // Starts as a device that cannot be chosen, so the final comparison fails unless the dialog
    // writes its choice back.
    DeviceRef chosen = emptyDrive;
    CSelectDeviceDLOG::DoSelectDeviceRef(chosen, false, false, nullptr);
    // A step that did not run would fail nothing by itself; the flag proves that its checks took
    // place.
    EXPECT_TRUE(checked);
    EXPECT_EQ(chosen, firstDisk);
}

// The second disk is device 3. Preferred, it comes selected in row 3; otherwise the selection
// falls to row 2, because row 1 is the empty drive.
TEST_F(DeviceSelectionTest, TheGivenDeviceIsPreferredOnlyWhenAsked) {
    const DeviceRef secondDisk = Nth(3);
    struct Case {
        bool prefer;
        long row;
    } cases[] = {{true, 3}, {false, 2}};
    for (const Case& c : cases) {
        long selected = -1;
        fApplication->steps.push_back([&] {
            CSelectDeviceDLOG* dialog = FrontDialog();
            ASSERT_NE(dialog, nullptr);
            selected = dialog->GetTable()->GetSelectedIndex();
            dialog->DoCommand(CSelectDeviceDLOG::kSelectCommand);
        });
        DeviceRef chosen = secondDisk;
        CSelectDeviceDLOG::DoSelectDeviceRef(chosen, c.prefer, false, nullptr);
        EXPECT_EQ(selected, c.row) << c.prefer;
        EXPECT_EQ(chosen, Nth(short(c.row))) << c.prefer;
    }
}

TEST_F(DeviceSelectionTest, CancellingStopsSilentlyAndARescanKeepsTheSelection) {
    const DeviceRef secondDisk = Nth(3);
    long afterRescan = -1;
    fApplication->steps.push_back([&] {
        CSelectDeviceDLOG* dialog = FrontDialog();
        ASSERT_NE(dialog, nullptr);
        // The ticks are unsigned, so the difference below holds even if the count wraps round.
        const UInt32 before = TickCount();
        dialog->DoCommand(CSelectDeviceDLOG::kRescanCommand);
        EXPECT_GE(TickCount() - before, CSelectDeviceDLOG::kRescanTicks) << "the busy cursor shows for a while";
        // The selection before the rescan is row 3, not the default row 2, so falling back to the
        // first disk would show.
        afterRescan = dialog->GetTable()->GetSelectedIndex();
        dialog->DoCommand(CSelectDeviceDLOG::kCancelCommand);
    });
    DeviceRef chosen = secondDisk;
    try {
        CSelectDeviceDLOG::DoSelectDeviceRef(chosen, true, false, nullptr);
        // Cancelling leaves by an exception, so reaching this line means the call returned as if a
        // device had been chosen.
        ADD_FAILURE() << "a cancel returned";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1);
    }
    EXPECT_EQ(afterRescan, 3);
    EXPECT_EQ(chosen, secondDisk);
}

} // namespace

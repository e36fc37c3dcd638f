// The source driver of a recorder: the block-storage driver the system shows
// below the drive, found from the drive's device reference; handles that
// share or compare it; and the recorder search, which starts only drives the
// system does not run a driver for.
#include "EmulatedDriveTest.h"

#include "src/recording/devices/TDriver.h"

namespace {

class SourceDriver : public EmulatedDriveTest {
public:
    using EmulatedDriveTest::AddDrive;
    using EmulatedDriveTest::Config;
    using EmulatedDriveTest::Scan;
    using EmulatedDriveTest::fBlockStorage;
    using EmulatedDriveTest::fConfigs;
    using EmulatedDriveTest::fDrives;
};

TEST_F(SourceDriver, HandlesOfOneDriveCompareEqualAndAnotherDrivesDiffer) {
    AddDrive(Config("ACME", "WRITER 0"));
    AddDrive(Config("ACME", "WRITER 1"));
    AddDrive(Config("ACME", "WRITER 2"));
    fBlockStorage[0] = {FakeCDDriver("cd0", "sr0")};
    fBlockStorage[1] = {FakeCDDriver("cd1", "sr1")};
    std::vector<DeviceRef> devices = Scan();
    ASSERT_EQ(devices.size(), 3u);

    TDriver first, again, second, none;
    first.GetDeviceDriver(devices[0]);
    again.GetDeviceDriver(devices[0]);
    second.GetDeviceDriver(devices[1]);
    none.GetDeviceDriver(devices[2]);
    EXPECT_FALSE(first.IsEmpty());
    EXPECT_TRUE(first == again) << "built apart, one registry driver";
    EXPECT_FALSE(first == second);
    EXPECT_TRUE(none.IsEmpty()) << "no driver below the third drive";
    EXPECT_TRUE(none == TDriver());

    TDriver copy = second;
    copy = copy;
    EXPECT_TRUE(copy == second);
    second = none;
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_FALSE(copy.IsEmpty()) << "the copy keeps its own reference";

    DeviceRef owner = 0;
    EXPECT_TRUE(copy.IsDeviceDriver(&owner));
    EXPECT_EQ(owner, devices[1]);
    EXPECT_FALSE(none.IsDeviceDriver(&owner));

    TDriver stale;
    stale.GetDeviceDriver(DeviceRef(devices[2] + 1000));
    EXPECT_TRUE(stale.IsEmpty());
}

TEST_F(SourceDriver, TheDrivesDriverIsTheInnermostOneAboveEveryMedium) {
    FakeRegistryNode wrapped{"outer", "IOBlockStorageDriver", {}, {}, {FakeCDDriver("outer/cd", "sr0")}};
    // A driver that sits on a medium (of a partition or an image on it) is
    // not a drive's driver.
    FakeRegistryNode onMedium{"media", "IOMedia", {}, {{"Whole", 1}},
                              {FakeRegistryNode{"media/driver", "IOBlockStorageDriver", {}, {}, {}}}};
    for (std::size_t i = 0; i < 2; ++i)
        AddDrive(Config("ACME", "WRITER " + std::to_string(i)));
    fBlockStorage[0] = {wrapped};
    fBlockStorage[1] = {onMedium};
    std::vector<DeviceRef> devices = Scan();

    TDriver driver, expected;
    driver.GetDeviceDriver(devices[0]);
    ASSERT_FALSE(driver.IsEmpty());
    auto* cd = new IORegistryObject("outer/cd", "IOCDBlockStorageDriver", nullptr);
    io_object_t object = UDevices::GetDeviceDriverObject(devices[0]);
    EXPECT_TRUE(IOObjectIsEqualTo(object, cd));
    IOObjectRelease(object);
    IOObjectRelease(cd);

    driver.GetDeviceDriver(devices[1]);
    EXPECT_TRUE(driver.IsEmpty());
}

// The commands a drive with a disc receives from a recorder search that
// finds it, the drive's registry showing a source driver or not.
std::vector<std::vector<UInt8>> SearchCommands(SourceDriver& test, bool withDriver) {
    MmcSimConfig config = test.Config("ACME", "WRITER");
    config.medium = MmcSimMedium::CDR;
    test.AddDrive(config);
    if (withDriver) test.fBlockStorage[0] = {FakeCDDriver("cd0", "sr0")};
    test.Scan();
    URecorder::Init();
    URecorder::FindRecorder();
    std::vector<std::vector<UInt8>> commands = test.fDrives[0]->CommandLog();
    // Unplug it, so that the next search meets a new drive.
    delete gRecorder;
    gRecorder = nullptr;
    test.fDrives.clear();
    test.fConfigs.clear();
    test.fBlockStorage.clear();
    test.Scan();
    return commands;
}

TEST_F(SourceDriver, TheSearchStartsOnlyADriveWithoutASourceDriver) {
    std::vector<std::vector<UInt8>> left = SearchCommands(*this, true);
    std::vector<std::vector<UInt8>> started = SearchCommands(*this, false);
    // Asked whether it holds a disc, then started (the shared interface
    // refuses START STOP UNIT before it reaches the drive, so only the
    // question shows).
    left.push_back(std::vector<UInt8>(6, 0));
    EXPECT_EQ(started, left);
}

} // namespace

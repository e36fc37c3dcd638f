// The list of devices the device selection offers: a disk and a drive
// without medium from one scan, which of them can be chosen, their texts,
// and finding a given device again.
#include "iokit/EmulatedRecorders.h"
#include "iokit/mmcsim/MmcSimDisk.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "resources/Resources.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/devices/CSCSIDeviceProvider.h"
#include "src/recording/devices/UDevices.h"
#include "tests/support/FixedRegistry.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/TestPaths.h"

namespace {

// Opens the application's resource file for each test, since the provider's texts come from it,
// and puts the device list back afterwards.
class DeviceProviderTest : public ScratchFolderTest {
protected:
    DeviceProviderTest() : ScratchFolderTest("kavor-device-provider") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                         &fRefNum),
                  0);
    }
    void TearDown() override {
        // The devices found are kept in UDevices, beyond the life of a test. Scanning an empty
        // registry drops them, so that the next test does not start with this one's disk and
        // drive.
        IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{}));
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        if (fRefNum > 0) CloseResFile(fRefNum);
        ScratchFolderTest::TearDown();
    }
    // Stays 0 when the file could not be opened, and TearDown then closes nothing.
    short fRefNum = 0;
};

std::string Text(const unsigned char* counted) { return std::string(counted + 1, counted + 1 + counted[0]); }

TEST_F(DeviceProviderTest, ADriveWithoutMediumIsListedButCannotBeChosen) {
    MmcSimConfig diskConfig;
    // Type 0 is a disk; the test later tells the two rows apart by it.
    diskConfig.peripheralType = 0;
    diskConfig.mediumPath = Path("disk.img");
    diskConfig.capacity = 2048;
    diskConfig.identity.product = "EMULATED DISK";
    std::string error;
    auto disk = MmcSimDisk::Create(diskConfig, &error);
    ASSERT_TRUE(disk) << error;
    MmcSimConfig driveConfig;
    driveConfig.medium = MmcSimMedium::None;
    driveConfig.identity.product = "EMPTY DRIVE";
    auto drive = MmcSimDrive::Create(driveConfig, &error);
    ASSERT_TRUE(drive) << error;
    // The drive is registered before the disk, but the test does not rely on the rows keeping that
    // order.
    IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{
        MakeEmulatedRecorderService(drive, driveConfig.identity, 0),
        MakeEmulatedPeripheralService(disk, diskConfig.identity, 1)}));
    UDevices::Init(0, 0);

    // With true the provider looks for devices itself; the second provider below passes false.
    CSCSIDeviceProvider provider(true);
    provider.Update();
    ASSERT_EQ(provider.GetNumItems(), 2);
    long diskRow = provider.Item(1).info.peripheralType == 0 ? 1 : 2;
    // Rows count from 1 and there are two of them, so the other row is 3 - 1 = 2 or 3 - 2 = 1.
    long driveRow = 3 - diskRow;
    EXPECT_TRUE(provider.GetNthReady(diskRow));
    EXPECT_FALSE(provider.NthItemIsBusy(diskRow));
    EXPECT_FALSE(provider.GetNthReady(driveRow)) << "no medium, nothing to choose";

    // Each buffer takes a length byte and up to 255 characters.
    unsigned char name[256], second[256], third[256];
    provider.GetItemStrings(driveRow, name, second, third);
    EXPECT_EQ(Text(second), "Emulated");
    unsigned char noMedium[256];
    // The expected text is read from the same string list the provider uses, so rewording the
    // resource does not break the test.
    TCFString(CSCSIDeviceProvider::kStrings, CSCSIDeviceProvider::kNoMediumItem).PString(noMedium, 255);
    EXPECT_EQ(Text(third), Text(noMedium));
    provider.GetItemStrings(diskRow, name, second, third);
    EXPECT_NE(Text(third), Text(noMedium)) << "the disk shows its size";
    EXPECT_NE(Text(name).find("EMULATED DISK"), std::string::npos) << Text(name);

    DeviceRef wanted = provider.Item(driveRow).info.reference;
    // The search takes the address of a device reference and returns its row; 0 means not found,
    // which cannot be mistaken for a row.
    EXPECT_EQ(provider.FindData(&wanted), driveRow);
    DeviceRef none = 0;
    EXPECT_EQ(provider.FindData(&none), 0);

    // A second list starts from the devices found, without a scan.
    CSCSIDeviceProvider again(false);
    again.Update();
    EXPECT_EQ(again.GetNumItems(), 2);
}

} // namespace

// Scanning fills and empties the ten slots; references stay stable while a
// device stays, and a reference of a gone device is refused.
#include "DeviceTestSupport.h"

#include "src/recording/devices/StAcquireDevice.h"

#include "src/foundation/core/LException.h"

TEST_F(DeviceTest, RescansKeepReferencesAndUnpluggedDevicesLoseTheirs) {
    PlugDrive(0);
    PlugDrive(1);
    std::vector<DeviceRef> first = Scan();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], first[1]);
    // Nothing was plugged or unplugged between the two scans, so both the references and their
    // order must be the same. Code that holds a reference across a rescan relies on this.
    EXPECT_EQ(Scan(), first);

    TestRegistry().Unplug("mmcsim:0"); // the first slot
    EXPECT_EQ(Scan(), std::vector<DeviceRef>{first[1]});
    // The same stale reference gives a different code at each layer: XDeviceSupport::Open answers
    // -50, while UDevices::TestUnitReady answers -16434. The drive that stayed still answers 0
    // through its old reference.
    EXPECT_EQ(XDeviceSupport::Open(first[0]), -50);
    EXPECT_EQ(UDevices::TestUnitReady(first[0]), -16434);
    EXPECT_EQ(UDevices::TestUnitReady(first[1]), 0);

    PlugDrive(0);
    std::vector<DeviceRef> again = Scan();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0] == first[0] || again[1] == first[0], false) << "a refilled slot has a new generation";
    // The drive is back in slot 0, the slot its predecessor had, so only the changed reference
    // tells the two apart.
    EXPECT_EQ(GetSlotWithID(again[0]), 0);
}

TEST_F(DeviceTest, GenerationsSkipZeroWhenTheCounterWraps) {
    // Set before the scan that numbers the drives. The first takes 0xFFFFFFFF; the next step would
    // wrap to 0, which stands for no device, so the second drive gets 1.
    SetGenerationCounter(0xFFFFFFFEu);
    PlugDrive(0);
    PlugDrive(1);
    std::vector<DeviceRef> refs = Scan();
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0], 0xFFFFFFFFu);
    EXPECT_EQ(refs[1], 1u);
}

TEST_F(DeviceTest, TenSlotsAtMostAndTheEleventhWaitsForAFreeOne) {
    for (int i = 0; i < 11; ++i)
        PlugScripted(i);
    EXPECT_EQ(XDeviceSupport::Scan(false), 10);
    TestRegistry().Unplug("scripted:3");
    // Ten of the eleven devices are still plugged in, so a count of 10 is reached only if the
    // waiting one was entered.
    EXPECT_EQ(XDeviceSupport::Scan(false), 10) << "the eleventh takes the freed slot";
    // Starting from 0 gives the first device, and nine more steps lead to the tenth. From there
    // kStopAtEnd answers 0, while kWrap goes on to a device again.
    DeviceRef last = XDeviceSupport::Next(0, XDeviceSupport::kStopAtEnd);
    for (int i = 0; i < 9; ++i)
        last = XDeviceSupport::Next(last, XDeviceSupport::kStopAtEnd);
    EXPECT_NE(last, 0u);
    EXPECT_EQ(XDeviceSupport::Next(last, XDeviceSupport::kStopAtEnd), 0u);
    EXPECT_NE(XDeviceSupport::Next(last, XDeviceSupport::kWrap), 0u);
}

TEST_F(DeviceTest, AcquiringCountsAndClosingAnAcquiredDeviceChangesNothing) {
    auto drive = PlugDrive(0);
    DeviceRef device = Scan().at(0);
    std::unique_ptr<SCSIChannel> other;
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    // Two acquires and one release leave a count of 1, so the drive must still refuse an exclusive
    // channel to others.
    EXPECT_EQ(UDevices::ReleaseDevice(device, true), 0);
    EXPECT_EQ(drive->OpenChannel(true, other), kIOReturnExclusiveAccess) << "still acquired";
    // Close reports success but leaves both counts at 1; only the matching release may end the
    // hold.
    EXPECT_EQ(XDeviceSupport::Close(device), 0);
    EXPECT_EQ(GetXDeviceInfo(device).acquireCount, 1);
    EXPECT_EQ(GetXDeviceInfo(device).openCount, 1);
    EXPECT_EQ(UDevices::ReleaseDevice(device, true), 0);
    tXDeviceInfo released = GetXDeviceInfo(device);
    EXPECT_EQ(released.acquireCount, 0);
    EXPECT_EQ(released.openCount, 0) << "the open of the first acquire is undone";
    EXPECT_FALSE(released.mmcInterface);
    EXPECT_EQ(drive->OpenChannel(true, other), kIOReturnSuccess);
}

TEST_F(DeviceTest, AcquiringADeviceHeldElsewhereFailsAndThrowsInTheGuard) {
    auto drive = PlugDrive(0);
    DeviceRef device = Scan().at(0);
    std::unique_ptr<SCSIChannel> elsewhere;
    // This channel lives until the test ends, so each attempt below to acquire the device meets a
    // drive in exclusive use.
    ASSERT_EQ(drive->OpenChannel(true, elsewhere), kIOReturnSuccess);
    EXPECT_EQ(XDeviceSupport::Acquire(device), -36);
    EXPECT_EQ(GetXDeviceInfo(device).openCount, 0) << "left as it was";
    try {
        StAcquireDevice hold(device, true);
        ADD_FAILURE() << "no exception";
    } catch (const LException& failure) {
        // The guard throws -50, not the -36 that Acquire itself answers for the same drive.
        EXPECT_EQ(failure.GetErrorCode(), -50);
    }
    EXPECT_EQ(UDevices::AcquireDevice(0, false), -50);
}

TEST_F(DeviceTest, ADeviceFoundAgainWhileOpenIsClosedAndRenumbered) {
    PlugDrive(0);
    DeviceRef device = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    io_service_t service = XDeviceSupport::GetObject(device);
    char identifier[kInstanceIdentifierSize];
    ASSERT_NE(DetermineGUID(service, identifier), nullptr);
    // Enters the same service and identifier a second time, while its slot is still open and
    // acquired.
    XDeviceSupport::AddToArray(service, kBusEmulated, identifier);
    // The service reference from GetObject is released here, after its last use.
    IOObjectRelease(service);
    EXPECT_EQ(XDeviceSupport::Open(device), -50) << "the old reference no longer reaches it";
    DeviceRef renewed = XDeviceSupport::Next(0, XDeviceSupport::kStopAtEnd);
    EXPECT_NE(renewed, device);
    tXDeviceInfo slot = GetXDeviceInfo(renewed);
    EXPECT_EQ(slot.openCount, 0);
    EXPECT_EQ(slot.acquireCount, 0);
    // An exclusive channel left over from the old reference would make this acquire fail.
    EXPECT_EQ(UDevices::AcquireDevice(renewed, true), 0) << "its exclusive use was given up";
    UDevices::ReleaseDevice(renewed, true);
}

TEST_F(DeviceTest, BusTypesComeFromTheBusAbove) {
    PlugDrive(0);
    PlugScripted(1);
    std::vector<DeviceRef> refs = Scan();
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(UDevices::GetDeviceBusType(refs[0]), kBusEmulated);
    EXPECT_EQ(UDevices::GetDeviceBusType(refs[1]), kBusUSB);
    EXPECT_EQ(UDevices::GetDeviceBusType(0), 255);
    unsigned char name[64];
    UDevices::MakeIDString(refs[1], name, true);
    // MakeIDString writes a Pascal string: name[0] holds the length, 3 for "USB", and the text
    // starts at name + 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "USB");
    EXPECT_STREQ(UDevices::BusName(0), "SCSI");
    EXPECT_STREQ(UDevices::BusName(2), "USB");
    EXPECT_STREQ(UDevices::BusName(4), "Unknown Bus");
}

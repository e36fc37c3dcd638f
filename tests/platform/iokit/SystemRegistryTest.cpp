// The program's own registry: udev's drives (none on a build machine) and the
// emulated recorders of the settings file; and the SG_IO backend's errors.
#include "MmcSimTestSupport.h"

#include "iokit/DeviceServices.h"
#include "iokit/SgDevice.h"
#include "iokit/BlockStorage.h"
#include "iokit/SystemRegistrySource.h"
#include "iokit/UdevBlockStorage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Points XDG_CONFIG_HOME at a scratch folder with two recorder sections, installs the system
// registry source and walks the matching services. Afterwards the source and the variable are put
// back, since both outlive this test within the process.
TEST_F(MmcSimTest, SettingsFileRecordersAppearInTheRegistry) {
    // The configuration folder needs its Kavor subfolder before the settings file can be written
    // there.
    RunCommand("mkdir -p '" + Path("config/Kavor") + "'");
    WriteFile("config/Kavor/mmcsim.conf", "[recorder]\nmedium = disc.bin\ntype = dvd+rw\nserial = A1\n"
                                          "[recorder]\nmedium = other.bin\ntype = cd-r\nserial = B2\n");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because setenv may invalidate the pointer from getenv. From here on the
    // pointer serves just to tell an unset variable from an empty one.
    std::string previous = saved ? saved : "";
    // Set before the source is made, so the settings are found whether they are read then or at
    // the first lookup.
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    IORegistrySetSource(MakeSystemRegistrySource());
    IOMatchingDictionary matching;
    matching.propertyMatch[kIOPropertySCSITaskDeviceCategory] = kIOPropertySCSITaskAuthoringDevice;
    io_iterator_t iterator = nullptr;
    ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, matching, &iterator), kIOReturnSuccess);
    std::vector<std::string> emulated;
    while (io_object_t service = IOIteratorNext(iterator)) {
        auto* entry = static_cast<IORegistryObject*>(service);
        // A machine with real recorders may list those too, so entries are picked by their path
        // prefix and the others are passed over.
        if (entry->Path().rfind("mmcsim:", 0) == 0) {
            emulated.push_back(entry->Path());
            EXPECT_TRUE(IOServiceGetBackend(service));
        }
        // The reference handed out by the iterator is released on each turn, whether or not the
        // entry was an emulated one.
        IOObjectRelease(service);
    }
    IOObjectRelease(iterator);
    // Two sections give two entries, numbered from 0 and listed in that order.
    EXPECT_EQ(emulated, (std::vector<std::string>{"mmcsim:0", "mmcsim:1"}));
    // The source is replaced before the environment goes back, so it is no longer in use when the
    // scratch configuration vanishes.
    IORegistrySetSource(nullptr);
    if (saved)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(SgDevice, PlatformErrorsComeBackAsPlatformCodes) {
    std::unique_ptr<SCSIChannel> channel;
    // A missing node already fails at opening, with no channel to run a command on.
    EXPECT_EQ(SgDevice("/nonexistent/sr9").OpenChannel(false, channel), kIOReturnNoDevice);
    // A node that is no SCSI device refuses SG_IO.
    ASSERT_EQ(SgDevice("/dev/null").OpenChannel(false, channel), kIOReturnSuccess);
    SCSICommand ready;
    // Six bytes is the length of TEST UNIT READY, whose bytes are all zero.
    ready.cdbLength = 6;
    SCSIResult result;
    EXPECT_EQ(channel->Execute(ready, result), kIOReturnUnsupported);
    // Nothing but the length changes from the command before, so the different error code is owed
    // to the empty command block.
    ready.cdbLength = 0;
    EXPECT_EQ(channel->Execute(ready, result), kIOReturnBadArgument);
}

namespace {

// A whole disk of this machine with something in it, and the device it
// hangs on; empty when there is none.
std::pair<std::string, std::string> SomeDisk() {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator("/sys/class/block")) {
        // Entries of /sys/class/block are links; the canonical path leads to the device's own
        // folder, where the files tested below are.
        fs::path disk = fs::canonical(entry.path());
        std::ifstream size(disk / "size");
        long long sectors = 0;
        // A "partition" file marks a part of a disk, a missing "device" link a block device
        // without a parent, such as a loop device. A size of 0 means no medium. All of these are
        // passed over.
        if (!fs::exists(disk / "partition") && fs::exists(disk / "device") && (size >> sectors) && sectors > 0)
            return {entry.path().filename().string(), fs::canonical(disk / "device").string()};
    }
    // Two empty strings; the caller skips its test on an empty name.
    return {};
}

} // namespace

// udev's view of block devices: no CD drive is at hand on a build machine, so
// the walk runs on whatever disk the machine has.
TEST(UdevBlockStorage, ADiskBelowADeviceBecomesADriverWithItsWholeMedium) {
    auto [name, device] = SomeDisk();
    if (name.empty()) GTEST_SKIP() << "no disk with a parent device";
    // The test holds this reference until the release at its end, since the node is needed for
    // both listings.
    auto* service = new IORegistryObject("udev:" + device, kIOSCSIPeripheralDeviceNubClass, nullptr);
    std::vector<io_object_t> drivers;
    std::vector<io_object_t> tray;
    UdevListBlockStorage(device, *service, tray);
    ASSERT_FALSE(tray.empty());
    // The CD or DVD services that hold the tray come first, the driver below.
    EXPECT_TRUE(IOObjectConformsTo(tray[0], kIOCompactDiscServicesClass) ||
                IOObjectConformsTo(tray[0], kIODVDServicesClass));
    // The walk goes down one level at a time, from the tray's services to the driver and from
    // there to the medium. A null at either step ends the test before it is used.
    io_iterator_t below = nullptr;
    ASSERT_EQ(IORegistryEntryGetChildIterator(tray[0], kIOServicePlane, &below), kIOReturnSuccess);
    drivers.push_back(IOIteratorNext(below));
    IOObjectRelease(below);
    ASSERT_NE(drivers[0], nullptr);
    EXPECT_TRUE(IOObjectConformsTo(drivers[0], kIOBlockStorageDriverClass));
    io_iterator_t media = nullptr;
    ASSERT_EQ(IORegistryEntryGetChildIterator(drivers[0], kIOServicePlane, &media), kIOReturnSuccess);
    io_object_t medium = IOIteratorNext(media);
    ASSERT_NE(medium, nullptr);
    EXPECT_TRUE(IOObjectConformsTo(medium, kIOMediaClass));
    std::string bsdName;
    // Starting from 0 makes an absent property fail the checks below: whole must be 1, the block
    // size above 0, and SomeDisk chose a disk with more than 0 sectors.
    SInt64 whole = 0, bytes = 0, blockSize = 0;
    EXPECT_TRUE(IORegistryEntryGetStringProperty(medium, kIOBSDNameKey, bsdName));
    IORegistryEntryGetNumberProperty(medium, kIOMediaWholeKey, whole);
    IORegistryEntryGetNumberProperty(medium, kIOMediaSizeKey, bytes);
    IORegistryEntryGetNumberProperty(medium, kIOMediaPreferredBlockSizeKey, blockSize);
    long long sectors = 0;
    // The kernel gives this size in units of 512 bytes whatever the disk's block size, so 1000
    // sectors stand for 512000 bytes.
    std::ifstream("/sys/class/block/" + name + "/size") >> sectors;
    EXPECT_EQ(bsdName, name);
    EXPECT_EQ(whole, 1);
    EXPECT_EQ(bytes, sectors * 512);
    EXPECT_GT(blockSize, 0);
    IOObjectRelease(medium);
    IOObjectRelease(media);
    for (io_object_t driver : drivers)
        IOObjectRelease(driver);
    for (io_object_t node : tray)
        IOObjectRelease(node);
    std::vector<io_object_t> none;
    // A device path with no block device below it adds nothing to the list.
    UdevListBlockStorage("/sys/devices/no-such-device", *service, none);
    EXPECT_TRUE(none.empty());
    IOObjectRelease(service);
}

// The program's own registry: udev's drives (none on a build machine) and the
// emulated recorders of the settings file; and the SG_IO backend's errors.
#include "MmcSimTestSupport.h"

#include "iokit/DeviceServices.h"
#include "iokit/SgDevice.h"
#include "iokit/SystemRegistrySource.h"

#include <cstdlib>

TEST_F(MmcSimTest, SettingsFileRecordersAppearInTheRegistry) {
    RunCommand("mkdir -p '" + Path("config/Kavor") + "'");
    WriteFile("config/Kavor/mmcsim.conf", "[recorder]\nmedium = disc.bin\ntype = dvd+rw\nserial = A1\n"
                                          "[recorder]\nmedium = other.bin\ntype = cd-r\nserial = B2\n");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string previous = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    IORegistrySetSource(MakeSystemRegistrySource());
    IOMatchingDictionary matching;
    matching.propertyMatch[kIOPropertySCSITaskDeviceCategory] = kIOPropertySCSITaskAuthoringDevice;
    io_iterator_t iterator = nullptr;
    ASSERT_EQ(IOServiceGetMatchingServices(kIOMasterPortDefault, matching, &iterator), kIOReturnSuccess);
    std::vector<std::string> emulated;
    while (io_object_t service = IOIteratorNext(iterator)) {
        auto* entry = static_cast<IORegistryObject*>(service);
        if (entry->Path().rfind("mmcsim:", 0) == 0) {
            emulated.push_back(entry->Path());
            EXPECT_TRUE(IOServiceGetBackend(service));
        }
        IOObjectRelease(service);
    }
    IOObjectRelease(iterator);
    EXPECT_EQ(emulated, (std::vector<std::string>{"mmcsim:0", "mmcsim:1"}));
    IORegistrySetSource(nullptr);
    if (saved)
        setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(SgDevice, PlatformErrorsComeBackAsPlatformCodes) {
    std::unique_ptr<SCSIChannel> channel;
    EXPECT_EQ(SgDevice("/nonexistent/sr9").OpenChannel(false, channel), kIOReturnNoDevice);
    // A node that is no SCSI device refuses SG_IO.
    ASSERT_EQ(SgDevice("/dev/null").OpenChannel(false, channel), kIOReturnSuccess);
    SCSICommand ready;
    ready.cdbLength = 6;
    SCSIResult result;
    EXPECT_EQ(channel->Execute(ready, result), kIOReturnUnsupported);
    ready.cdbLength = 0;
    EXPECT_EQ(channel->Execute(ready, result), kIOReturnBadArgument);
}

/*
 * Connects the device tests to a fake registry that lives as long as the test program. Each test
 * plugs emulated or scripted devices into it, and Scan collects their references through the
 * callback of UDevices::ScanAllBuses. Because the registry and the slots outlast a test, TearDown
 * has to empty both.
 */
#include "DeviceTestSupport.h"

FakeRegistrySource& TestRegistry() {
    static std::shared_ptr<FakeRegistrySource> registry = [] {
        auto source = std::make_shared<FakeRegistrySource>();
        // The source must be in place before UDevices::Init, which sets up its notices on it.
        IORegistrySetSource(source);
        UDevices::Init(0, 0);
        return source;
    }();
    return *registry;
}

void DeviceTest::SetUp() {
    ScratchFolderTest::SetUp();
    SetCurrentClock(&fClock);
    TestRegistry();
}

void DeviceTest::TearDown() {
    TestRegistry().UnplugAll();
    // Scanning the emptied registry frees the slots, so the next test starts without old devices.
    XDeviceSupport::Scan(false);
    SetCurrentClock(nullptr);
    ScratchFolderTest::TearDown();
}

std::shared_ptr<MmcSimDrive> DeviceTest::PlugDrive(int index, MmcSimMedium medium,
                                                   std::vector<std::string> faults) {
    MmcSimConfig config;
    config.mediumPath = Path("medium" + std::to_string(index) + ".bin");
    config.medium = medium;
    config.faultRules = std::move(faults);
    std::string error;
    auto drive = MmcSimDrive::Create(config, &error, &fClock);
    EXPECT_TRUE(drive) << error;
    TestRegistry().PlugEmulated(drive, config.identity, index);
    return drive;
}

std::shared_ptr<ScriptedDevice> DeviceTest::PlugScripted(int index) {
    auto device = std::make_shared<ScriptedDevice>();
    DeviceDescription description;
    description.path = "scripted:" + std::to_string(index);
    description.busPath = "scripted:";
    description.busClass = kIOUSBBusClass;
    // The serial follows the index, so several scripted devices stay distinct.
    description.serial = description.path;
    TestRegistry().Plug(MakeDeviceService(description, device));
    return device;
}

std::vector<DeviceRef> DeviceTest::Scan() {
    std::vector<DeviceRef> found;
    UDevices::ScanAllBuses(
        [](DeviceRef device, tDeviceInquiryData*, void* refCon) -> unsigned char {
            static_cast<std::vector<DeviceRef>*>(refCon)->push_back(device);
            return 0;
        },
        &found, nullptr, 0);
    return found;
}

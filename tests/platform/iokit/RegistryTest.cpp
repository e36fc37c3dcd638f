// Settings of the emulated recorders, their registry services, the task and
// MMC interfaces over them, and notices of arrivals and removals.
#include "MmcSimTestSupport.h"

#include "iokit/DeviceServices.h"
#include "iokit/IOCFPlugInInterface.h"
#include "iokit/IONotificationPort.h"
#include "iokit/MMCDeviceInterface.h"
#include "iokit/SCSITask.h"
#include "iokit/SCSITaskDeviceInterface.h"
#include "iokit/mmcsim/MmcSimSettings.h"
#include "tests/support/FakeRegistrySource.h"
#include "tests/support/FakeRegistryTree.h"

TEST(MmcSimSettings, ReadsRecordersAndReportsTheBadLine) {
    std::vector<MmcSimConfig> configs;
    std::string error;
    // A relative medium path is joined to the folder passed in, while an absolute one is kept.
    // Spaces around the equals sign are optional.
    ASSERT_TRUE(
        MmcSimReadSettings("# two recorders\n[recorder]\nmedium = a.bin\ntype = dvd+rw\n"
                           "fault = busy 0x00 times 1\n\n[recorder]\nmedium=/m/b.bin\nvendor = ACME CORP\n",
                           "/conf", &configs, &error))
        << error;
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].mediumPath, "/conf/a.bin");
    EXPECT_EQ(configs[0].medium, MmcSimMedium::DVDPlusRW);
    EXPECT_EQ(configs[0].faultRules.size(), 1u);
    EXPECT_EQ(configs[1].mediumPath, "/m/b.bin");
    // The vendor is cut to the eight characters that an INQUIRY reply has for it.
    EXPECT_EQ(configs[1].identity.vendor, "ACME COR");

    // In order: a setting before any section, an unknown medium type, an unknown key, and a
    // recorder that names no medium.
    const char* bad[] = {"medium = x\n", "[recorder]\nmedium = x\ntype = floppy\n",
                         "[recorder]\ncolour = red\n", "[recorder]\ntype = cd-r\n"};
    for (const char* text : bad) {
        configs.clear();
        EXPECT_FALSE(MmcSimReadSettings(text, "/conf", &configs, &error)) << text;
    }
    configs.clear();
    MmcSimReadSettings("[recorder]\nmedium = x\n\ncapacity = lots\n", "/", &configs, &error);
    EXPECT_EQ(error.rfind("line 4:", 0), 0u) << error;
}

TEST_F(MmcSimTest, EmulatedServiceCarriesAStableIdentifierAndItsBus) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    MmcSimIdentity identity;
    // Three services over one drive. The first two share identity and index, the third differs
    // only in its index, so any difference found below comes from that number.
    IORegistryObject* first = MakeEmulatedRecorderService(drive, identity, 0);
    IORegistryObject* again = MakeEmulatedRecorderService(drive, identity, 0);
    IORegistryObject* other = MakeEmulatedRecorderService(drive, identity, 1);
    std::vector<UInt8> a, b, c;
    ASSERT_TRUE(IORegistryEntryGetDataProperty(first, kIOPropertySCSITaskUserClientInstanceGUID, a));
    IORegistryEntryGetDataProperty(again, kIOPropertySCSITaskUserClientInstanceGUID, b);
    IORegistryEntryGetDataProperty(other, kIOPropertySCSITaskUserClientInstanceGUID, c);
    EXPECT_EQ(a.size(), 12u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Equality follows the recorder that a service stands for, so two separately made services for
    // index 0 are equal.
    EXPECT_TRUE(IOObjectIsEqualTo(first, again));
    EXPECT_FALSE(IOObjectIsEqualTo(first, other));
    // The parent is handed over with a reference of its own, so it is released below along with
    // the three services.
    io_registry_entry_t bus = nullptr;
    ASSERT_EQ(IORegistryEntryGetParentEntry(first, kIOServicePlane, &bus), kIOReturnSuccess);
    EXPECT_TRUE(IOObjectConformsTo(bus, kIOEmulatedBusClass));
    for (io_object_t object : {bus, static_cast<io_object_t>(first), static_cast<io_object_t>(again),
                               static_cast<io_object_t>(other)})
        IOObjectRelease(object);
}

TEST_F(MmcSimTest, InterfacesDriveTheTrayAndRunExclusiveTasks) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    io_service_t service = MakeEmulatedRecorderService(drive, MmcSimIdentity(), 0);
    std::shared_ptr<IOCFPlugInInterface> plugIn;
    ASSERT_EQ(IOCreatePlugInInterfaceForService(service, kIOMMCDeviceUserClientType, plugIn),
              kIOReturnSuccess);
    std::shared_ptr<MMCDeviceInterface> mmc;
    ASSERT_EQ(plugIn->QueryMMCDeviceInterface(mmc), kIOReturnSuccess);
    // Neither tray state is 9, so the check for 0 proves that the call filled in the value.
    UInt8 tray = 9;
    ASSERT_EQ(mmc->GetTrayState(&tray), kIOReturnSuccess);
    EXPECT_EQ(tray, 0);
    // The button acts on the drive itself, behind the interface, and the interface must still
    // report the tray as open.
    drive->PressTrayButton();
    mmc->GetTrayState(&tray);
    EXPECT_EQ(tray, 1);
    EXPECT_EQ(mmc->SetTrayState(0), kIOReturnSuccess);
    mmc->GetTrayState(&tray);
    EXPECT_EQ(tray, 0);

    auto device = mmc->GetSCSITaskDeviceInterface();
    // A task runs under exclusive access, so this comes before the task is made and executed.
    ASSERT_EQ(device->ObtainExclusiveAccess(), kIOReturnSuccess);
    auto task = device->CreateSCSITask();
    // INQUIRY with an allocation length of 36, the same as the buffer, so a full reply realizes 36
    // bytes.
    UInt8 inquiry[6] = {0x12, 0, 0, 0, 36, 0};
    UInt8 data[36] = {};
    task->SetCommandDescriptorBlock(inquiry, 6);
    task->SetScatterGatherEntries(data, sizeof data, kSCSIDataTransfer_FromTargetToInitiator);
    // Preset to a value other than GOOD, so the check below fails if the task never stores a
    // status.
    SCSITaskStatus status = 0xFF;
    UInt64 realized = 0;
    EXPECT_EQ(task->ExecuteTaskSync(nullptr, &status, &realized), kIOReturnSuccess);
    EXPECT_EQ(status, kSCSITaskStatus_GOOD);
    EXPECT_EQ(realized, 36u);
    SCSIResult shared;
    // Exclusive access shuts out the shared commands even of the interface it was obtained
    // through. They work again once it is released.
    EXPECT_EQ(mmc->TestUnitReady(shared), kIOReturnExclusiveAccess);
    device->ReleaseExclusiveAccess();
    EXPECT_EQ(mmc->TestUnitReady(shared), kIOReturnSuccess);
    IOObjectRelease(service);
}

namespace {
// What one notification has delivered: how often the callback ran, and how many objects it found
// over all its runs.
struct Notices {
    int calls = 0;
    std::size_t objects = 0;
};
// Gets its Notices through refCon. It empties the iterator, which is what arms an IOKit
// notification for the next change, and releases each object because IOIteratorNext hands over a
// reference.
void Count(void* refCon, io_iterator_t iterator) {
    auto* notices = static_cast<Notices*>(refCon);
    ++notices->calls;
    while (io_object_t object = IOIteratorNext(iterator)) {
        ++notices->objects;
        IOObjectRelease(object);
    }
}
} // namespace

TEST_F(MmcSimTest, ArrivalsAndRemovalsComeOnePerBatch) {
    auto source = std::make_shared<FakeRegistrySource>();
    // The source serves the whole process, so the test puts it back to null at the end. Otherwise
    // later tests would still see these recorders.
    IORegistrySetSource(source);
    auto drive = MakeDrive(MmcSimMedium::CDR);
    // Plugged in before the notifications are added, so it is found through the first iterator and
    // not through a callback.
    source->PlugEmulated(drive, MmcSimIdentity(), 0);
    IONotificationPortRef port = IONotificationPortCreate(kIOMasterPortDefault);
    ASSERT_NE(port, nullptr);
    IOMatchingDictionary matching;
    // Only services in the authoring device category match, for arrivals and removals alike.
    matching.propertyMatch[kIOPropertySCSITaskDeviceCategory] = kIOPropertySCSITaskAuthoringDevice;
    Notices arrived, left;
    io_iterator_t first = nullptr, terminated = nullptr;
    IOServiceAddMatchingNotification(port, kIOFirstMatchNotification, matching, Count, &arrived, &first);
    IOServiceAddMatchingNotification(port, kIOTerminatedNotification, matching, Count, &left, &terminated);
    io_object_t present = IOIteratorNext(first);
    EXPECT_NE(present, nullptr) << "the present recorder is in the first iterator";
    IOObjectRelease(present);
    source->DrainChanges();

    // Both recorders arrive before the port is dispatched, so a single call must bring two
    // objects.
    source->PlugEmulated(drive, MmcSimIdentity(), 1);
    source->PlugEmulated(drive, MmcSimIdentity(), 2);
    IONotificationPortDispatch(port);
    EXPECT_EQ(arrived.calls, 1);
    EXPECT_EQ(arrived.objects, 2u);
    EXPECT_EQ(left.calls, 0);
    IONotificationPortDispatch(port);
    EXPECT_EQ(arrived.calls, 1) << "nothing new, no notice";

    // The recorder plugged in with index 0. Its removal goes to the second notification only.
    source->Unplug("mmcsim:0");
    IONotificationPortDispatch(port);
    EXPECT_EQ(left.calls, 1);
    EXPECT_EQ(left.objects, 1u);

    // The port goes first, so no callback can be delivered for the iterators released after it.
    IONotificationPortDestroy(port);
    for (io_object_t object : {first, terminated})
        IOObjectRelease(object);
    IORegistrySetSource(nullptr);
}

TEST(RegistryTree, ChildrenDescendantsAndAncestorsWalkInOrder) {
    // Made with a reference that belongs to the test and is given up in the last loop.
    auto* root = new IORegistryObject("root", "IOSCSIPeripheralDeviceNub", nullptr);
    // Brings a medium of its own below the driver, which is why a path ending in media turns up in
    // the walk. The second argument becomes the medium's BSD name.
    FakeRegistryNode inner = FakeCDDriver("root/outer/inner", "sr0");
    // Set before the node is copied into the tree below; a later change would not reach the tree.
    inner.className = "IODVDBlockStorageDriver";
    AttachFakeChildren(*root, {FakeRegistryNode{"root/outer", "IOBlockStorageDriver", {}, {}, {inner}},
                               FakeRegistryNode{"root/other", "IOService", {}, {}, {}}});
    // Empties an iterator into a list of paths and releases both the objects and the iterator, so
    // the caller may reuse its variable but not the old iterator.
    auto paths = [](io_iterator_t iterator) {
        std::vector<std::string> seen;
        while (io_object_t object = IOIteratorNext(iterator)) {
            seen.push_back(static_cast<IORegistryObject*>(object)->Path());
            IOObjectRelease(object);
        }
        IOObjectRelease(iterator);
        return seen;
    };
    io_iterator_t iterator = nullptr;
    // A child iterator stops at the first level, so the inner driver is missing from this list.
    ASSERT_EQ(IORegistryEntryGetChildIterator(root, kIOServicePlane, &iterator), kIOReturnSuccess);
    EXPECT_EQ(paths(iterator), (std::vector<std::string>{"root/outer", "root/other"}));
    IORegistryEntryCreateIterator(root, kIOServicePlane, kIORegistryIterateRecursively, &iterator);
    // Each entry comes before its children, and a whole branch is finished before the next
    // sibling, so root/other is last.
    std::vector<std::string> depthFirst{"root/outer", "root/outer/inner", "root/outer/inner/media",
                                        "root/other"};
    EXPECT_EQ(paths(iterator), depthFirst);

    // The medium's ancestors, nearest first; a DVD driver is a CD driver and
    // a block-storage driver.
    IORegistryEntryCreateIterator(root, kIOServicePlane, kIORegistryIterateRecursively, &iterator);
    // Steps over root/outer and drops its reference. In the depth-first order above, the next two
    // entries are the DVD driver and its medium.
    IOIteratorNext(iterator)->Release();
    io_object_t dvd = IOIteratorNext(iterator);
    io_object_t medium = IOIteratorNext(iterator);
    // The two objects carry their own references and stay valid after the iterator is gone.
    IOObjectRelease(iterator);
    EXPECT_TRUE(IOObjectConformsTo(dvd, "IOCDBlockStorageDriver"));
    EXPECT_TRUE(IOObjectConformsTo(dvd, "IOBlockStorageDriver"));
    EXPECT_FALSE(IOObjectConformsTo(dvd, "IOMedia"));
    io_iterator_t up = nullptr;
    // With the parents flag the recursive walk goes upwards. It leaves out the medium it starts
    // from and ends with the root.
    IORegistryEntryCreateIterator(medium, kIOServicePlane,
                                  kIORegistryIterateRecursively | kIORegistryIterateParents, &up);
    EXPECT_EQ(paths(up), (std::vector<std::string>{"root/outer/inner", "root/outer", "root"}));
    std::string name;
    EXPECT_TRUE(IORegistryEntryGetStringProperty(medium, "BSD Name", name));
    EXPECT_EQ(name, "sr0");
    for (io_object_t object : {dvd, medium, static_cast<io_object_t>(root)})
        IOObjectRelease(object);
}

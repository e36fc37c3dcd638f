// The udisks2 manager against a scripted udisks2 on a private system bus
// (python3-dbusmock): which calls it makes, and what it makes of the answers.
#include "base/MacErrors.h"
#include "diskarbitration/DAMessages.h"
#include "diskarbitration/DAPutAway.h"
#include "diskarbitration/DASystemDisks.h"
#include "diskarbitration/DAVolumeManager.h"
#include "diskarbitration/DiskArbTesting.h"
#include "diskarbitration/DiskArbitration.h"
#include "diskarbitration/DiskNames.h"
#include "tests/platform/diskarbitration/ScriptedUDisks2.h"

#include <gio/gio.h>

#include <filesystem>

namespace {

// A disk the system has, so that the manager knows its name: a whole disk
// of which nothing is mounted where there is one (putting it away would
// otherwise rightly leave it in).
std::string SomeBlockDevice() {
    std::error_code error;
    std::string any;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/block", error)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos) continue;
        if (any.empty()) any = name;
        std::string whole;
        if (!DiskWholeDiskName(name, whole) || whole != name) continue;
        std::vector<std::string> parts;
        DiskListPartitions(name, parts);
        parts.push_back(name);
        bool mounted = false;
        for (const std::string& part : parts)
            mounted = mounted || !DASystemDisks::MountPoints(part).empty();
        if (!mounted) return name;
    }
    return any;
}

class UDisks2Manager : public ScriptedUDisks2Test {
protected:
    UDisks2Manager() : ScriptedUDisks2Test("kavor-udisks2") {}

    void SetUp() override {
        ScriptedUDisks2Test::SetUp();
        if (std::string why = Missing(); !why.empty()) GTEST_SKIP() << why;
        fDisk = SomeBlockDevice();
        if (fDisk.empty()) GTEST_SKIP() << "no block device to name";
        if (!StartBus()) GTEST_SKIP() << "no private bus";
        ASSERT_TRUE(StartDaemon(Template())) << "the scripted udisks2 did not come up";
    }

    std::string Template() const {
        return "import dbus\nimport dbusmock\n"
               "BUS_NAME = 'org.freedesktop.UDisks2'\n"
               "MAIN_OBJ = '/org/freedesktop/UDisks2/Manager'\n"
               "MAIN_IFACE = 'org.freedesktop.UDisks2.Manager'\n"
               "SYSTEM_BUS = True\n"
               "def load(mock, parameters):\n"
               "    mock.AddProperty(MAIN_IFACE, 'Version', '2.9.4')\n"
               "    block = '/org/freedesktop/UDisks2/block_devices/" + fDisk + "'\n"
               "    drive = '/org/freedesktop/UDisks2/drives/Scripted'\n"
               "    mock.AddObject(block, 'org.freedesktop.UDisks2.Filesystem', {}, [\n"
               "        ('Mount', 'a{sv}', 's', \"ret = '/media/scripted/VOLUME'\"),\n"
               "        ('Unmount', 'a{sv}', '', '')])\n"
               "    dbusmock.get_object(block).AddProperties('org.freedesktop.UDisks2.Block',\n"
               "        {'Drive': dbus.ObjectPath(drive)})\n"
               "    mock.AddObject(drive, 'org.freedesktop.UDisks2.Drive', {}, [('Eject', 'a{sv}', '', '')])\n"
               "    mock.AddObject('/org/freedesktop/UDisks2', 'org.freedesktop.DBus.ObjectManager', {}, [])\n";
    }

    std::string fDisk;
};

TEST_F(UDisks2Manager, MountsAndEjectsThroughTheDaemon) {
    std::unique_ptr<DAVolumeManager> manager = DAMakeUDisks2Manager();
    ASSERT_TRUE(manager) << "udisks2 answers on the bus";
    std::string point;
    ASSERT_EQ(manager->Mount(fDisk, point), noErr);
    EXPECT_EQ(point, "/media/scripted/VOLUME");
    EXPECT_EQ(manager->Eject(fDisk), noErr);
    std::string calls = Calls();
    EXPECT_NE(calls.find("Mount"), std::string::npos) << calls;
    EXPECT_NE(calls.find("Eject"), std::string::npos) << calls;
    EXPECT_EQ(manager->Mount("nosuchdisk0", point), ioErr) << "an object the daemon lacks";
}

// Putting away goes to the daemon itself, not through the program's
// client: nothing of the disk stays mounted, so its drive is ejected.
TEST_F(UDisks2Manager, PuttingAwayAsksTheDaemonToEjectTheDrive) {
    std::unique_ptr<DAVolumeManager> manager = DAMakeUDisks2Manager();
    ASSERT_TRUE(manager) << "udisks2 answers on the bus";
    DASetTestVolumeManager(manager.get());
    const OSStatus status = DAPutAwayDisk(("/dev/" + fDisk).c_str());
    DASetTestVolumeManager(nullptr);
    EXPECT_EQ(status, noErr);
    std::string calls = Calls();
    EXPECT_NE(calls.find("Eject"), std::string::npos) << calls;
}

// The daemon's announcements of new block devices: a device of no medium,
// one it hides, one with a file system and a partitioned disk are no news;
// an empty disc is announced as an unrecognised disk, read-only or not,
// removable unless it is a system disk.
constexpr const char* kAnnouncer = R"(import dbus
bus = dbus.SystemBus()
manager = bus.get_object('org.freedesktop.UDisks2', '/org/freedesktop/UDisks2')
def added(name, size, extra=None, **block):
    props = {'Device': dbus.ByteArray(b'/dev/' + name.encode() + b'\0'), 'Size': dbus.UInt64(size)}
    props.update(block)
    interfaces = {'org.freedesktop.UDisks2.Block': dbus.Dictionary(props, signature='sv')}
    if extra:
        interfaces[extra] = dbus.Dictionary({}, signature='sv')
    manager.EmitSignal('org.freedesktop.DBus.ObjectManager', 'InterfacesAdded', 'oa{sa{sv}}',
                       [dbus.ObjectPath('/org/freedesktop/UDisks2/block_devices/' + name),
                        dbus.Dictionary(interfaces, signature='sa{sv}')],
                       dbus_interface='org.freedesktop.DBus.Mock')
added('sr5', 0)
added('sr6', 4096, HintIgnore=True)
added('sdx1', 4096, 'org.freedesktop.UDisks2.Filesystem')
added('sdx', 8192, 'org.freedesktop.UDisks2.PartitionTable')
added('sr7', 4096, ReadOnly=True)
added('sdy', 4096, HintSystem=True)
)";

TEST_F(UDisks2Manager, DisksWithNothingMountableAreAnnouncedAsUnrecognized) {
    std::unique_ptr<DAVolumeManager> manager = DAMakeUDisks2Manager();
    ASSERT_TRUE(manager) << "udisks2 answers on the bus";
    DATestingReset();
    WriteFile("announce.py", kAnnouncer);
    int status = -1;
    std::string out = RunCommand(std::string(kPython) + " '" + Path("announce.py") + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    // A round trip on the same connection comes back after the signals sent
    // before it were read; their handlers then wait in the main context.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    ASSERT_TRUE(bus);
    GVariant* id = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                               G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (id) g_variant_unref(id);
    g_object_unref(bus);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }

    std::vector<std::string> announced;
    std::vector<UInt8> buffer(4096);
    for (;;) {
        UInt32 size = UInt32(buffer.size());
        if (DiskArbReceiveMessage(nullptr, buffer.data(), &size, 0) != noErr) break;
        DAMessage message;
        ASSERT_TRUE(DADecodeMessage(buffer.data(), message));
        if (message.kind == kDAMessageUnrecognized && !message.strings.empty())
            announced.push_back(message.strings[0] + " " + std::to_string(message.value));
    }
    // Value bit 1: writable, bit 2: removable.
    EXPECT_EQ(announced, (std::vector<std::string>{"sr7 2", "sdy 1"}));
}

} // namespace

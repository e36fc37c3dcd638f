// Images attached through a scripted udisks2: the image goes over as the
// descriptor itself, read-only; a volume that cannot be mounted leaves no
// device behind, and ejecting unmounts and deletes.
#include "base/MacErrors.h"
#include "diskarbitration/DAUDisks2Images.h"
#include "tests/platform/diskarbitration/ScriptedUDisks2.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// The daemon answers by the image's first bytes: "GOOD" is attached as
// loop8, whose volume mounts; "BAD" as loop9, whose volume does not;
// "DENY" is refused by the policy. What it sees goes to seen.log.
std::string Template(const std::string& seenLog) {
    return R"(import dbus
import dbusmock
BUS_NAME = 'org.freedesktop.UDisks2'
MAIN_OBJ = '/org/freedesktop/UDisks2/Manager'
MAIN_IFACE = 'org.freedesktop.UDisks2.Manager'
SYSTEM_BUS = True
SEEN = ')" + seenLog + R"('
BLOCKS = '/org/freedesktop/UDisks2/block_devices/'
# Method code runs apart from this module: what it needs is written into it.
def note(text):
    return 'open(%r, "a").write(%s + "\\n")\n' % (SEEN, text)
LOOP_SETUP = (
    'import os\n'
    'fd = args[0].take()\n'
    'head = os.pread(fd, 4, 0).decode()\n'
    'flags = int(open("/proc/self/fdinfo/%d" % fd).read().split("flags:")[1].split()[0], 8)\n'
    'os.close(fd)\n'
    'o = args[1]\n' +
    note('"LoopSetup %s read-only=%s offset=%d size=%d access=%d" % (head, bool(o.get("read-only", False)), '
         'int(o.get("offset", 0)), int(o.get("size", 0)), flags & 3)') +
    'if head == "DENY":\n'
    '    raise dbus.exceptions.DBusException("not allowed", name="org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain")\n'
    'ret = dbus.ObjectPath(%r + ("loop8" if head == "GOOD" else "loop9"))\n' % BLOCKS)
def load(mock, parameters):
    mock.AddProperty(MAIN_IFACE, 'Version', '2.9.4')
    mock.AddMethod(MAIN_IFACE, 'LoopSetup', 'ha{sv}', 'o', LOOP_SETUP)
    mounts = {'loop8': 'ret = "/media/scripted/IMAGE"',
              'loop9': 'raise dbus.exceptions.DBusException("wrong fs type", name="org.freedesktop.UDisks2.Error.Failed")'}
    for loop, mount in mounts.items():
        mock.AddObject(BLOCKS + loop, 'org.freedesktop.UDisks2.Filesystem', {}, [
            ('Mount', 'a{sv}', 's', note(repr('Mount ' + loop)) + mount),
            ('Unmount', 'a{sv}', '', note(repr('Unmount ' + loop)))])
        dbusmock.get_object(BLOCKS + loop).AddMethods('org.freedesktop.UDisks2.Loop', [
            ('Delete', 'a{sv}', '', note(repr('Delete ' + loop)))])
)";
}

class UDisks2Images : public ScriptedUDisks2Test {
protected:
    UDisks2Images() : ScriptedUDisks2Test("kavor-udisks2-images") {}

    void SetUp() override {
        ScriptedUDisks2Test::SetUp();
        if (std::string why = Missing(); !why.empty()) GTEST_SKIP() << why;
        if (!StartBus()) GTEST_SKIP() << "no private bus";
        ASSERT_TRUE(StartDaemon(Template(Path("seen.log")))) << "the scripted udisks2 did not come up";
        fDaemon = DAUDisks2Images::Connect();
        ASSERT_TRUE(fDaemon) << "udisks2 answers on the bus";
    }

    void TearDown() override {
        fDaemon.reset();
        ScriptedUDisks2Test::TearDown();
    }

    // An image file beginning with head, opened as the program opens it.
    int OpenImage(const std::string& head) {
        WriteFile(head + ".img", head + std::string(8188, '\0'));
        return open(Path(head + ".img").c_str(), O_RDONLY | O_CLOEXEC);
    }

    std::string Seen() { return ReadFile("seen.log"); }

    std::unique_ptr<DAUDisks2Images> fDaemon;
};

// One daemon for every case: starting it takes most of the time.
TEST_F(UDisks2Images, AttachesReadOnlyByDescriptorAndLeavesNothingWhenRefused) {
    std::string device, point, errorText;
    int good = OpenImage("GOOD");
    ASSERT_EQ(fDaemon->AttachAndMount(good, 2048, 4096, device, point, errorText), noErr) << errorText;
    close(good);
    EXPECT_EQ(device, "/dev/loop8");
    EXPECT_EQ(point, "/media/scripted/IMAGE");
    EXPECT_EQ(fDaemon->Eject(device, true, errorText), noErr) << errorText;

    int bad = OpenImage("BAD!");
    EXPECT_EQ(fDaemon->AttachAndMount(bad, 0, 0, device, point, errorText), ioErr);
    close(bad);
    EXPECT_NE(errorText.find("wrong fs type"), std::string::npos) << errorText;

    int denied = OpenImage("DENY");
    EXPECT_EQ(fDaemon->AttachAndMount(denied, 0, 0, device, point, errorText),
              DAUDisks2Images::kAuthorizationRefused);
    close(denied);

    // A volume that was not mounted is only deleted.
    EXPECT_EQ(fDaemon->Eject("/dev/loop8", false, errorText), noErr) << errorText;
    EXPECT_EQ(Seen(), "LoopSetup GOOD read-only=True offset=2048 size=4096 access=0\n"
                      "Mount loop8\nUnmount loop8\nDelete loop8\n"
                      "LoopSetup BAD! read-only=True offset=0 size=0 access=0\n"
                      "Mount loop9\nDelete loop9\n"
                      "LoopSetup DENY read-only=True offset=0 size=0 access=0\n"
                      "Delete loop8\n");
}

} // namespace

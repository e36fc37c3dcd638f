// Volumes of a real disk, as root: an image with two ext2 partitions on a
// loop device, mounted, counted, unmounted and ejected through the program's
// disk arbitration client and mount(2); findmnt says what is mounted.
#include "base/MacErrors.h"
#include "diskarbitration/DAVolumeManager.h"
#include "iokit/BlockStorage.h"
#include "src/recording/devices/TDrive.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UDiskArb.h"
#include "src/recording/devices/UXDriver.h"
#include "src/recording/devices/XDriver.h"
#include "tests/support/FakeRegistrySource.h"
#include "tests/support/FakeRegistryTree.h"
#include "tests/support/ScratchFolderTest.h"

#include <unistd.h>

namespace {

// The system's manager, with a note of every eject asked of it.
class NotingManager : public DAVolumeManager {
public:
    // Takes ownership of the manager it wraps. Calls pass through unchanged, so disks are really
    // mounted and unmounted while the test looks on.
    explicit NotingManager(std::unique_ptr<DAVolumeManager> inner) : fInner(std::move(inner)) {}
    bool Knows(const std::string& disk) override { return fInner->Knows(disk); }
    std::string DevicePath(const std::string& disk) override { return fInner->DevicePath(disk); }
    bool WholeDisk(const std::string& disk, std::string& whole) override { return fInner->WholeDisk(disk, whole); }
    std::vector<std::string> Partitions(const std::string& whole) override { return fInner->Partitions(whole); }
    std::string MountPoint(const std::string& disk) override { return fInner->MountPoint(disk); }
    OSStatus Mount(const std::string& disk, std::string& point) override { return fInner->Mount(disk, point); }
    OSStatus Unmount(const std::string& disk) override { return fInner->Unmount(disk); }
    OSStatus Eject(const std::string& whole) override {
        // Noted before it is passed on, so an eject that fails is counted as well.
        ejects.push_back(whole);
        return fInner->Eject(whole);
    }
    OSStatus LockDoor(const std::string& whole, bool lock) override { return fInner->LockDoor(whole, lock); }
    std::vector<std::string> ejects;

private:
    std::unique_ptr<DAVolumeManager> fInner;
};

class LoopDiskVolumes : public ScratchFolderTest {
protected:
    LoopDiskVolumes() : ScratchFolderTest("kavor-loopdisk") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        // A skip here leaves out the test body, but TearDown still runs, so TearDown must cope
        // with a setup that stopped at any of these points.
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for loop devices and mount(2)";
        int status = 0;
        RunCommand("for t in losetup sfdisk partx mkfs.ext2 findmnt; do command -v $t >/dev/null || exit 1; done", &status);
        if (status != 0) GTEST_SKIP() << "losetup, sfdisk, partx, mkfs.ext2 or findmnt missing";
        std::string image = Path("disk.img");
        // A sparse 24 MB file with two partitions of 8 MB each.
        RunCommand("truncate -s 24M '" + image + "' && printf 'label: dos\\n,8M\\n,8M\\n' | sfdisk -q '" + image +
                   "'");
        std::string device = RunCommand("losetup --find --show -P '" + image + "' 2>/dev/null");
        while (!device.empty() && device.back() == '\n') device.pop_back();
        if (device.rfind("/dev/loop", 0) != 0) GTEST_SKIP() << "no loop device: " << device;
        // Turns "/dev/loop0" into "loop0", whose partitions are "loop0p1" and "loop0p2". Once this
        // is set, TearDown knows there is a loop device to detach, even if a later step skips the
        // test.
        fWhole = device.substr(5);
        fPart[0] = fWhole + "p1";
        fPart[1] = fWhole + "p2";
        // The kernel may leave the partitions of a new loop device unread.
        RunCommand("partx -a " + device + " 2>/dev/null; mkfs.ext2 -q /dev/" + fPart[0] + " && mkfs.ext2 -q /dev/" + fPart[1],
                   &status);
        // The status is that of the two mkfs commands. A failing partx is ignored, as it also
        // fails when the kernel has already read the partitions.
        if (status != 0) GTEST_SKIP() << "cannot make file systems on " << device;
        // The direct manager does the real work; this wrapper is installed globally and stays
        // owned by the fixture.
        fManager = std::make_unique<NotingManager>(DAMakeDirectManager());
        DASetTestVolumeManager(fManager.get());

        auto source = std::make_shared<FakeRegistrySource>();
        auto* service = new IORegistryObject("fake:" + fWhole, "IOSCSIPeripheralDeviceNub", nullptr);
        // The registry is faked but carries the real device names, which links the two worlds: the
        // driver finds its partitions in this tree and the manager mounts the nodes of those
        // names.
        FakeRegistryNode p1{"fake:p1", kIOMediaClass, {{kIOBSDNameKey, fPart[0]}}, {{kIOMediaWholeKey, 0}}, {}};
        FakeRegistryNode p2{"fake:p2", kIOMediaClass, {{kIOBSDNameKey, fPart[1]}}, {{kIOMediaWholeKey, 0}}, {}};
        FakeRegistryNode whole{"fake:whole", kIOMediaClass, {{kIOBSDNameKey, fWhole}},
                               {{kIOMediaWholeKey, 1}, {kIOMediaPreferredBlockSizeKey, 512},
                                {kIOMediaSizeKey, 24 << 20}},
                               {p1, p2}};
        // The finished tree is service, driver, whole disk, two partitions. It is complete before
        // the service is plugged in and looked up.
        AttachFakeChildren(*service, {FakeRegistryNode{"fake:driver", kIOBlockStorageDriverClass, {}, {}, {whole}}});
        source->Plug(service);
        IORegistrySetSource(source);
        io_object_t driver = UXDriver::GetDriverChildOf(service);
        ASSERT_TRUE(driver);
        fDriver.Adopt(new XDriver(driver));
        IOObjectRelease(driver);
    }

    void TearDown() override {
        // Lets go of the driver first, while the registry source and volume manager it relies on
        // are still in place.
        fDriver = TDriver();
        if (!fWhole.empty()) {
            // Unmounting comes before detaching the loop device. Errors are silenced and a
            // semicolon joins the two, because the partitions are often unmounted already and the
            // device must be detached anyway.
            RunCommand("umount /dev/" + fPart[0] + " /dev/" + fPart[1] + " 2>/dev/null; losetup -d /dev/" + fWhole);
            IORegistrySetSource(nullptr);
            // fManager outlives this method by little, so the global pointer to it is cleared
            // here.
            DASetTestVolumeManager(nullptr);
        }
        ScratchFolderTest::TearDown();
    }

    static std::string Mounts(const std::string& disk) {
        // Prints the mount point, or nothing when the disk is not mounted, so an empty string
        // means unmounted. It asks the system, not the client under test.
        return RunCommand("findmnt -n -o TARGET -S /dev/" + disk);
    }

    std::string fWhole, fPart[2];
    std::unique_ptr<NotingManager> fManager;
    TDriver fDriver;
};

TEST_F(LoopDiskVolumes, TwoPartitionsCountTwoDrivesUntilUnmounted) {
    ASSERT_EQ(UDiskArb::Mount(fPart[0].c_str()), noErr);
    // The raw name, with "/dev/r" in front, must lead to the same partition as the bare name used
    // above.
    ASSERT_EQ(UDiskArb::Mount(("/dev/r" + fPart[1]).c_str()), noErr);
    EXPECT_FALSE(Mounts(fPart[0]).empty());
    EXPECT_EQ(fDriver.CountDriverVolumes(), 2);
    EXPECT_EQ(fDriver.CountDriverDrives(), 2);

    TDrive drives[30];
    ASSERT_EQ(fDriver.GetDriverDrives(drives, 30), 2);
    EXPECT_EQ(drives[0].GetSize(), 0) << "the fake partitions carry no size";
    // Goes the way back from a drive to its driver, which must compare equal to the one that
    // listed it.
    TDriver owner;
    owner.GetDriveDriver(drives[0]);
    EXPECT_TRUE(owner == fDriver);
    EXPECT_EQ(drives[0].Unmount(0), noErr) << "flags 4: this partition only";
    EXPECT_EQ(Mounts(fPart[0]), "");
    EXPECT_NE(Mounts(fPart[1]), "");
    EXPECT_TRUE(fDriver.UnmountAll()) << "flags 1: the whole disk";
    EXPECT_EQ(Mounts(fPart[1]), "");
    // Partitions count as drives only while mounted: both still exist here, yet the count is 0.
    EXPECT_EQ(fDriver.CountDriverDrives(), 0);
}

TEST_F(LoopDiskVolumes, EjectingTheLastPartitionOpensTheTray) {
    ASSERT_EQ(UDiskArb::Mount(fPart[1].c_str()), noErr);
    TDrive drives[30];
    // Just the second partition is mounted, so the list holds one drive and that drive is the last
    // volume of the disk.
    ASSERT_EQ(fDriver.GetDriverDrives(drives, 30), 1);
    EXPECT_EQ(drives[0].Eject(), noErr);
    EXPECT_EQ(Mounts(fPart[1]), "");
    // Once by the eject itself, once more by the tray of a driver left
    // without volumes.
    EXPECT_EQ(fManager->ejects, (std::vector<std::string>{fWhole, fWhole}));
}

TEST_F(LoopDiskVolumes, LockedDisksStayMounted) {
    ASSERT_EQ(UDiskArb::Mount(fPart[0].c_str()), noErr);
    ASSERT_EQ(UDiskArb::MountLockDisk(fPart[0].c_str()), noErr);
    // The lock makes the unmount fail with a busy error, and findmnt confirms that the volume
    // really stayed.
    EXPECT_EQ(UDiskArb::Unmount(fPart[0].c_str(), 4), fBsyErr);
    EXPECT_NE(Mounts(fPart[0]), "");
    // After unlocking, the same unmount with the same flags succeeds, so the lock alone caused the
    // refusal.
    ASSERT_EQ(UDiskArb::MountUnlockDisk(fPart[0].c_str()), noErr);
    EXPECT_EQ(UDiskArb::Unmount(fPart[0].c_str(), 4), noErr);
    EXPECT_EQ(Mounts(fPart[0]), "");
}

} // namespace

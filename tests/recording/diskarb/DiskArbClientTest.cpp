// The program's disk arbitration client against an in-memory volume manager:
// which disks a request touches, the lock lists that refuse the program's own
// requests, and the waits, measured on a virtual clock.
#include "base/Clock.h"
#include "base/MacErrors.h"
#include "diskarbitration/DiskArbTesting.h"
#include "diskarbitration/DiskArbitration.h"
#include "src/recording/devices/UDiskArb.h"

#include <gtest/gtest.h>

namespace {

using Requests = std::vector<std::string>;

class DiskArbClient : public ::testing::Test {
protected:
    void SetUp() override {
        SetCurrentClock(&fClock);
        DASetTestVolumeManager(&fManager);
        DATestingReset();
        // UDiskArb is used through static calls, so locks left by one test would otherwise refuse
        // requests in the next.
        UDiskArb::ResetForTesting();
        fManager.AddDisk("disk1");
        fManager.AddDisk("disk1s1", "disk1");
        fManager.AddDisk("disk1s2", "disk1");
        fManager.SetMounted("disk1s1", "/Volumes/One");
        fManager.SetMounted("disk1s2", "/Volumes/Two");
    }
    void TearDown() override {
        // The manager and the clock are members of the fixture, so both are detached before they
        // are destroyed.
        DASetTestVolumeManager(nullptr);
        SetCurrentClock(nullptr);
    }

    VirtualClock fClock;
    DAMemoryVolumeManager fManager;
};

TEST_F(DiskArbClient, UnmountFlagsChooseThePartitionOrTheWholeDisk) {
    // Flag 4 unmounts just the named partition. Flag 1 unmounts each mounted partition of the
    // disk, even when a partition is named: "disk1s2" with 1 gives requests for disk1s1 and
    // disk1s2.
    struct Case {
        const char* disk;
        int flags;
        Requests expected;
    } cases[] = {
        {"disk1s1", 4, {"unmount disk1s1"}},
        {"/dev/rdisk1s2", 4, {"unmount disk1s2"}},
        {"disk1s2", 1, {"unmount disk1s1", "unmount disk1s2"}},
        {"/dev/disk1", 1, {"unmount disk1s1", "unmount disk1s2"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own manager, so its volumes are mounted again and its request log
        // starts empty.
        DAMemoryVolumeManager manager;
        manager.AddDisk("disk1");
        manager.AddDisk("disk1s1", "disk1");
        manager.AddDisk("disk1s2", "disk1");
        manager.SetMounted("disk1s1", "/Volumes/One");
        manager.SetMounted("disk1s2", "/Volumes/Two");
        DASetTestVolumeManager(&manager);
        EXPECT_EQ(UDiskArb::Unmount(c.disk, c.flags), noErr) << c.disk;
        EXPECT_EQ(manager.Requests(), c.expected) << c.disk << " flags " << c.flags;
    }
}

TEST_F(DiskArbClient, EjectUnmountsEveryPartitionThenEjectsTheWholeDisk) {
    EXPECT_EQ(UDiskArb::Eject("disk1s2", 0), noErr);
    // The log also checks the order: the eject must come after both unmounts, though the call
    // named just one partition.
    EXPECT_EQ(fManager.Requests(), (Requests{"unmount disk1s1", "unmount disk1s2", "eject disk1"}));
    EXPECT_TRUE(fManager.Ejected("disk1"));
}

TEST_F(DiskArbClient, LockListsRefuseTheProgramsOwnRequests) {
    EXPECT_EQ(UDiskArb::UnlockDisk("disk1"), paramErr) << "never locked";
    // The lock is stored under "disk1", whichever partition is named. That is why a request for
    // disk1s1 is refused below and why unlocking by disk1s1 removes it.
    EXPECT_EQ(UDiskArb::LockDisk("/dev/disk1s2"), noErr);
    EXPECT_TRUE(UDiskArb::DiskIsLocked("disk1")) << "kept by whole disk";
    EXPECT_EQ(UDiskArb::UnmountAndEject("disk1s1", 1), fBsyErr);
    EXPECT_FALSE(fManager.Ejected("disk1"));
    EXPECT_EQ(UDiskArb::UnlockDisk("disk1s1"), noErr);
    EXPECT_FALSE(UDiskArb::DiskIsLocked("disk1"));

    // A mount lock covers just the name it was given, so disk1s1 is refused while its neighbour
    // disk1s2 can still be unmounted.
    EXPECT_EQ(UDiskArb::MountLockDisk("disk1s1"), noErr);
    EXPECT_FALSE(UDiskArb::DiskIsMountLocked("disk1")) << "kept by the name as given";
    EXPECT_EQ(UDiskArb::Unmount("disk1s1", 4), fBsyErr);
    EXPECT_EQ(UDiskArb::Unmount("disk1s2", 4), noErr);
    // One entry in the log shows that the refused requests, both the eject under the disk lock and
    // the unmount under the mount lock, never reached the manager.
    EXPECT_EQ(fManager.Requests(), (Requests{"unmount disk1s2"}));
    EXPECT_EQ(UDiskArb::MountUnlockDisk("disk1s1"), noErr);
    // The first unlock removed the entry, so a second one is an error, as for a disk that was
    // never locked.
    EXPECT_EQ(UDiskArb::MountUnlockDisk("disk1s1"), paramErr);
}

TEST_F(DiskArbClient, MountNeedsAMountPointAndUnknownDisksAreIoErrors) {
    fManager.AddDisk("disk2");
    EXPECT_EQ(UDiskArb::Mount("disk2"), noErr);
    fManager.AddDisk("disk3");
    fManager.SetMountable("disk3", false);
    EXPECT_EQ(UDiskArb::Mount("disk3"), ioErr) << "the disk appeared without a mount point";
    EXPECT_EQ(UDiskArb::Unmount("disk9s1", 4), ioErr);
    EXPECT_EQ(UDiskArb::Eject("/dev/disk9", 0), ioErr);
    // A failure set for a known disk is passed on as it is, not turned into the ioErr that unknown
    // disks get.
    fManager.SetFailure("disk1s1", fBsyErr);
    EXPECT_EQ(UDiskArb::Unmount("disk1s1", 4), fBsyErr) << "the manager's failure comes back";
}

TEST_F(DiskArbClient, AManagerThatNeverCompletesTimesOut) {
    fManager.Stall(1000);
    // TickCount runs on the virtual clock, at 60 ticks a second, so the 600 ticks pass without a
    // real wait of ten seconds.
    UInt32 start = TickCount();
    EXPECT_EQ(UDiskArb::Unmount("disk1s1", 4), ioErr);
    EXPECT_EQ(TickCount() - start, 600u) << "gives up at 600 ticks";

    fManager.Stall(0);
    start = TickCount();
    // Both stalls end after 600 ticks, but the result differs: ioErr above,
    // kDiskArbReceiveTimedOut here.
    EXPECT_EQ(UDiskArb::Unmount("disk1s2", 4), kDiskArbReceiveTimedOut);
    EXPECT_EQ(TickCount() - start, 600u) << "ten seconds without a message";
}

TEST_F(DiskArbClient, NamesAndWholeDisks) {
    char out[64];
    // The dev flag asks for the "/dev/" prefix and raw for the "r" before "disk". Whatever the
    // input already carries is dropped first, so "/dev/rdisk1s2" with neither flag gives
    // "disk1s2".
    struct Case {
        const char* in;
        bool dev, raw;
        const char* expected;
    } names[] = {
        {"disk1s2", true, true, "/dev/rdisk1s2"},
        {"/dev/rdisk1s2", false, false, "disk1s2"},
        {"/dev/disk1", true, false, "/dev/disk1"},
    };
    for (const Case& c : names) {
        UDiskArb::ConvertDeviceName(c.in, out, c.dev, c.raw);
        EXPECT_STREQ(out, c.expected) << c.in;
    }
    std::pair<const char*, const char*> wholes[] = {
        {"disk1s2", "disk1"}, {"/dev/disk1s2", "/dev/disk1"}, {"disk1", "disk1"}};
    for (auto [in, expected] : wholes) {
        UDiskArb::GetDiskFromPartition(in, out);
        EXPECT_STREQ(out, expected) << in;
    }
    // With no manager to ask, the whole disk comes from the text alone. In "disk7s3" the s of
    // "disk" is followed by k and stays; the s before 3 is where the name is cut.
    DASetTestVolumeManager(nullptr);
    UDiskArb::GetDiskFromPartition("disk7s3", out);
    EXPECT_STREQ(out, "disk7") << "a name the system lacks: cut at s and a digit";
}

// The handler is a plain function without a context argument, so the test passes it the wanted
// answer through this global.
bool gTakes = false;
bool Handler(const char*, int, const char*, const char*, const char*, bool, bool) {
    return gTakes;
}

TEST_F(DiskArbClient, TheApplicationDecidesAboutUnrecognizedDisks) {
    fManager.AddDisk("disk4");
    ASSERT_EQ(UDiskArb::InstallUnrecognizedDiskHandler(Handler), noErr);
    for (bool takes : {true, false}) {
        gTakes = takes;
        DATestingPostUnrecognizedDisk("disk4", true, true);
        EXPECT_EQ(UDiskArb::Mount("disk4"), noErr);
        // The same disk is posted once per round, so the second answer must replace the 1 of the
        // first with 0.
        EXPECT_EQ(DATestingUnrecognizedAnswer("disk4"), takes ? 1 : 0);
    }
}

} // namespace

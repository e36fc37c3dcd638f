// Putting a volume away goes to the volume manager itself: the volume is
// unmounted and, when nothing of its disk stays mounted, the disk ejected.
#include "base/MacErrors.h"
#include "diskarbitration/DAPutAway.h"
#include "diskarbitration/DiskArbTesting.h"

#include <gtest/gtest.h>

namespace {

// Puts volumes away against an in-memory manager holding one disk with two volumes, only the first
// mounted, then checks the returned status and what was asked of the manager.
class PutAway : public ::testing::Test {
protected:
    void SetUp() override {
        fManager.AddDisk("disk4");
        fManager.AddDisk("disk4s1", "disk4");
        fManager.AddDisk("disk4s2", "disk4");
        fManager.SetMounted("disk4s1", "/media/one");
        DASetTestVolumeManager(&fManager);
    }
    // The manager is a member of the fixture and dies with it, so the global pointer is cleared
    // first.
    void TearDown() override { DASetTestVolumeManager(nullptr); }
    // Joined in order, so one comparison also catches a swapped or extra request.
    std::string Requests() const {
        std::string out;
        for (const std::string& request : fManager.Requests())
            out += request + ";";
        return out;
    }
    DAMemoryVolumeManager fManager;
};

TEST_F(PutAway, TheLastVolumePutAwayEjectsItsDisk) {
    EXPECT_EQ(DAPutAwayDisk("disk4s1"), noErr);
    EXPECT_EQ(Requests(), "unmount disk4s1;eject disk4;");
    EXPECT_TRUE(fManager.Ejected("disk4"));
}

TEST_F(PutAway, ADiskWithAnotherVolumeMountedStaysIn) {
    // With disk4s2 mounted too, disk4 is still in use after disk4s1 goes.
    fManager.SetMounted("disk4s2", "/media/two");
    EXPECT_EQ(DAPutAwayDisk("disk4s1"), noErr);
    EXPECT_FALSE(fManager.Ejected("disk4"));
}

TEST_F(PutAway, AVolumeTheManagerCannotUnmountStays) {
    // The unmount's own error must come back unchanged, with no eject following.
    fManager.SetFailure("disk4s1", fBsyErr);
    EXPECT_EQ(DAPutAwayDisk("disk4s1"), fBsyErr);
    EXPECT_FALSE(fManager.Ejected("disk4"));
    EXPECT_EQ(DAPutAwayDisk("nodisk9"), nsvErr);
    EXPECT_EQ(DAPutAwayDisk(""), paramErr);
}

} // namespace

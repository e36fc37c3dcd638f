// Before a disk is written as a raw device: the user is asked, with the
// names of the disk's mounted volumes, which are then unmounted last first;
// a refusal or a volume that stays mounted stops everything. And disks the
// system itself runs from are refused.
#include "carbon/dialogs/InteractionPolicy.h"
#include "diskarbitration/DASystemUse.h"
#include "diskarbitration/DiskArbTesting.h"
#include "iokit/BlockStorage.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/mmcsim/MmcSimDisk.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/recording/UHardDisk.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/devices/UDiskArb.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/FixedRegistry.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/TestPaths.h"

#include <map>
#include <memory>

namespace {

// Answers alerts with the item the test sets for each; refuses the rest.
class AnsweringPolicy : public RefusingPolicy {
public:
    // An alert the test did not foresee gets the refusing answer, so it cannot let a preparation
    // go through by accident.
    SInt16 AnswerAlert(const AlertRequest& alert) override {
        auto answer = fAnswers.find(alert.alertID);
        return answer != fAnswers.end() ? answer->second : RefusingPolicy::AnswerAlert(alert);
    }
    std::map<SInt16, SInt16> fAnswers;
};

// Sets up a disk with four mounted volumes, a user whose answers the test chooses, and a record of
// the alerts shown. Two emulations meet here: the SCSI side provides the device that the scan
// finds, the volume manager provides its partitions, and the name disk7 ties them together. The
// tests call Prepare and then compare the alerts and the unmount requests.
class HardDiskPrepareTest : public ScratchFolderTest {
protected:
    HardDiskPrepareTest() : ScratchFolderTest("kavor-harddisk-prepare") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                         &fRefNum),
                  0);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        // The volumes are in place before the device is scanned, so that disk7 is already known to
        // the volume manager by then.
        MakeVolumes();
        MmcSimConfig config;
        config.peripheralType = 0;
        config.mediumPath = Path("disk.img");
        config.capacity = 4096;
        std::string error;
        fDisk = MmcSimDisk::Create(config, &error);
        ASSERT_TRUE(fDisk) << error;
        IORegistryObject* service = MakeEmulatedPeripheralService(fDisk, config.identity, 0);
        // Without this name the device could not be matched to the disk7 that MakeVolumes adds,
        // and its volumes would not be found.
        service->stringProperties[kIOBSDNameKey] = "disk7";
        IORegistrySetSource(std::make_shared<FixedRegistry>(service));
        UDevices::Init(0, 0);
        std::vector<DeviceRef> found;
        UDevices::ScanAllBuses(
            [](DeviceRef device, tDeviceInquiryData*, void* refCon) -> unsigned char {
                static_cast<std::vector<DeviceRef>*>(refCon)->push_back(device);
                return 0;
            },
            &found, nullptr, kScanAllDevices);
        ASSERT_EQ(found.size(), 1u);
        fDevice = found[0];
    }
    void TearDown() override {
        // The order matters only in that everything global is reset before the fixture goes: the
        // volume manager, the observer and the policy are all pointers to members of this object.
        IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{}));
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        DASetTestVolumeManager(nullptr);
        UDiskArb::ResetForTesting();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        if (fRefNum > 0) CloseResFile(fRefNum);
        ScratchFolderTest::TearDown();
    }

    // A fresh manager of the disk with four mounted volumes, A to D.
    void MakeVolumes() {
        // Runs before the assignment below destroys the previous manager, as the cases of a test
        // call this function repeatedly.
        DATestingReset();
        UDiskArb::ResetForTesting();
        fVolumes = std::make_unique<DAMemoryVolumeManager>();
        DASetTestVolumeManager(fVolumes.get());
        fVolumes->AddDisk("disk7");
        const char* names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i) {
            // The partitions are numbered from 1, so volume A is disk7s1 and volume D is disk7s4.
            std::string partition = "disk7s" + std::to_string(i + 1);
            fVolumes->AddDisk(partition, "disk7");
            fVolumes->SetMounted(partition, std::string("/Volumes/") + names[i]);
        }
        // Alerts of an earlier case would otherwise be counted in the next one.
        fAlerts.shown.clear();
    }

    // PrepareToWrite's failure code, 0 when it went through.
    SInt32 Prepare(bool& prepared) {
        try {
            UHardDisk::PrepareToWrite(fDevice, prepared);
        } catch (const LException& e) {
            // Only LException is turned into a code; another exception would fail the test.
            return e.GetErrorCode();
        }
        return 0;
    }

    // Keeps the unmount requests in the order they were made and cuts off the eight characters of
    // the prefix, so "unmount disk7s4" becomes "disk7s4". A request that failed is in the list as
    // well.
    std::vector<std::string> Unmounts() const {
        std::vector<std::string> unmounts;
        for (const std::string& request : fVolumes->Requests())
            if (request.rfind("unmount ", 0) == 0) unmounts.push_back(request.substr(8));
        return unmounts;
    }

    AnsweringPolicy fUser;
    AlertRecorder fAlerts;
    std::unique_ptr<DAMemoryVolumeManager> fVolumes;
    std::shared_ptr<MmcSimDisk> fDisk;
    DeviceRef fDevice = 0;
    short fRefNum = 0;
};

TEST_F(HardDiskPrepareTest, TheUserSeesTheVolumesWhichAreUnmountedLastFirst) {
    // Alert 534 asks about unmounting the volumes and 532 about overwriting the disk; item 1
    // agrees to either.
    fUser.fAnswers = {{534, 1}, {532, 1}};
    bool prepared = false;
    ASSERT_EQ(Prepare(prepared), 0);
    EXPECT_TRUE(prepared);
    ASSERT_EQ(fAlerts.shown.size(), 2u);
    EXPECT_EQ(fAlerts.shown[0].alertID, 534);
    EXPECT_NE(fAlerts.shown[0].texts[0].find("A, B, C, D"), std::string::npos) << fAlerts.shown[0].texts[0];
    EXPECT_EQ(fAlerts.shown[1].alertID, 532);
    EXPECT_NE(fAlerts.shown[1].texts[0].find("KAVOR"), std::string::npos) << fAlerts.shown[1].texts[0];
    EXPECT_EQ(Unmounts(), (std::vector<std::string>{"disk7s4", "disk7s3", "disk7s2", "disk7s1"}));
}

// Three ways to stop, each giving error 1. Refusing the first question leaves the volumes mounted
// and the second question unasked. Refusing the second comes after all four volumes were
// unmounted. When disk7s2 fails, disk7s4 and disk7s3 are already unmounted, disk7s1 is not tried,
// and a message takes the place of the overwrite question.
TEST_F(HardDiskPrepareTest, ARefusalOrAVolumeThatStaysStopsThePreparation) {
    struct Case {
        const char* name;
        SInt16 unmountAnswer, overwriteAnswer;
        const char* failing; // a partition that cannot be unmounted
        std::vector<std::string> unmounted;
        std::vector<SInt16> alerts; // 0: a message
    };
    const Case cases[] = {
        {"volumes kept", 2, 1, "", {}, {534}},
        {"disk kept", 1, 2, "", {"disk7s4", "disk7s3", "disk7s2", "disk7s1"}, {534, 532}},
        {"a volume in use", 1, 1, "disk7s2", {"disk7s4", "disk7s3", "disk7s2"}, {534, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeVolumes();
        fUser.fAnswers = {{534, c.unmountAnswer}, {532, c.overwriteAnswer}};
        // The failure has to be set after MakeVolumes, which replaces the manager that holds it.
        if (c.failing[0]) fVolumes->SetFailure(c.failing, -47);
        bool prepared = true;
        EXPECT_EQ(Prepare(prepared), 1);
        EXPECT_EQ(Unmounts(), c.unmounted);
        std::vector<SInt16> shown;
        for (const AlertRequest& alert : fAlerts.shown) shown.push_back(alert.alertID);
        EXPECT_EQ(shown, c.alerts);
        // The message names the volume and not the partition: disk7s2 is the second one, mounted
        // as B.
        if (c.failing[0]) {
            EXPECT_NE(fAlerts.shown.back().texts[0].find("volume B"), std::string::npos);
        }
    }
}

TEST_F(HardDiskPrepareTest, TheSystemsOwnDisksAreRefused) {
    std::string root = DiskHoldingPath("/");
    // Where the root lies on no block device, as on some container file systems, there is no disk
    // to ask about.
    if (root.empty()) GTEST_SKIP() << "the root file system lies on no block device here";
    EXPECT_EQ(DiskSystemUse(root, {}, nullptr), DASystemUse::kRoot);
    std::string file;
    // A disk that holds neither the root nor the listed path is not in use by the system, even
    // though the path itself exists.
    EXPECT_EQ(DiskSystemUse("nodisk0", {"/"}, &file), DASystemUse::kNone);
}

} // namespace

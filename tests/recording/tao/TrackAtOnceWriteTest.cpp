// A folder written track at once through the write pipeline to an MMC
// recorder on the emulated drive: the disc the drive exports reads back, with
// public tools, as the folder it was made from.
#include "tests/contents/ContentsTestSupport.h"
#include "tests/support/FixedRegistry.h"

#include "iokit/EmulatedRecorders.h"
#include "iokit/IORegistry.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/disc/CDiscWriteThread.h"
#include "src/recording/mmc/CMMCDrive.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/recording/URecorder.h"

#include <memory>

namespace {

using namespace contentstest;

class TrackAtOnceWriteTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        MakeFixtureTree();
        fTypedPrefs.fFileSystemType = 0;
        // The drive's fastest speed: closing the session takes the drive
        // time in proportion.
        fTypedPrefs.fCDSpeed = 40;
    }

    void TearDown() override {
        gRecorder = nullptr;
        fDrive.reset();
        IORegistrySetSource(std::make_shared<FixedRegistry>(nullptr));
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        URecorder::Reset();
        ContentsTest::TearDown();
    }

    // A drive with a blank disc, scanned, its recorder the current one
    // once the disc has spun up.
    CMMCDrive* StartRecorder(MmcSimMedium medium) {
        MmcSimConfig config;
        config.medium = medium;
        config.mediumPath = Path("medium");
        std::string error;
        fSim = MmcSimDrive::Create(config, &error);
        EXPECT_TRUE(fSim) << error;
        if (!fSim) return nullptr;
        IORegistrySetSource(
            std::make_shared<FixedRegistry>(MakeEmulatedRecorderService(fSim, config.identity, 0)));
        UDevices::Init(0, 0);
        std::vector<DeviceRef> found;
        UDevices::ScanAllBuses(&Found, &found, nullptr, 0);
        EXPECT_EQ(found.size(), 1u);
        if (found.empty()) return nullptr;
        // The plain MMC recorder, whatever family the drive list gives it.
        URecorder::Init();
        tDriveID id;
        EXPECT_TRUE(URecorder::GetDriveID(found[0], nullptr, id));
        id.family = URecorder::kMMCFamily;
        fDrive.reset(URecorder::CreateRecorder(found[0], id));
        auto* drive = dynamic_cast<CMMCDrive*>(fDrive.get());
        EXPECT_NE(drive, nullptr);
        if (!drive) return nullptr;
        gRecorder = drive;
        EXPECT_TRUE(threadtest::WaitUntil([&] { return drive->TestUnitReady() == 0; })) << "the disc never spun up";
        return drive;
    }

    std::string ExportISO() {
        std::string error;
        EXPECT_TRUE(fSim->ExportISO(Path("disc.iso"), &error)) << error;
        return Path("disc.iso");
    }

    static unsigned char Found(DeviceRef device, tDeviceInquiryData*, void* refCon) {
        static_cast<std::vector<DeviceRef>*>(refCon)->push_back(device);
        return 0;
    }

    std::shared_ptr<MmcSimDrive> fSim;
    std::unique_ptr<CRecorder> fDrive;
};

TEST_F(TrackAtOnceWriteTest, AFolderWrittenTrackAtOnceReadsBackAsTheFolder) {
    CMMCDrive* drive = StartRecorder(MmcSimMedium::CDR);
    ASSERT_NE(drive, nullptr);

    pipetest::PipelineDisc disc;
    auto* content = new CDataFilesNFolders;
    TFSSpec tree = Spec("Tree");
    ASSERT_EQ(content->UseFSSpec(&tree, nullptr), noErr);
    disc.AddTrack(new CXATrack(content), 32000);
    disc.SetForceCloseDisc(true);
    disc.PrepareToWrite();
    long sectors = content->GetNumSectors();
    ASSERT_GT(sectors, 0);

    tWriteOptions options;
    std::memset(&options, 0, sizeof options);
    {
        // Blocks go to the drive only while it is held exclusively.
        StAcquireDevice held(drive->GetDeviceRef(), true);
        EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0);
    }
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_TRUE(fAlerts.Shown().empty());
    disc.DoneWriting();

    // A closed CD-R: no further session may follow.
    EXPECT_EQ(drive->GetSavedWritePage().WriteType(), tWriteParametersPage::kTrackAtOnce);
    EXPECT_EQ(drive->GetSavedWritePage().MultiSession(), 0);

    std::string image = ExportISO();
    int status = -1;
    std::string info = RunCommand("isoinfo -d -i '" + image + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Volume id: TREE"), std::string::npos) << info;
    EXPECT_NE(info.find("Logical block size is: 2048"), std::string::npos) << info;
    std::string extract = RunCommand(
        "timeout 20 xorriso -osirrox on -indev '" + image + "' -extract / '" + Path("out") + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << extract;
    // Beside the folder's items the volume holds the desktop database that
    // the Mac half carries for the Finder.
    std::string diff = RunCommand(
        "diff -r -x 'Desktop DB' -x 'Desktop DF' '" + Path("Tree") + "' '" + Path("out") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << diff;
}

TEST_F(TrackAtOnceWriteTest, AWriteErrorAtTheCacheFlushFailsTheWriteAndIsShown) {
    CMMCDrive* drive = StartRecorder(MmcSimMedium::CDR);
    ASSERT_NE(drive, nullptr);
    std::string error;
    ASSERT_TRUE(fSim->Faults().AddRule("fail 0x35 sense 3/0C/00", &error)) << error;

    pipetest::PipelineDisc disc;
    auto* content = new CDataFilesNFolders;
    TFSSpec tree = Spec("Tree");
    ASSERT_EQ(content->UseFSSpec(&tree, nullptr), noErr);
    disc.AddTrack(new CXATrack(content), 32000);
    disc.SetForceCloseDisc(true);
    disc.PrepareToWrite();

    tWriteOptions options;
    std::memset(&options, 0, sizeof options);
    short result;
    {
        StAcquireDevice held(drive->GetDeviceRef(), true);
        result = CDiscWriteThread::WriteDisc(&disc, options);
    }
    EXPECT_TRUE(NoThreadLeft());
    disc.DoneWriting();
    EXPECT_EQ(result, kWriteTrackFailed);
    // The sense alert names the write error.
    EXPECT_TRUE(fAlerts.Showed(5000));
    EXPECT_TRUE(fAlerts.AnyTextContains("0x0C")) << "the drive's write error is named";
}

TEST_F(TrackAtOnceWriteTest, WithoutATrackThePageIsThatOfAnAudioTrackOnADiscLeftOpen) {
    CMMCDrive* drive = StartRecorder(MmcSimMedium::CDR);
    ASSERT_NE(drive, nullptr);
    ASSERT_EQ(drive->TrackModeSelect(nullptr), 0);
    tWriteParametersPage page;
    page.Clear();
    ASSERT_EQ(UMMC::GetWriteParametersPage(drive->GetDeviceRef(), page), 0);
    EXPECT_EQ(page.WriteType(), tWriteParametersPage::kTrackAtOnce);
    EXPECT_EQ(page.MultiSession(), 3);
    EXPECT_EQ(page.TrackMode(), 0) << "audio, copy prohibited";
    EXPECT_EQ(page.DataBlockType(), 0) << "2352-byte raw blocks";
    EXPECT_EQ(page.AudioPauseLength(), 150);
    EXPECT_FALSE(page.TestWrite());
    EXPECT_EQ(std::memcmp(page.bytes + 2, drive->GetSavedWritePage().bytes + 2, 14), 0);
}

} // namespace

// A folder written track at once through the write pipeline to an MMC
// recorder on the emulated drive: the disc the drive exports reads back, with
// public tools, as the folder it was made from.
#include "tests/contents/ContentsTestSupport.h"
#include "tests/support/EmulatedCDRecorder.h"

#include "src/disc/writing/CDiscWriteThread.h"
#include "src/recording/mmc/CMMCDrive.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/devices/StAcquireDevice.h"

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
        fRecorder.Stop();
        ContentsTest::TearDown();
    }

    CMMCDrive* StartRecorder(MmcSimMedium medium) { return fRecorder.Start(medium, Path("medium")); }

    std::string ExportISO() {
        std::string error;
        EXPECT_TRUE(fRecorder.Sim().ExportISO(Path("disc.iso"), &error)) << error;
        return Path("disc.iso");
    }

    EmulatedCDRecorder fRecorder;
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
    ASSERT_TRUE(fRecorder.Sim().Faults().AddRule("fail 0x35 sense 3/0C/00", &error)) << error;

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

// A files-and-folders track written through the pipeline: the first chunk of
// each pass starts a build thread, the recorder receives the volume, public
// readers find the fixture folder in it, and a second copy is written
// without laying the volume out again.
#include "tests/contents/ContentsTestSupport.h"

#include "src/disc/writing/CDiscWriteThread.h"

namespace {

using namespace contentstest;

class FilesNFoldersWriteTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        MakeFixtureTree();
    }

    // The content of the fixture folder in a data track of its own.
    CDataFilesNFolders* AddTreeTrack(pipetest::PipelineDisc& disc) {
        auto* content = new CDataFilesNFolders;
        TFSSpec tree = Spec("Tree");
        EXPECT_EQ(content->UseFSSpec(&tree, nullptr), noErr);
        disc.AddTrack(new CXATrack(content), 32000);
        return content;
    }

    short WriteCopy(pipetest::PipelineDisc& disc) {
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        options.verify = true;
        return CDiscWriteThread::WriteDisc(&disc, options);
    }

    // The last copy's volume, from where the recorder began it.
    std::string SaveImage(const std::string& name, long first, long sectors) {
        std::string image = fSessionRecorder.Image(first, sectors);
        std::ofstream(Path(name), std::ios::binary) << image;
        return image;
    }
};

TEST_F(FilesNFoldersWriteTest, AHybridVolumeIsBuiltOnAThreadForEachPassAndCopy) {
    fTypedPrefs.fFileSystemType = CHFSBuilder::kHFSPlusHybrid;
    pipetest::PipelineDisc disc;
    CDataFilesNFolders* content = AddTreeTrack(disc);
    ASSERT_TRUE(content->IsHybrid());

    disc.PrepareToWrite();
    long sectors = content->GetNumSectors();
    ASSERT_GT(sectors, 0);
    EXPECT_EQ(WriteCopy(disc), 0);
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_TRUE(fSessionRecorder.fPreparedToVerify);
    EXPECT_TRUE(fAlerts.Shown().empty()) << "the verification found the disc as written";
    std::string first = SaveImage("first.iso", 0, sectors);
    ASSERT_EQ(long(first.size()), sectors * 2048);

    int status = -1;
    std::string info = RunCommand("isoinfo -d -i '" + Path("first.iso") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Volume id: TREE"), std::string::npos) << info;
    EXPECT_NE(info.find("Volume size is: " + std::to_string(sectors)), std::string::npos) << info;
    EXPECT_NE(info.find("Logical block size is: 2048"), std::string::npos) << info;
    std::string extract = RunCommand("timeout 20 xorriso -osirrox on -indev '" + Path("first.iso") +
                                         "' -extract / '" + Path("out") + "' 2>&1",
                                     &status);
    ASSERT_EQ(status, 0) << extract;
    // Beside the folder's items the volume holds the desktop database that
    // the Mac half carries for the Finder.
    std::string diff = RunCommand("diff -r -x 'Desktop DB' -x 'Desktop DF' '" + Path("Tree") + "' '" + Path("out") +
                                      "' 2>&1",
                                  &status);
    EXPECT_EQ(status, 0) << diff;

    // The next disc starts its session where this one did: the same volume
    // again, from a new build thread.
    fSessionRecorder.fSectors.clear();
    EXPECT_EQ(content->PrepareToWriteAgain(nullptr), 0);
    EXPECT_EQ(WriteCopy(disc), 0);
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_TRUE(SaveImage("second.iso", 0, sectors) == first);
    disc.DoneWriting();
}

} // namespace

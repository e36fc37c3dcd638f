// A files-and-folders disc saved as a disc image: the public readers find
// the fixture folder in it, item for item.
#include "contents/ContentsTestSupport.h"

#include "src/contents/CDataFilesNFolders.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/images/CImageFileRecorder.h"

namespace {

class FilesNFoldersImageTest : public contentstest::ContentsTest {
protected:
    int Run(const std::string& command, std::string& output) {
        int status = -1;
        output = RunCommand("cd '" + Path("") + "' && timeout 20 " + command + " 2>&1", &status);
        return status;
    }
};

TEST_F(FilesNFoldersImageTest, AFolderBecomesAnImageThatThePublicToolsAgreeWith) {
    MakeFolder("Tree");
    MakeFolder("Tree/Docs");
    WriteFile("Tree/Docs/readme.txt", "hello\n");
    WriteFile("Tree/empty", "");
    RunCommand("head -c 150000 /dev/urandom > '" + Path("Tree/random.bin") + "'");
    pipetest::PipelineDisc disc;
    auto* content = new CDataFilesNFolders;
    TFSSpec tree = Spec("Tree");
    ASSERT_EQ(content->UseFSSpec(&tree, nullptr), noErr);
    disc.AddTrack(new CXATrack(content), 32000);

    TFSSpec target = Spec("out.iso");
    {
        CImageFileRecorder recorder;
        // As the document does before every write.
        disc.PrepareToWrite();
        EXPECT_EQ(recorder.CreateDiscImage(&disc, nullptr, target, DiskImageOptions()), 0);
        EXPECT_FALSE(recorder.Failed());
    }
    EXPECT_EQ(gRecorder, &fSessionRecorder);
    std::string out;
    ASSERT_EQ(Run("isoinfo -d -i out.iso", out), 0) << out;
    EXPECT_NE(out.find("Volume id: TREE"), std::string::npos) << out;
    ASSERT_EQ(Run("xorriso -osirrox on -indev out.iso -extract / by-xorriso", out), 0) << out;
    // Beside the folder's items the volume holds the Finder's desktop database.
    const std::string skip = " -x 'Desktop DB' -x 'Desktop DF' ";
    EXPECT_EQ(Run("diff -r" + skip + "Tree by-xorriso", out), 0) << out;
    ASSERT_EQ(Run("sh -c 'mkdir by-bsdtar && bsdtar -xf out.iso -C by-bsdtar'", out), 0) << out;
    EXPECT_EQ(Run("diff -r" + skip + "Tree by-bsdtar", out), 0) << out;
}

} // namespace

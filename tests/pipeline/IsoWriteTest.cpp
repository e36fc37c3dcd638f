// A data disc whose content builds an ISO 9660 volume on a build thread of
// its own, written through the pool and the readers: the recorder receives
// the builder's own output, and a public tool reads the image.
#include "tests/pipeline/PipelineTestSupport.h"

#include "builders/iso/IsoImageWriter.h"
#include "builders/iso/IsoTestSupport.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "tests/support/ScratchFolderTest.h"

#include <fstream>

namespace {

using namespace pipetest;

// The content of a data track of files and folders, as the files-and-folders
// content will be: each pass over the track starts a build thread that
// fills the chunks the reader routes through the content's own queue.
class IsoContent : public CTrackData {
public:
    explicit IsoContent(const std::string& folder) {
        fBuilder.SetSectorSize(2048);
        EXPECT_EQ(isotest::AddFolder(fBuilder, folder, "PIPELINE"), 0);
        fBuilder.PrepareToBuild();
        fSectors = fBuilder.GetNumSectors();
    }
    ~IsoContent() override { EXPECT_TRUE(threadtest::WaitUntil([&] { return threadtest::Ended(fBuildThread); })); }
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    long GetNumSectors() override { return fSectors; }
    short GetSectorSize() override { return 2048; }
    void ReadChunk(CChunk* chunk) override {
        if (chunk->FirstSector() == 0) StartBuild();
        chunk->PushQueue(&fQueue);
        chunk->PopQueue();
    }

    CISOBuilder& Builder() { return fBuilder; }

    std::atomic<int> fBuilds{0};

private:
    void StartBuild() {
        EXPECT_TRUE(threadtest::WaitUntil([&] { return threadtest::Ended(fBuildThread); }));
        ++fBuilds;
        fBuildThread = threadtest::StartThread([this] { EXPECT_EQ(fBuilder.BuildToSharedQueue(&fQueue), 0); });
    }

    CISOBuilder fBuilder;
    long fSectors = 0;
    LXSharedQueue fQueue;
    SInt32 fBuildThread = 0;
};

class IsoWriteTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        char pattern[] = "/tmp/kavor-isowrite-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
        RunCommand("mkdir -p '" + fFolder + "/tree/Docs' && head -c 300000 /dev/urandom > '" + fFolder +
                   "/tree/random.bin' && echo hello > '" + fFolder + "/tree/Docs/readme.txt'");
    }
    void TearDown() override {
        RunCommand("rm -rf '" + fFolder + "'");
        PipelineTest::TearDown();
    }
    std::string fFolder;
};

TEST_F(IsoWriteTest, TheRecorderReceivesTheBuildersOwnVolume) {
    PipelineDisc disc;
    auto* content = new IsoContent(fFolder + "/tree");
    disc.AddTrack(new CXATrack(content), 32000);
    long sectors = content->GetNumSectors();

    tWriteOptions options;
    std::memset(&options, 0, sizeof options);
    options.verify = true;
    EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0);
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_EQ(content->fBuilds, 2); // the write and its verification
    EXPECT_TRUE(fRecorder.fPreparedToVerify);
    // The same builder asked directly, on this thread: its volume carries the
    // descriptor dates it was made with, so a second builder made a second
    // later would differ in them.
    std::string expected = isotest::BuildToMemory(content->Builder());
    ASSERT_EQ(long(expected.size()), sectors * 2048);
    std::string image = fRecorder.Image(0, sectors);
    EXPECT_TRUE(image == expected);
    std::string path = fFolder + "/written.iso";
    std::ofstream(path, std::ios::binary) << image;
    int status = -1;
    std::string info = RunCommand("isoinfo -d -i '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Volume id: PIPELINE"), std::string::npos) << info;
}

} // namespace

// Copying a track's sectors into a file through a pool of its own.
#include "tests/pipeline/PipelineTestSupport.h"

#include "src/disc/writing/UTrackWriter.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "tests/support/ScratchFolderTest.h"

namespace {

using namespace pipetest;

class TrackCopyTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        char pattern[] = "/tmp/kavor-trackcopy-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
    }
    void TearDown() override {
        RunCommand("rm -rf '" + fFolder + "'");
        PipelineTest::TearDown();
    }
    std::string fFolder;
};

TEST_F(TrackCopyTest, TheFileHoldsTheTracksSectors) {
    TestDisc disc;
    CTrack* track = AddSyntheticTrack(disc, 1000, 2352);
    std::string path = fFolder + "/track.bin";
    CBigFile file(TFSSpec(path.c_str()), true);
    file.CreateNew('ZAv3', 'BINA');
    file.Open(3);
    RecordingPane pane;
    UTrackWriter::WriteTrack(*track, file, &pane);
    file.Close();
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_EQ(pane.fProgress, 1000);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, TrackBytes(1, 1000, 2352));
}

TEST_F(TrackCopyTest, AFailingContentEndsTheCopyQuietlyWithNoThreadLeft) {
    TestDisc disc;
    CTrack* track = AddSyntheticTrack(disc, 1000);
    std::string path = fFolder + "/track.iso";
    CBigFile file(TFSSpec(path.c_str()), true);
    file.CreateNew('ZAv3', 'BINA');
    file.Open(3);
    for (long failing : {0L, 500L}) {
        ContentOf(track)->fFailingSector = failing;
        try {
            UTrackWriter::WriteTrack(*track, file, nullptr);
            ADD_FAILURE() << "the copy went on";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), 1);
        }
        EXPECT_TRUE(NoThreadLeft());
    }
    file.Close();
    EXPECT_TRUE(fAlerts.AnyTextContains("-36"));
}

} // namespace

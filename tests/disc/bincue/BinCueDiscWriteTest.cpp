// A bin/cue disc written through the write pipeline to an MMC recorder on the
// emulated drive: public tools read the disc the drive exports as the track
// the image held.
#include "BinCueDiscFixture.h"
#include "tests/support/EmulatedCDRecorder.h"

#include "src/disc/kinds/CBinCueDisc.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/recording/mmc/CMMCDrive.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace bincuetest;

class BinCueDiscWriteTest : public BinCueTest {
protected:
    // The speed is set after the base's SetUp, so that nothing done there can replace it.
    void SetUp() override {
        BinCueTest::SetUp();
        fTypedPrefs.fCDSpeed = 40;
    }

    // Takes down in the reverse order of SetUp: the recorder's medium lies in the fixture's
    // folder, so the recorder stops while the fixture still stands.
    void TearDown() override {
        fRecorder.Stop();
        BinCueTest::TearDown();
    }

    CMMCDrive* StartRecorder() { return fRecorder.Start(MmcSimMedium::CDR, Path("medium")); }

    // Reads in binary mode so that no byte is translated. A file that cannot be opened gives an
    // empty string, which the size checks in the test then catch.
    std::string ReadAll(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    EmulatedCDRecorder fRecorder;
};

TEST_F(BinCueDiscWriteTest, AModeOneBinCueWrittenReadsBackAsItsUserData) {
    CMMCDrive* drive = StartRecorder();
    ASSERT_NE(drive, nullptr);
    MakeBinCue("game", {{"MODE1/2352", 2352, 700}});

    CBinCueDisc disc;
    TFSSpec cue = Spec("game.cue");
    // Here the sheet goes in as the first argument, the other way in from the one the disc tests
    // use.
    ASSERT_EQ(disc.ChooseData(&cue, nullptr), noErr);
    ASSERT_EQ(disc.GetNumTracks(), 1);
    long written = disc.NthTrack(1)->GetNumSectors();
    EXPECT_EQ(written, 700) << "the image's last track keeps its full count";
    // The order matters from here on: closing is requested and the disc prepared before WriteDisc
    // runs, and DoneWriting follows once the write has ended.
    disc.SetForceCloseDisc(true);
    disc.PrepareToWrite();
    tWriteOptions options;
    std::memset(&options, 0, sizeof options);
    {
        // Holds the drive for the length of the write; the inner scope ends the hold before the
        // medium is exported.
        StAcquireDevice held(drive->GetDeviceRef(), true);
        EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0);
    }
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_TRUE(fAlerts.Shown().empty());
    disc.DoneWriting();

    std::string error;
    ASSERT_TRUE(fRecorder.Sim().ExportBinCue(Path("out.bin"), Path("out.cue"), &error)) << error;
    int status = -1;
    std::string info = RunCommand("cd-info --no-device-info --no-cddb --cue-file='" + Path("out.cue") + "' 2>&1",
                                  &status);
    // Track 1 starts at sector 0, which CD addressing shows as 00:02:00 because 150 frames, two
    // seconds, come before it.
    EXPECT_NE(info.find("  1: 00:02:00"), std::string::npos) << info;
    EXPECT_NE(info.find("data"), std::string::npos) << info;

    // Both images go through the same tool, which cuts the raw sectors down to user data, so the
    // two ISO files can be compared byte for byte.
    std::string source = RunCommand("cd '" + fFolder + "' && bchunk game.bin game.cue source 2>&1", &status);
    ASSERT_EQ(status, 0) << source;
    std::string copy = RunCommand("cd '" + fFolder + "' && bchunk out.bin out.cue copy 2>&1", &status);
    ASSERT_EQ(status, 0) << copy;
    std::string expected = ReadAll("source01.iso");
    std::string actual = ReadAll("copy01.iso");
    ASSERT_EQ(expected.size(), size_t(700 * 2048));
    // The source must be exactly 700 * 2048 = 1433600 bytes, but the copy may be longer, so its
    // size is a lower bound and the comparison stops at the sectors written.
    ASSERT_GE(actual.size(), size_t(written * 2048));
    EXPECT_TRUE(actual.compare(0, size_t(written * 2048), expected, 0, size_t(written * 2048)) == 0);
}

} // namespace

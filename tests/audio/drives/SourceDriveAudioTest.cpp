// An audio CD made from WAV files in an emulated drive, read as a source
// drive: its table of contents and identity, and its audio through the
// extractor compared with the WAVs' own samples.
#include "diskarbitration/DiskArbTesting.h"
#include "iokit/EmulatedRecorders.h"
#include "src/audio/CTOC.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/extraction/CAudioExtractor.h"
#include "src/audio/titles/UCDDB.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UXDriver.h"
#include "src/recording/devices/XDriver.h"
#include "tests/platform/iokit/MmcSimTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

class SourceDriveAudio : public MmcSimTest {
protected:
    void SetUp() override {
        MmcSimTest::SetUp();
        DASetTestVolumeManager(&fManager);
    }
    void TearDown() override {
        DASetTestVolumeManager(nullptr);
        IOObjectRelease(fService);
        MmcSimTest::TearDown();
    }

    // Two WAVs of 300 and 150 sectors as the two audio tracks of a CD; false
    // when sox cannot make them.
    bool MakeDiscFromWAVs() {
        std::string medium;
        for (const char* wave : {"sine 440", "square 1000"}) {
            std::string path = Path(std::string(wave).substr(0, 4) + ".wav");
            double seconds = medium.empty() ? 4.0 : 2.0;
            Shell("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) + " " + wave +
                  " vol 0.5 2>/dev/null");
            // The disc holds the little-endian samples; the WAVs' big-endian form is what reading gives.
            std::string little = Shell("sox '" + path + "' -L -t raw - 2>/dev/null");
            fBigEndian += Shell("sox '" + path + "' -B -t raw - 2>/dev/null");
            if (little.size() != size_t(seconds * 75 * 2352)) return false;
            medium += little;
        }
        WriteFile("medium.bin", medium);
        WriteFile("medium.bin.layout", "session 1 final 0\ntrack 1 0 300 0 1\ntrack 2 300 150 0 1\n");
        fDrive = MakeDrive(MmcSimMedium::CDR);
        fClock.Advance(2 * kMmcSimSpinUpNanos);
        fService = MakeEmulatedRecorderService(fDrive, MmcSimIdentity{}, 0);
        io_object_t object = UXDriver::GetDriverChildOf(fService);
        if (!object) return false;
        fDriver.Adopt(new XDriver(object));
        IOObjectRelease(object);
        return true;
    }

    int Commands() const { return int(fDrive->CommandLog().size()); }

    DAMemoryVolumeManager fManager;
    std::shared_ptr<MmcSimDrive> fDrive;
    io_object_t fService = nullptr;
    TDriver fDriver;
    std::string fBigEndian;
};

TEST_F(SourceDriveAudio, TheDriveKnowsItsDiscAndReadsTheWAVsSamples) {
    if (system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    ASSERT_TRUE(MakeDiscFromWAVs());
    CCDDriver driver(fDriver);
    EXPECT_TRUE(driver.CheckCD());
    CTOC* toc = driver.GetTOC();
    ASSERT_EQ(toc->NumTracks(), 2);
    EXPECT_EQ(toc->TrackStart(2), 300);
    EXPECT_EQ(toc->LeadOutStart(1), 450);
    EXPECT_EQ(driver.GetDiscID(), toc->GetDiscID());
    EXPECT_EQ(driver.GetDiscID() >> 24, 2u);
    char text[UCDDB::kTOCTextSize];
    UCDDB::GetCddbTOC(toc, text);
    EXPECT_STREQ(text, "150 450 600");
    EXPECT_FALSE(driver.CheckCD()) << "the same disc again";

    for (unsigned char overlap : {0, 1}) {
        CAudioExtractor extractor;
        extractor.SetOverlapFlag(overlap);
        extractor.SetDiscSegment(fDriver, 0, 450);
        std::string read(450 * 2352, '\0');
        extractor.ReadSampleFrames(read.data(), 450 * 588);
        EXPECT_TRUE(read == fBigEndian) << "overlap " << int(overlap);
    }

    // A quiesced drive is left alone.
    int before = Commands();
    driver.Quiescence(true);
    EXPECT_FALSE(driver.CheckCD());
    EXPECT_EQ(Commands(), before);
}

} // namespace

// An XA disc of two raw image files written through the write pipeline to an
// MMC recorder on the emulated drive: each track of the disc the drive
// exports holds its image's sectors.
#include "tests/contents/ContentsTestSupport.h"
#include "tests/support/EmulatedCDRecorder.h"

#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/kinds/CXADisc.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/recording/mmc/CMMCDrive.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

constexpr long kRawSize = 2352;
constexpr long kImageSectors = 300;
constexpr unsigned char kForm2 = 0x20;

class XADiscWriteTest : public contentstest::ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        fTypedPrefs.fCDSpeed = 40;
    }

    void TearDown() override {
        fRecorder.Stop();
        ContentsTest::TearDown();
    }

    CMMCDrive* StartRecorder() { return fRecorder.Start(MmcSimMedium::CDR, Path("medium")); }

    // Raw Mode 2 Form 2 sectors: sync, a header, the subheader twice, then
    // bytes that number the image, the sector and the offset. The recorder
    // gives each sector its own address and error detection code.
    std::string MakeImage(const std::string& name, int seed) {
        std::string image;
        for (long s = 0; s < kImageSectors; ++s) {
            std::string sector(kRawSize, '\0');
            for (int i = 1; i <= 10; ++i)
                sector[i] = char(0xFF);
            sector[15] = 2;
            sector[18] = sector[22] = char(kForm2);
            for (long i = 24; i < kRawSize; ++i)
                sector[i] = char((seed * 31 + s * 131 + i * 7) & 0xFF);
            image += sector;
        }
        WriteFile(name, image);
        return image;
    }

    std::string ReadAll(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The bin offsets of every INDEX 01 of the exported sheet.
    static std::vector<long> TrackStarts(const std::string& cue) {
        std::vector<long> starts;
        std::istringstream lines(cue);
        std::string line;
        while (std::getline(lines, line)) {
            int m, s, f;
            auto at = line.find("INDEX 01 ");
            if (at != std::string::npos && std::sscanf(line.c_str() + at + 9, "%d:%d:%d", &m, &s, &f) == 3)
                starts.push_back(((m * 60L) + s) * 75 + f);
        }
        return starts;
    }

    EmulatedCDRecorder fRecorder;
};

TEST_F(XADiscWriteTest, TwoImagesWrittenAreTwoTracksOfTheirSectors) {
    CMMCDrive* drive = StartRecorder();
    ASSERT_NE(drive, nullptr);
    std::string images[] = {MakeImage("a.bin", 1), MakeImage("b.img", 2)};

    CXADisc disc;
    for (const char* name : {"a.bin", "b.img"}) {
        TFSSpec file = Spec(name);
        ASSERT_EQ(disc.ChooseData(&file, nullptr), noErr) << name;
    }
    ASSERT_EQ(disc.GetNumTracks(), 2);
    for (short t = 1; t <= 2; ++t) {
        EXPECT_EQ(disc.NthTrack(t)->GetSectorSize(), kRawSize);
        EXPECT_EQ(disc.NthTrack(t)->GetNumSectors(), kImageSectors);
    }
    disc.SetForceCloseDisc(true);
    disc.PrepareToWrite();
    tWriteOptions options;
    std::memset(&options, 0, sizeof options);
    {
        StAcquireDevice held(drive->GetDeviceRef(), true);
        EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0);
    }
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_TRUE(fAlerts.Shown().empty());
    disc.DoneWriting();

    std::string error;
    ASSERT_TRUE(fRecorder.Sim().ExportBinCue(Path("out.bin"), Path("out.cue"), &error)) << error;
    std::string cue = ReadAll("out.cue");
    std::string bin = ReadAll("out.bin");
    std::vector<long> starts = TrackStarts(cue);
    ASSERT_EQ(starts.size(), 2u) << cue;
    for (size_t t = 0; t < 2; ++t) {
        for (long s = 0; s < kImageSectors; ++s) {
            size_t at = size_t(starts[t] + s) * kRawSize;
            ASSERT_LE(at + kRawSize, bin.size()) << "track " << t + 1;
            ASSERT_EQ(bin.compare(at + 16, 2332, images[t], size_t(s * kRawSize + 16), 2332), 0)
                << "track " << t + 1 << " sector " << s;
        }
    }
}

// Audio tracks of a bin image stay out of the XA disc.
TEST_F(XADiscWriteTest, ASheetGivesItsDataTracks) {
    std::string bin = std::string(kImageSectors * kRawSize, '\0') + MakeImage("x", 1) + MakeImage("y", 2);
    WriteFile("game.bin", bin);
    WriteFile("game.cue", "FILE \"game.bin\" BINARY\n"
                          "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 MODE2/2352\n    INDEX 01 00:04:00\n"
                          "  TRACK 03 MODE2/2352\n    INDEX 01 00:08:00\n");
    for (const char* name : {"game.cue", "game.bin"}) {
        CXADisc disc;
        TFSSpec file = Spec(name);
        ASSERT_EQ(disc.ChooseData(&file, nullptr), noErr) << name;
        ASSERT_EQ(disc.GetNumTracks(), 2) << name;
        for (short t = 1; t <= 2; ++t) {
            EXPECT_EQ(disc.NthTrack(t)->GetSectorSize(), kRawSize) << name;
            EXPECT_EQ(disc.NthTrack(t)->GetNumSectors(), kImageSectors) << name;
        }
    }
}

} // namespace

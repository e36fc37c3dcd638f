// Images of one folder written as CD-ROM discs through the write pipeline to
// an MMC recorder on the emulated drive: what the drive exports holds the
// image's sectors (raw ones unscrambled, leading sectors skipped, a short last
// sector completed with zeros); a plain image written onto a disc that holds
// sessions already is joined to it as one more session.
#include "tests/contents/DiscImageContentSupport.h"
#include "tests/support/EmulatedCDRecorder.h"
#include "tests/support/FailureCode.h"
#include "tests/ui/TwoSessionDisc.h"

#include "iokit/mmcsim/MmcSimRawSector.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/builders/sessions/CSessionBuilder.h"
#include "src/contents/image/CDataImage.h"
#include "src/disc/kinds/CCDROMDisc.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/UResource.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/recording/mmc/CMMCDrive.h"

#include <functional>
#include <sstream>

namespace {

using namespace imagecontenttest;

class DiscImageContentWriteTest : public ImageContentTest {
protected:
    void SetUp() override {
        ImageContentTest::SetUp();
        fTypedPrefs.fCDSpeed = 40;
    }

    void TearDown() override {
        fRecorder.Stop();
        ImageContentTest::TearDown();
    }

    // Writes the disc to the drive's disc, closing it unless appending.
    void Write(CCDROMDisc& disc, CMMCDrive* drive, bool close = true) {
        disc.SetForceCloseDisc(close);
        disc.PrepareToWrite();
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        {
            StAcquireDevice held(drive->GetDeviceRef(), true);
            EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0);
        }
        EXPECT_TRUE(NoThreadLeft());
        disc.DoneWriting();
    }

    // The user data of every written block of the disc, each at its own
    // address, as a reader of the whole disc sees it.
    std::string WholeDisc() {
        const MmcSimDisc& disc = fRecorder.Sim().GetState().disc;
        std::string image;
        std::vector<UInt8> block(kMmcSimRawSectorSize);
        for (const MmcSimSession& session : disc.Sessions())
            for (const MmcSimTrack& track : session.tracks)
                for (UInt32 b = track.start; b < track.start + track.length; ++b) {
                    block.assign(block.size(), 0);
                    EXPECT_TRUE(disc.ReadBlocks(b, 1, MmcSimBlockSize(track.blockType), block.data()));
                    int at = MmcSimUserDataOffset(track.blockType, block.data());
                    if (image.size() < size_t(b + 1) * 2048) image.resize(size_t(b + 1) * 2048, '\0');
                    if (at >= 0) image.replace(size_t(b) * 2048, 2048, reinterpret_cast<char*>(block.data()) + at, 2048);
                }
        return image;
    }

    // The 'ICNF' of an image saved from a disc that continued the session of
    // that name starting at that block.
    void SaveConfiguration(const std::string& image, const std::string& name, UInt32 start) {
        std::string config(CDataImage::kImageConfigurationSize, '\0');
        auto* bytes = reinterpret_cast<UInt8*>(config.data());
        WriteBE32(bytes, tISOBuilderConfiguration::kMagic);
        WriteBE16(bytes + tISOBuilderConfiguration::kSectorSizeOffset, 2048);
        UInt8* session = bytes + tISOBuilderConfiguration::kSessionOffset;
        session[0] = UInt8(name.size());
        std::memcpy(session + 1, name.data(), name.size());
        WriteBE16(session + 32, 1);
        WriteBE32(session + 36, start);
        UResource::SaveAsResource(Spec(image), config.data(), long(config.size()), 'ICNF', 0, nullptr);
    }

    EmulatedCDRecorder fRecorder;
};

TEST_F(DiscImageContentWriteTest, EveryKindOfImageIsWrittenAsItsSectors) {
    const std::string iso = MakeISO();
    std::string shortImage = iso + "x";
    WriteFile("short.iso", shortImage);
    MakeSegments("segments", iso);
    MakeUDIF("zlib.dmg", iso, kUDIFRunZlib, false);
    MakeUDIF("adc.dmg", iso, kUDIFRunADC, false);
    MakeUDIF("secret.dmg", iso, 0, true);
    MakeRaw("raw.bin", iso, 0, false, 1);
    MakeRaw("scrambled.bin", iso, 0, true, 1);
    MakeRaw("leading.bin", iso, kLeading, false, 1);
    const std::string xa = MakeRaw("xa.bin", iso, kLeading, false, 2);
    MakeRaw("xa-scrambled.bin", iso, kLeading, true, 2);

    struct Case {
        const char* file;
        short sectorSize;
        const std::string& expected;
    } cases[] = {
        {"plain.iso", 2048, iso},
        {"segments.001", 2048, iso},
        {"zlib.dmg", 2048, iso},
        {"adc.dmg", 2048, iso},
        {"secret.dmg", 2048, iso},
        // Raw Mode 1 sectors are read for their user data.
        {"raw.bin", 2048, iso},
        {"scrambled.bin", 2048, iso},
        {"leading.bin", 2048, iso},
        // Raw Mode 2 sectors are written as they are, without the leading
        // ones, descrambled.
        {"xa.bin", kRaw, xa},
        {"xa-scrambled.bin", kRaw, xa},
        // Not a whole number of sectors: described by hand below.
        {"short.iso", 2048, shortImage},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CMMCDrive* drive = fRecorder.Start(MmcSimMedium::CDR, Path("medium" + std::to_string(++n)));
        ASSERT_NE(drive, nullptr);
        CCDROMDisc disc;
        TFSSpec file = Spec(c.file);
        if (std::string(c.file) == "short.iso") {
            tDiscImageDescription description;
            description.length = shortImage.size();
            auto* image = new CBigFile(file, true);
            image->Open(fsRdPerm);
            disc.OpenSingleTrackImage(image, description);
        } else {
            ASSERT_EQ(disc.ChooseData(&file, nullptr), noErr);
        }
        ASSERT_EQ(disc.GetNumTracks(), 1);
        const long sectors = long((c.expected.size() + c.sectorSize - 1) / c.sectorSize);
        EXPECT_EQ(disc.NthTrack(1)->GetSectorSize(), c.sectorSize);
        EXPECT_EQ(disc.NthTrack(1)->GetNumSectors(), sectors);
        Write(disc, drive);
        EXPECT_TRUE(fAlerts.Shown().empty());

        std::string expected = c.expected;
        expected.resize(size_t(sectors * c.sectorSize), '\0');
        std::string error, exported;
        if (c.sectorSize == 2048) {
            ASSERT_TRUE(fRecorder.Sim().ExportISO(Path("out.iso"), &error)) << error;
            exported = ReadAll("out.iso");
        } else {
            ASSERT_TRUE(fRecorder.Sim().ExportBinCue(Path("out.bin"), Path("out.cue"), &error)) << error;
            exported = ReadAll("out.bin");
        }
        // The drive's track ends with blocks of its own after the image's:
        // empty user data, raw ones with their sync and header.
        ASSERT_GE(exported.size(), expected.size());
        EXPECT_TRUE(exported.compare(0, expected.size(), expected) == 0)
            << "the export differs from the image's sectors";
        if (c.sectorSize == 2048) {
            EXPECT_EQ(exported.find_first_not_of('\0', expected.size()), std::string::npos);
        }
        fRecorder.Stop();
    }
}

TEST_F(DiscImageContentWriteTest, APlainImageIsAppendedToTheDiscsSessions) {
    std::string old;
    ASSERT_TRUE(twosessiondisc::MakeImage(Path("old"), old));
    twosessiondisc::WriteMedium(fFolder, old, twosessiondisc::Layout(old.size()));
    MakeISO();
    CMMCDrive* drive = fRecorder.Start(MmcSimMedium::CDR, Path("medium.bin"));
    ASSERT_NE(drive, nullptr);

    CCDROMDisc disc;
    TFSSpec file = Spec("plain.iso");
    ASSERT_EQ(disc.ChooseData(&file, nullptr), noErr);
    auto* content = dynamic_cast<CDataImage*>(disc.NthTrack(1)->GetTrackData());
    ASSERT_NE(content, nullptr);
    disc.SetForceCloseDisc(false);
    disc.PrepareToWrite();
    ASSERT_NE(content->GetSessionBuilder(), nullptr) << "the disc holds sessions: a builder joins the image";
    const long start = content->GetSessionBuilder()->GetSessionStart();
    EXPECT_GT(start, 64);
    tWriteOptions options;
    std::memset(&options, 0, sizeof options);
    {
        StAcquireDevice held(drive->GetDeviceRef(), true);
        EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0);
    }
    EXPECT_TRUE(NoThreadLeft());
    disc.DoneWriting();
    EXPECT_EQ(content->GetSessionBuilder(), nullptr);
    ASSERT_EQ(fRecorder.Sim().GetState().disc.Sessions().size(), 3u);

    // Blocks are addressed on the whole disc: the reader is told where the
    // session starts. Joined, the image's files lie where they now are; the
    // old session's stay readable beside them.
    WriteFile("disc.img", WholeDisc());
    struct Check {
        long session;
        const char* options;
        const char* path;
        std::string original;
    } const checks[] = {
        {start, "", "/MORE.BIN;1", "Tree/more.bin"},
        {start, "", "/RANDOM.BIN;1", "Tree/random.bin"},
        {start, "", "/DOCS/README.TXT;1", "Tree/Docs/readme.txt"},
        {64, "-J", "/b/two.bin", "old/second/two.bin"},
        {32, "-J", "/one.txt", "old/first/one.txt"},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.path);
        int status = -1;
        std::string out = RunCommand("isoinfo -i '" + Path("disc.img") + "' -T " + std::to_string(c.session) + " " +
                                         c.options + " -x '" + c.path + "' | cmp - '" + Path(c.original) + "' 2>&1",
                                     &status);
        EXPECT_EQ(status, 0) << out;
    }
}

// An image saved from a disc that continued a session names it: a blank disc
// does not hold that session and is ejected unwritten.
TEST_F(DiscImageContentWriteTest, AnImageThatContinuesASessionIsNotWrittenOnABlankDisc) {
    MakeISO();
    SaveConfiguration("plain.iso", "OLD", 0);
    CMMCDrive* drive = fRecorder.Start(MmcSimMedium::CDR, Path("medium"));
    ASSERT_NE(drive, nullptr);

    CCDROMDisc disc;
    TFSSpec file = Spec("plain.iso");
    ASSERT_EQ(disc.ChooseData(&file, nullptr), noErr);
    EXPECT_EQ(CodeOf([&] { disc.PrepareToWrite(); }), kSilentErr);
    EXPECT_TRUE(fAlerts.AnyTextContains("continues the session “OLD”"));
    EXPECT_TRUE(fRecorder.Sim().GetState().trayOpen) << "the disc is ejected";
    EXPECT_TRUE(fRecorder.Sim().GetState().disc.Sessions().empty() ||
                fRecorder.Sim().GetState().disc.Sessions()[0].tracks.empty());
}

// The session an image continues must be the one on the disc: a disc whose
// session at that place is another volume is ejected unwritten.
TEST_F(DiscImageContentWriteTest, AnImageThatContinuesAnotherDiscsSessionIsNotAppended) {
    std::string old;
    ASSERT_TRUE(twosessiondisc::MakeImage(Path("old"), old));
    twosessiondisc::WriteMedium(fFolder, old, twosessiondisc::Layout(old.size()));
    MakeISO();
    SaveConfiguration("plain.iso", "ANOTHER DISC", 64);
    CMMCDrive* drive = fRecorder.Start(MmcSimMedium::CDR, Path("medium.bin"));
    ASSERT_NE(drive, nullptr);

    CCDROMDisc disc;
    TFSSpec file = Spec("plain.iso");
    ASSERT_EQ(disc.ChooseData(&file, nullptr), noErr);
    disc.SetForceCloseDisc(false);
    {
        StAcquireDevice held(drive->GetDeviceRef(), true);
        EXPECT_EQ(CodeOf([&] { disc.PrepareToWrite(); }), kSilentErr);
    }
    EXPECT_TRUE(fAlerts.AnyTextContains("continues the session “ANOTHER DISC”"));
    EXPECT_TRUE(fRecorder.Sim().GetState().trayOpen) << "the disc is ejected";
    EXPECT_EQ(fRecorder.Sim().GetState().disc.Sessions().size(), 2u);
}

} // namespace

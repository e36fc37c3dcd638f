// DVD discs written through the write pipeline to an MMC-3 recorder on the
// emulated drive, with the clock held still: the medium the drive exports
// is, byte for byte, what the image recorder writes for the same disc, and
// each kind of medium was reserved, stamped, formatted and closed as it
// needs.
#include "tests/recording/dvd/DVDTestSupport.h"

#include "iokit/mmcsim/MmcSimDVD.h"
#include "src/recording/mmc/CMMC3Drive.h"

#include <algorithm>

namespace {

using namespace dvdtest;

class DVDWriteTest : public DVDWriterTest {};

// Numbered sectors; the first read past `cancelAt` cancels the write, as
// the user's Stop button would.
class CancellingContent : public pipetest::SyntheticContent {
public:
    CancellingContent(long sectors, long cancelAt) : SyntheticContent(sectors, 2048), fCancelAt(cancelAt) {}
    OSErr ReadSectors(char* buffer, long count) override {
        if (fNext >= fCancelAt && !fCancelled && gRecorder) {
            fCancelled = true;
            gRecorder->CancelBurn();
        }
        return SyntheticContent::ReadSectors(buffer, count);
    }
    long fCancelAt;
    bool fCancelled = false;
};

TEST_F(DVDWriteTest, EachDVDMediumExportsWhatTheImageRecorderWrites) {
    struct Case {
        MmcSimMedium medium;
        long sectors;
        // The medium holds the disc's sectors, then zeros up to this.
        long blocks;
    } cases[] = {
        {MmcSimMedium::DVDR, 1000, 1008},
        {MmcSimMedium::DVDPlusR, 1024, 1024},
        {MmcSimMedium::DVDPlusRW, 1024, 1024},
        {MmcSimMedium::DVDRAM, 1024, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.medium));
        std::string image = ImageOf(c.sectors);
        ASSERT_EQ(image.size(), size_t(c.sectors) * 2048);
        image.resize(size_t(c.blocks) * 2048, '\0');

        ASSERT_NE(Start(Config(c.medium)), nullptr);
        auto disc = MakeDisc(c.sectors);
        EXPECT_EQ(WriteTo(gRecorder, disc.get()), 0);
        EXPECT_TRUE(fAlerts.Shown().empty());
        std::string medium = Exported();
        EXPECT_EQ(medium.size(), image.size());
        EXPECT_EQ(FirstDifference(medium, image), image.size()) << "the medium differs from the image";
        Stop();
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
    }
}

TEST_F(DVDWriteTest, ADVDMinusRIsReservedInECCBlocksAndStampedWithTheClock) {
    ASSERT_NE(Start(Config(MmcSimMedium::DVDR)), nullptr);
    auto disc = MakeDisc(1000);
    ASSERT_EQ(WriteTo(gRecorder, disc.get()), 0);

    auto reserves = Sent(0x53);
    ASSERT_EQ(reserves.size(), 1u);
    EXPECT_EQ(ReadBE32(reserves[0].data() + 5), 1008u);
    // Eight empty blocks after the data, written by the recorder itself.
    long written = 0;
    for (const auto& cdb : Sent(0x2A))
        written += ReadBE16(cdb.data() + 7);
    EXPECT_EQ(written, 1008);

    const std::vector<UInt8>& stamp = fSim->GetState().dvd.timeStamp;
    ASSERT_EQ(stamp.size(), 20u);
    EXPECT_EQ(ReadBE16(stamp.data()), 18);
    EXPECT_EQ(std::string(stamp.begin() + 6, stamp.end()), "20040305090702");

    // Page 05 as a DVD-R is written at once.
    const UInt8* page = fSim->GetState().writeParameters;
    EXPECT_EQ(page[2] & 0x0F, 2);
    EXPECT_EQ(page[3] & 0x0F, 5);
    EXPECT_EQ(page[4] & 0x0F, 8);
}

TEST_F(DVDWriteTest, ADVDPlusRClosesItsTrackThenTheSessionAndADVDPlusRWOnlyTheSession) {
    struct Case {
        MmcSimMedium medium;
        std::vector<UInt8> closings; // byte 2 of each CLOSE TRACK/SESSION, in order
        bool formats;
    } cases[] = {
        {MmcSimMedium::DVDPlusR, {0x01, 0x02}, false},
        {MmcSimMedium::DVDPlusRW, {0x02}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.medium));
        ASSERT_NE(Start(Config(c.medium)), nullptr);
        auto disc = MakeDisc(512);
        ASSERT_EQ(WriteTo(gRecorder, disc.get()), 0);
        std::vector<UInt8> closings;
        for (const auto& cdb : Sent(0x5B))
            closings.push_back(cdb[2]);
        EXPECT_EQ(closings, c.closings);
        if (!Sent(0x5B).empty() && c.closings.front() == 0x01) {
            EXPECT_EQ(Sent(0x5B)[0][5], 1) << "track 1";
        }
        EXPECT_EQ(Sent(0x04).size(), c.formats ? 1u : 0u) << "FORMAT UNIT";
        // Page 05 of sequential DVD+ writing.
        const UInt8* page = fSim->GetState().writeParameters;
        EXPECT_EQ(page[2] & 0x1F, 1) << "write type 1, no test write";
        EXPECT_EQ(page[3] & 0x0F, 4);
        EXPECT_FALSE(fSim->GetState().dvd.streaming.empty()) << "a streaming speed was chosen";
        Stop();
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
    }
}

TEST_F(DVDWriteTest, ACancelledRewritableWriteLeavesItsStartZeroAndNoFormatRunning) {
    for (MmcSimMedium medium : {MmcSimMedium::DVDPlusRW, MmcSimMedium::DVDRAM}) {
        SCOPED_TRACE(int(medium));
        // The cancel comes once the chunk pool's worth of sectors is
        // far behind, so the drive has been written to.
        MmcSimConfig config = Config(medium);
        config.capacity = 32768;
        ASSERT_NE(Start(config), nullptr);
        auto disc = MakeDisc(0, new CancellingContent(16000, 4000));
        WriteTo(gRecorder, disc.get());
        std::string medium_ = Exported();
        ASSERT_GE(medium_.size(), size_t(272) * 2048);
        EXPECT_EQ(FirstDifference(medium_.substr(0, 272 * 2048), std::string(272 * 2048, '\0')), 272u * 2048);
        EXPECT_GT(medium_.size(), size_t(300) * 2048) << "the cancel came after data was written";
        EXPECT_NE(MmcSimBackgroundFormatStatus(*fSim), 2);
        Stop();
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
    }
}

TEST_F(DVDWriteTest, AFolderWrittenToADVDPlusRWReadsBackAsAVolume) {
    // The numbered sectors carry no volume; a disc image of one does.
    std::string iso = Path("source.iso");
    std::filesystem::create_directories(fFolder / "tree" / "sub");
    std::ofstream(fFolder / "tree" / "sub" / "file.txt") << "DVD content\n";
    int status = -1;
    std::string out = RunCommand("xorriso -outdev '" + iso + "' -volid DVDTEST -map '" + Path("tree") +
                                     "' / -commit 2>&1",
                                 &status);
    ASSERT_EQ(status, 0) << out;
    long sectors = long(std::filesystem::file_size(iso) / 2048);

    // A content that hands over the image's blocks in order.
    class ImageContent : public pipetest::SyntheticContent {
    public:
        ImageContent(const std::string& path, long sectors) : SyntheticContent(sectors, 2048), fIn(path) {}
        OSErr ReadFirstSectors(char* buffer, long count) override {
            fIn.seekg(0);
            return ReadSectors(buffer, count);
        }
        OSErr ReadSectors(char* buffer, long count) override {
            fIn.read(buffer, count * 2048);
            return noErr;
        }
        std::ifstream fIn;
    };
    ASSERT_NE(Start(Config(MmcSimMedium::DVDPlusRW)), nullptr);
    auto disc = MakeDisc(0, new ImageContent(iso, sectors));
    ASSERT_EQ(WriteTo(gRecorder, disc.get()), 0);
    Exported();
    out = RunCommand("isoinfo -f -i '" + Path("disc.iso") + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("/SUB/FILE.TXT"), std::string::npos) << out;
}

} // namespace

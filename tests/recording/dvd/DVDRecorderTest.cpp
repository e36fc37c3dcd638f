// An MMC-3 recorder with DVD media on the emulated drive: the medium type
// it reports, its DVD write speeds, blanking DVD+RW and DVD-RAM, stopping a
// background format before ejecting, the DVD time stamp, and the vendor
// recorder's disc tattoo and high-quality audio.
#include "tests/recording/dvd/DVDTestSupport.h"

#include "files/volumes/FSVolumeDevice.h"
#include "iokit/mmcsim/MmcSimDVD.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/recording/mmc/CMMC3Drive.h"
#include "src/recording/mmc/UMMC3.h"

#include <set>

namespace {

using namespace dvdtest;

// These tests run the MMC-3 recorder against one emulated medium after another and judge it by
// what it returns, by the command blocks the drive logged and by the simulator's state. Start
// clears the log once the drive is ready, so Sent and Writes show just what the test itself set
// off. Commands that change the disc or its speed run inside a StAcquireDevice scope, while type,
// free space and eject calls also work without one. Loops end each round with Stop, after the last
// look at the simulator.
class DVDRecorderTest : public DVDWriterTest {
protected:
    CMMC3Drive* StartMMC3(const MmcSimConfig& config) { return Start<CMMC3Drive>(config); }

    // The first block and block count of every WRITE(10), in order.
    std::vector<std::pair<UInt32, UInt16>> Writes() {
        std::vector<std::pair<UInt32, UInt16>> writes;
        // WRITE(10) holds its first block big-endian in bytes 2 to 5 and its block count in bytes
        // 7 and 8.
        for (const auto& cdb : Sent(0x2A))
            writes.emplace_back(ReadBE32(cdb.data() + 2), ReadBE16(cdb.data() + 7));
        return writes;
    }
    // One round zeroes blocks 0 to 271: the bound 256 is included, which makes 17 writes of 16
    // blocks. Two rounds give 34 writes, and zero rounds an empty list, meaning that no write is
    // expected.
    static std::vector<std::pair<UInt32, UInt16>> DiscStartWrites(int rounds) {
        std::vector<std::pair<UInt32, UInt16>> writes;
        for (int round = 0; round < rounds; ++round)
            for (UInt32 first = 0; first <= 256; first += 16)
                writes.emplace_back(first, 16);
        return writes;
    }
};

// Rewritable and write-once discs share a type: DVD-R with DVD-RW, DVD+R with DVD+RW. The type
// alone therefore does not tell whether a disc can be blanked.
TEST_F(DVDRecorderTest, TheMediumTypeFollowsTheCurrentFeaturesInTheirOrder) {
    struct Case {
        MmcSimMedium medium;
        short type;
    } cases[] = {
        {MmcSimMedium::CDR, kMediaCD},
        {MmcSimMedium::DVDR, kMediaDVDMinusR},
        {MmcSimMedium::DVDRW, kMediaDVDMinusR},
        {MmcSimMedium::DVDPlusRW, kMediaDVDPlusR},
        {MmcSimMedium::DVDPlusR, kMediaDVDPlusR},
        // Random writable (feature 0x20) on a DVD-R writer.
        {MmcSimMedium::DVDRAM, kMediaDVDRAM},
        {MmcSimMedium::DVDROM, kMediaOtherDVD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.medium));
        CMMC3Drive* drive = StartMMC3(Config(c.medium));
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(drive->GetMediaType(), c.type);
        Stop();
    }
}

TEST_F(DVDRecorderTest, ADVDPlusRWFeatureWithoutItsWriteBitDropsTheWriter) {
    // The rule below counts from the start of the GET CONFIGURATION reply: 8 bytes of header plus
    // byte 4 of the first feature give offset 12. It has to be in the configuration before the
    // drive is created from it.
    MmcSimConfig config = Config(MmcSimMedium::DVDPlusRW);
    // Byte 4 of every single feature asked for reads 0: the DVD+RW one loses
    // its Write bit.
    config.faultRules = {"garble 0x46 12 00"};
    CMMC3Drive* drive = StartMMC3(config);
    ASSERT_NE(drive, nullptr);
    EXPECT_FALSE(drive->WritesDVDPlusRW());
    EXPECT_NE(drive->GetMediaType(), kMediaDVDPlusR);
}

TEST_F(DVDRecorderTest, SetStreamingSendsTheDescriptorOfTheSpeedOrElseTheFirst) {
    CMMC3Drive* drive = StartMMC3(Config(MmcSimMedium::DVDR));
    ASSERT_NE(drive, nullptr);
    ASSERT_TRUE(drive->UsesStreamingSpeeds());
    StAcquireDevice held(drive->GetDeviceRef(), true);
    tWriteSpeedData speeds;
    ASSERT_EQ(UMMC3::GetWriteSpeeds(drive->GetDeviceRef(), speeds), 0);
    ASSERT_GE(speeds.Count(), 2);
    // The speed is taken from the drive's own second descriptor, so the test does not depend on
    // the speeds the simulator offers. The other case, 99, matches no descriptor and must fall
    // back to the first.
    short second = UMMC3::WriteSpeedDescriptorToSpeed(speeds.Descriptor(1), true);
    struct Case {
        short speed;
        short descriptor;
    } cases[] = {{second, 1}, {99, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(drive->SetSpeed(c.speed, kMediaDVDMinusR, true), 0);
        const std::vector<UInt8>& sent = fSim->GetState().dvd.streaming;
        // The SET STREAMING descriptor is 28 bytes long, with the write size big-endian in bytes
        // 20 to 23.
        ASSERT_EQ(sent.size(), 28u);
        EXPECT_EQ(ReadBE32(sent.data() + 20), speeds.Descriptor(c.descriptor).WriteSpeed()) << "write size";
    }
}

TEST_F(DVDRecorderTest, BlankingADVDPlusRWFormatsItAndStopsTheFormatAfterwards) {
    struct Case {
        unsigned char type;
        size_t formats;
        int startRounds;
    } cases[] = {
        {0, 2, 0}, // full: format, wait for it, format again
        {1, 1, 1}, // quick: format, then zero the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        CMMC3Drive* drive = StartMMC3(Config(MmcSimMedium::DVDPlusRW));
        ASSERT_NE(drive, nullptr);
        {
            StAcquireDevice held(drive->GetDeviceRef(), true);
            EXPECT_EQ(drive->Blank(c.type, 0), 0);
        }
        EXPECT_TRUE(fAlerts.Shown().empty());
        EXPECT_EQ(Sent(0x04).size(), c.formats);
        // A full blanking relies on formatting alone and writes no block; a quick one writes
        // blocks 0 to 271 once.
        EXPECT_EQ(Writes(), DiscStartWrites(c.startRounds));
        auto closes = Sent(0x5B);
        ASSERT_FALSE(closes.empty());
        // Byte 2 of the last CLOSE TRACK/SESSION is its close function; 0 stops a DVD+RW
        // background format.
        EXPECT_EQ(closes.back()[2], 0) << "the background format is stopped";
        // Status 2 means that the format is still running. Both kinds of blanking must end with it
        // at rest.
        EXPECT_NE(MmcSimBackgroundFormatStatus(*fSim), 2);
        // Only the full blanking waits between its two formats. The wait passes on the virtual
        // clock, so it costs the test no real time.
        if (c.type == 0) {
            // The first format was waited for: a disc information every 5 s.
            EXPECT_GE(Sent(0x51).size(), size_t(kMmcSimFormatNanos / 5000000000LL));
        }
        Stop();
    }
}

TEST_F(DVDRecorderTest, BlankingADVDRAMZeroesTheWholeDiscOrItsStart) {
    struct Case {
        unsigned char type;
        std::vector<std::pair<UInt32, UInt16>> writes;
    } cases[] = {
        {0, {}},
        {1, DiscStartWrites(2)},
    };
    // The full case is filled in here because it depends on the capacity: 4096 / 16 = 256 writes,
    // the last at block 4080.
    for (UInt32 first = 0; first < kCapacity; first += 16)
        cases[0].writes.emplace_back(first, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        CMMC3Drive* drive = StartMMC3(Config(MmcSimMedium::DVDRAM));
        ASSERT_NE(drive, nullptr);
        {
            StAcquireDevice held(drive->GetDeviceRef(), true);
            EXPECT_EQ(drive->Blank(c.type, 0), 0);
        }
        EXPECT_EQ(Writes(), c.writes);
        std::string medium = Exported();
        // The zeros are as long as the export, so a result equal to that length means no byte
        // differs from zero.
        EXPECT_EQ(FirstDifference(medium, std::string(medium.size(), '\0')), medium.size());
        Stop();
    }
}

// A volume of the disc mounted on the system: the scratch folder's volume,
// said to lie on the emulated drive's medium.
class StVolumeOnDrive {
public:
    // Looks up the volume that holds the folder and names the emulated drive's medium as its
    // device, so that the recorder takes the volume for one mounted from its disc.
    explicit StVolumeOnDrive(const std::string& folder) : fVolume(TFSSpec(folder.c_str()).GetVolume()) {
        FSTestingSetVolumeDeviceName(fVolume, "mmcsim0");
    }
    // The name is set on the volume, not on this object, so it must be taken back or later cases
    // would still find a mounted disc.
    ~StVolumeOnDrive() { FSTestingSetVolumeDeviceName(fVolume, nullptr); }
    // A copy would take the name back when it is destroyed, while the original still counts on it.
    StVolumeOnDrive(const StVolumeOnDrive&) = delete;
    StVolumeOnDrive& operator=(const StVolumeOnDrive&) = delete;

private:
    short fVolume;
};

TEST_F(DVDRecorderTest, RewritableDiscsWithAMountedVolumeHaveNoFreeSpace) {
    struct Case {
        MmcSimMedium medium;
        bool emptiedByAVolume;
    } cases[] = {
        {MmcSimMedium::DVDPlusRW, true},
        {MmcSimMedium::DVDRAM, true},
        {MmcSimMedium::DVDR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.medium));
        CMMC3Drive* drive = StartMMC3(Config(c.medium));
        ASSERT_NE(drive, nullptr);
        long free = -1;
        ASSERT_EQ(drive->GetFreeSpace(&free), 0);
        EXPECT_GT(free, 0);
        {
            // The volume counts as mounted until the end of this scope; the query after it must
            // see the room again.
            StVolumeOnDrive mounted(fFolder.string());
            ASSERT_EQ(drive->GetFreeSpace(&free), 0);
            if (c.emptiedByAVolume) EXPECT_EQ(free, 0);
            else EXPECT_GT(free, 0);
        }
        ASSERT_EQ(drive->GetFreeSpace(&free), 0);
        EXPECT_GT(free, 0) << "the room comes back once the volume is gone";
        Stop();
    }
}

TEST_F(DVDRecorderTest, EjectingAFormattingDVDPlusRWStopsTheFormatFirst) {
    for (bool waited : {true, false}) {
        SCOPED_TRACE(waited ? "synchronous" : "immediate");
        CMMC3Drive* drive = StartMMC3(Config(MmcSimMedium::DVDPlusRW));
        ASSERT_NE(drive, nullptr);
        {
            StAcquireDevice held(drive->GetDeviceRef(), true);
            // The call returns while the format goes on in the background, which is the state the
            // ejection has to deal with. The assertion on status 2 below makes sure of it.
            ASSERT_EQ(drive->DVDPlusRWFormat(false, false), 0);
        }
        ASSERT_EQ(MmcSimBackgroundFormatStatus(*fSim), 2);
        // Drops the commands of the format, so the log holds only what the ejection sends.
        fSim->ClearCommandLog();
        if (waited)
            drive->EjectSynchronous();
        else
            drive->Eject();
        std::vector<UInt8> order;
        // Keeps the close (0x5B) and START STOP UNIT (0x1B) in the order sent and passes over
        // other commands. Exactly one of each is expected, the close first.
        for (const auto& cdb : fSim->CommandLog())
            if (cdb[0] == 0x5B || cdb[0] == 0x1B) order.push_back(cdb[0]);
        ASSERT_EQ(order.size(), 2u);
        EXPECT_EQ(order[0], 0x5B);
        EXPECT_EQ(order[1], 0x1B);
        EXPECT_EQ(MmcSimBackgroundFormatStatus(*fSim), 1) << "stopped before it completed";
        Stop();
    }
}

TEST(DVDTimeStamp, DigitsOfTheDateAndTimeFollowTheLength) {
    struct Case {
        std::int64_t seconds;
        const char* digits;
    } cases[] = {
        {1078477622, "20040305090702"},
        {978307199, "20001231235959"},
        {951782400, "20000229000000"},
    };
    for (const Case& c : cases) {
        UInt8 stamp[20];
        CMMC3Drive::MakeTimeStamp(c.seconds, stamp);
        // The length leaves out its own two bytes: 4 zero bytes and 14 digits make 18, in a stamp
        // of 20.
        EXPECT_EQ(ReadBE16(stamp), 18);
        EXPECT_EQ(ReadBE32(stamp + 2), 0u);
        // The digits fill the stamp to its last byte with no terminating zero, so the string is
        // built with an explicit length.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(stamp) + 6, 14), c.digits);
    }
}

// Gives the emulated drive the vendor and product names under which the recorder offers the tattoo
// and high-quality audio.
class VendorRecorderTest : public DVDRecorderTest {
protected:
    MmcSimConfig VendorConfig(MmcSimMedium medium) {
        MmcSimConfig config = Config(medium);
        config.identity.vendor = "YAMAHA";
        config.identity.product = "CRW-F1";
        return config;
    }
};

TEST_F(VendorRecorderTest, TheTattooIsSentInRoundedPiecesAndClosedAtTheEndValue) {
    CMMC3Drive* drive = StartMMC3(VendorConfig(MmcSimMedium::CDR));
    ASSERT_NE(drive, nullptr);
    ASSERT_TRUE(drive->HasDiscTattoo());
    ASSERT_TRUE(drive->IsMMCATAPI()) << "pieces round to 2048 bytes";
    // A reference to the simulator's live state: the values set here are what the drive answers
    // with, and bufferWrites fills up as the tattoo is sent.
    MmcSimDVDState& dvd = fSim->GetState().dvd;
    dvd.tattoo = true;
    dvd.tattooFirst = 0x1234;
    dvd.tattooSecond = 0x00056789;
    long first = 0, second = 0;
    ASSERT_EQ(drive->GetDiscTattooInfo(first, second), 0);
    EXPECT_EQ(first, 0x1234);
    EXPECT_EQ(second, 0x56789);

    // Two full pieces and a remainder of 5000 bytes, which rounds up to 3 * 2048 = 6144.
    std::vector<char> image(20480 * 2 + 5000, 'x');
    {
        StAcquireDevice held(drive->GetDeviceRef(), true);
        ASSERT_EQ(drive->TattooDisc(7, 99, image.data(), long(image.size())), 0);
    }
    struct Piece {
        // The length field counts units of 2048 bytes, so 20480 bytes give 10. The first piece
        // carries the start value 7 as its offset, the following ones 0, and an empty last write
        // carries the end value 99.
        UInt32 offset, lengthField, bytes;
    } expected[] = {{7, 10, 20480}, {0, 10, 20480}, {0, 3, 6144}, {99, 0, 0}};
    // Must stop the test on a mismatch, because the loop indexes the expected pieces by the number
    // actually sent.
    ASSERT_EQ(dvd.bufferWrites.size(), std::size(expected));
    for (size_t i = 0; i < dvd.bufferWrites.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dvd.bufferWrites[i].offset, expected[i].offset);
        EXPECT_EQ(dvd.bufferWrites[i].lengthField, expected[i].lengthField);
        EXPECT_EQ(dvd.bufferWrites[i].bytes, expected[i].bytes);
    }
}

// The medium keeps the rings it was sent, without the last piece's padding,
// where the export tool finds them.
TEST_F(VendorRecorderTest, ThePrintedRingsStayOnTheMedium) {
    MmcSimConfig config = VendorConfig(MmcSimMedium::CDR);
    config.capabilities.tattoo = true;
    config.capabilities.tattooInner = 250;
    config.capabilities.tattooOuter = 570;
    CMMC3Drive* drive = StartMMC3(config);
    ASSERT_NE(drive, nullptr);
    long inner = 0, outer = 0;
    ASSERT_EQ(drive->GetDiscTattooInfo(inner, outer), 0);
    EXPECT_EQ(inner, 250);
    EXPECT_EQ(outer, 570);
    // Eleven rings, 311 - 300, of 3744 bytes make 41184 bytes: two pieces of 20480 and 224 bytes
    // more. The last piece is padded to 2048, and the size check below shows that the padding is
    // not kept.
    std::vector<char> rings(11 * 3744);
    // The pattern repeats every 251 bytes, which does not divide the piece size, so swapped or
    // shifted pieces would not compare equal.
    for (size_t i = 0; i < rings.size(); ++i) rings[i] = char(i * 7 % 251);
    {
        StAcquireDevice held(drive->GetDeviceRef(), true);
        ASSERT_EQ(drive->TattooDisc(300, 311, rings.data(), long(rings.size())), 0);
    }
    UInt32 first = 0, last = 0;
    std::vector<UInt8> kept;
    ASSERT_TRUE(fSim->GetState().disc.ReadTattoo(&first, &last, &kept));
    EXPECT_EQ(first, 300u);
    EXPECT_EQ(last, 311u);
    ASSERT_EQ(kept.size(), rings.size());
    EXPECT_EQ(std::memcmp(kept.data(), rings.data(), rings.size()), 0);
}

// Both conditions are needed: the vendor's drive without write type 8 is turned down, and so is
// another vendor's drive that takes it.
TEST_F(VendorRecorderTest, HighQualityAudioOnlyOnTheVendorsDriveTakingWriteType8) {
    struct Case {
        const char* vendor;
        bool takesType8;
        bool expected;
    } cases[] = {
        {"YAMAHA", true, true},
        {"YAMAHA", false, false},
        {"KAVOR", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + (c.takesType8 ? " type 8" : ""));
        MmcSimConfig config = VendorConfig(MmcSimMedium::CDR);
        // Replaces only the vendor and leaves the product name, so the third case differs from the
        // first in the vendor alone.
        config.identity.vendor = c.vendor;
        config.capabilities.highQualityAudio = c.takesType8;
        CMMC3Drive* drive = StartMMC3(config);
        ASSERT_NE(drive, nullptr);
        long lastLeadOut = -1;
        long long speeds = 0;
        EXPECT_EQ(drive->HasHighQualityAudio(&lastLeadOut, &speeds), c.expected);
        // The lead-out is checked only where the feature is found; it then equals the configured
        // capacity, 4096.
        if (c.expected) {
            EXPECT_EQ(lastLeadOut, long(kCapacity));
        }
        // The page is back at rest afterwards.
        EXPECT_NE(fSim->GetState().writeParameters[2] & 0x0F, 8);
        Stop();
    }
}

} // namespace

// What the emulated recorder says it can do: page 2A and its speeds after
// SET CD SPEED, GET PERFORMANCE, GET CONFIGURATION with the features of the
// configured profiles, READ BUFFER CAPACITY, and the settings behind them.
#include "MmcSimTestSupport.h"

#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimSettings.h"

#include <map>

namespace {

// Sends raw command blocks to an emulated drive and checks its replies at fixed byte offsets. Each
// test describes a drive with MmcSimCapabilities, makes it with a medium, and reads answers
// through Ask, or through Send where the status or a refusal matters. Feature replies pass through
// DecodeFeatures, which checks their structure before the tests look at single features. Numbers
// in the replies are big-endian, and the length fields at their start do not count themselves. The
// last test covers the text settings from which such capabilities are read.
struct FeatureSeen {
    UInt8 flags; // version, persistent, current
    std::vector<UInt8> body;
};

// Feature code to descriptor, checking the codes ascend and the lengths add up.
std::map<UInt16, FeatureSeen> DecodeFeatures(const std::vector<UInt8>& reply) {
    std::map<UInt16, FeatureSeen> features;
    EXPECT_GE(reply.size(), 8u);
    EXPECT_EQ(ReadBE32(reply.data()), reply.size() - 4);
    // Starts below zero so that feature code 0 passes the ascending check.
    int previous = -1;
    std::size_t at = 8;
    while (at + 4 <= reply.size()) {
        UInt16 code = ReadBE16(reply.data() + at);
        EXPECT_GT(int(code), previous);
        previous = code;
        // A descriptor is a two-byte code, a flags byte, a length byte and then the body; the
        // length counts the body alone.
        std::size_t size = reply[at + 3];
        EXPECT_LE(at + 4 + size, reply.size());
        features[code] = {reply[at + 2],
                          std::vector<UInt8>(reply.begin() + at + 4, reply.begin() + at + 4 + size)};
        at += 4 + size;
    }
    // Ending exactly at the reply's size shows that no partial descriptor is left over.
    EXPECT_EQ(at, reply.size());
    return features;
}

// Offsets count from the page's first byte, so word 18 is read from byte 26 of the reply.
UInt16 PageWord(const std::vector<UInt8>& modeSense, int offset) {
    return ReadBE16(modeSense.data() + 8 + offset); // after the 8-byte header, no block descriptor
}

} // namespace

TEST_F(MmcSimTest, CapabilitiesPageSpeedsFollowSetCDSpeed) {
    MmcSimCapabilities sixteen;
    sixteen.maxCDSpeed = 16;
    auto drive = MakeDrive(MmcSimMedium::CDR, {}, sixteen);
    // MODE SENSE for page 2A, with block descriptors disabled so that the page directly follows
    // the header. The lambda asks again on each call, because the page changes with the speed.
    auto page = [&] { return Ask(*drive, {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 64, 0}); };
    // 16 × 176.4 is 2822.4, reported as 2822. Word 18 is the fastest speed and word 20 the current
    // one.
    EXPECT_EQ(PageWord(page(), 18), 2822) << "16x";
    EXPECT_EQ(PageWord(page(), 20), 2822);

    struct Case {
        UInt16 asked, current;
    };
    // The program asks (n × 176400 + 999) / 1000 for n×; the drive takes the
    // fastest speed it has at or below, the slowest when there is none.
    const Case cases[] = {{1764, 1764}, {2000, 1764},   {2117, 2117},  {706, 706},
                          {100, 176},   {0xFFFF, 2822}, {0xFFF0, 2822}};
    for (const Case& c : cases) {
        // The read speed is left at 0xFFFF; the next two bytes carry the write speed. 2000 lies
        // between 10x (1764) and 12x (2117) and gives 1764, while 100 is below 1x and gives 176.
        Send(*drive, {0xBB, 0, 0xFF, 0xFF, UInt8(c.asked >> 8), UInt8(c.asked), 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(PageWord(page(), 20), c.current) << c.asked;
        // The fastest speed must not move when the current one does.
        EXPECT_EQ(PageWord(page(), 18), 2822) << c.asked;
    }
    std::vector<UInt8> bits = page();
    EXPECT_EQ(bits[8 + 3] & 0x07, 0x07) << "writes CD-R and CD-RW, test write";
    EXPECT_EQ(PageWord(bits, 12), 2048) << "buffer in KiB";

    WriteFile("medium.bin", "");
    auto dvd = MakeDrive(MmcSimMedium::DVDR);
    // One DVD speed step counts as 1385 kB/s, so 8x reads as 11080.
    EXPECT_EQ(ReadBE16(Ask(*dvd, {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 64, 0}).data() + 8 + 18), 8 * 1385);
}

TEST_F(MmcSimTest, PerformanceListsWriteSpeedsFastestFirst) {
    MmcSimCapabilities twelve;
    twelve.maxCDSpeed = 12;
    auto drive = MakeDrive(MmcSimMedium::CDR, {}, twelve);
    // Byte 9 allows 25 descriptors and byte 10 asks for write speeds. The 408 bytes are the 8-byte
    // header and 25 descriptors of 16 bytes.
    std::vector<UInt8> speeds = Ask(*drive, {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 25, 0x03, 0}, 408);
    ASSERT_EQ(speeds.size(), 8u + 6 * 16) << "12, 10, 8, 4, 2, 1";
    EXPECT_EQ(ReadBE32(speeds.data()), speeds.size() - 4);
    const UInt32 rates[] = {2117, 1764, 1411, 706, 353, 176};
    for (int i = 0; i < 6; ++i) {
        const UInt8* d = speeds.data() + 8 + 16 * i;
        // The last block's address, one less than the number of blocks.
        EXPECT_EQ(ReadBE32(d + 4), 359848u) << "to the end of the medium";
        EXPECT_EQ(ReadBE32(d + 12), rates[i]) << i;
        // Rounding a rate back to its multiple must give whole speeds: (2117 + 86) / 172 is 12 and
        // (176 + 86) / 172 is 1 in integer division.
        EXPECT_EQ((ReadBE32(d + 12) + 86) / 172, std::vector<UInt32>({12, 10, 8, 4, 2, 1})[i]);
    }
    EXPECT_EQ(Ask(*drive, {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0x03, 0}, 408).size(), 8u + 2 * 16)
        << "at most two";

    // Type 0 with the write bit set gives a single nominal descriptor: 8 + 16 bytes.
    std::vector<UInt8> nominal = Ask(*drive, {0xAC, 0x04, 0, 0, 0, 0, 0, 0, 0, 1, 0x00, 0});
    ASSERT_EQ(nominal.size(), 24u);
    EXPECT_EQ(nominal[4] & 0x02, 0x02) << "write performance";
    EXPECT_EQ(ReadBE32(nominal.data() + 8 + 12), 2117u);

    std::vector<UInt8> reply(408);
    // Type 5 is refused as an invalid field in the command: sense key 5, code 0x24.
    EXPECT_EQ(KeyCodes(Send(*drive, {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 25, 0x05, 0}, &reply)),
              (std::vector<UInt8>{5, 0x24, 0}));
}

TEST_F(MmcSimTest, OlderDriveRefusesTheMmc3Commands) {
    MmcSimCapabilities older;
    older.mmc3 = false;
    auto drive = MakeDrive(MmcSimMedium::CDR, {}, older);
    std::vector<UInt8> reply(408);
    // Code 0x20 says that the command itself is unknown, unlike 0x24, which objects to one of its
    // fields.
    EXPECT_EQ(KeyCodes(Send(*drive, {0x46, 0x02, 0, 0, 0, 0, 0, 1, 4, 0}, &reply)),
              (std::vector<UInt8>{5, 0x20, 0}));
    EXPECT_EQ(KeyCodes(Send(*drive, {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 25, 0x03, 0}, &reply)),
              (std::vector<UInt8>{5, 0x20, 0}));
}

TEST_F(MmcSimTest, ConfigurationCarriesTheFeaturesOfTheConfiguredProfiles) {
    struct Case {
        const char* name;
        std::vector<UInt16> profiles;
        MmcSimMedium medium;
        std::vector<UInt16> present;
        std::vector<UInt16> current;
        std::vector<UInt16> absent;
    };
    // A feature may stand under both present and absent: the DVD+RW case lists 0x0020 because the
    // drive has it, but not as current with that disc.
    const Case cases[] = {
        {"CD-RW writer with a CD-RW",
         {0x000A, 0x0009, 0x0008},
         MmcSimMedium::CDRW,
         {0x0000, 0x001E, 0x002D, 0x002E, 0x0107},
         {0x002D, 0x002E, 0x0107},
         {0x001F, 0x0020, 0x002A, 0x002F, 0x0030}},
        {"DVD writer with a DVD+RW",
         {0x0012, 0x001A, 0x001B, 0x0011, 0x0010, 0x0009},
         MmcSimMedium::DVDPlusRW,
         {0x001F, 0x0020, 0x002A, 0x002B, 0x002D, 0x002F},
         {0x001F, 0x002A},
         {0x0020, 0x002B, 0x002D, 0x002F, 0x0031}},
        {"DVD-R writer with a DVD-R",
         {0x0011, 0x0014, 0x0010},
         MmcSimMedium::DVDR,
         {0x001F, 0x002F},
         {0x001F, 0x002F},
         {0x002A, 0x002D}},
        {"double-density writer",
         {0x0022, 0x0021, 0x0020, 0x000A, 0x0009},
         MmcSimMedium::CDR,
         {0x0030, 0x0031, 0x0032, 0x002D},
         {0x002D},
         {0x0030, 0x0031, 0x0032}},
    };
    for (const Case& c : cases) {
        MmcSimCapabilities capabilities;
        capabilities.profiles = c.profiles;
        WriteFile("medium.bin", "");
        auto drive = MakeDrive(c.medium, {}, capabilities);
        std::vector<UInt8> reply = Ask(*drive, {0x46, 0, 0, 0, 0, 0, 0, 0x10, 0, 0}, 4096);
        std::map<UInt16, FeatureSeen> features = DecodeFeatures(reply);
        for (UInt16 code : c.present)
            EXPECT_TRUE(features.count(code)) << c.name << " has " << code;
        // Looking up a missing code adds an entry with flags 0, so the current check fails plainly
        // instead of reading nothing.
        for (UInt16 code : c.current)
            EXPECT_EQ(features[code].flags & 0x01, 1) << c.name << " current " << code;
        // Absent is met in two ways: the feature is not listed, or it is listed without its
        // current bit.
        for (UInt16 code : c.absent)
            EXPECT_TRUE(!features.count(code) || !(features[code].flags & 1)) << c.name << " lacks " << code;
        const std::vector<UInt8>& list = features[0x0000].body;
        // The profile list takes four bytes per profile and keeps the configured order, so it can
        // be compared index by index.
        ASSERT_EQ(list.size(), 4 * c.profiles.size()) << c.name;
        for (std::size_t i = 0; i < c.profiles.size(); ++i)
            EXPECT_EQ(ReadBE16(list.data() + 4 * i), c.profiles[i]) << c.name;
        // Bytes 6 and 7 of the header hold the current profile, which comes from the disc and not
        // from the drive's list.
        EXPECT_EQ(ReadBE16(reply.data() + 6), drive->GetState().disc.Profile()) << c.name;

        // Only current features with RT 1.
        for (const auto& [code, feature] :
             DecodeFeatures(Ask(*drive, {0x46, 1, 0, 0, 0, 0, 0, 0x10, 0, 0}, 4096)))
            EXPECT_EQ(feature.flags & 0x01, 1) << c.name << " " << code;
    }
}

TEST_F(MmcSimTest, WriteFeatureBodiesTellTestWriteRewritableAndStreaming) {
    auto drive = MakeDrive(MmcSimMedium::CDRW);
    std::map<UInt16, FeatureSeen> features =
        DecodeFeatures(Ask(*drive, {0x46, 0, 0, 0, 0, 0, 0, 0x10, 0, 0}, 4096));
    ASSERT_EQ(features[0x002D].body.size(), 4u);
    EXPECT_EQ(features[0x002D].body[0] & 0x06, 0x06) << "test write, CD-RW";
    EXPECT_EQ(ReadBE16(features[0x002D].body.data() + 2) & 0x2D01, 0x2D01) << "block types 0, 8, 10, 11, 13";
    EXPECT_EQ(features[0x002E].body[0] & 0x24, 0x24) << "session at once, test write";
    EXPECT_EQ(features[0x002A].body[0] & 0x01, 0x01) << "DVD+RW write";
    EXPECT_EQ(features[0x0107].body[0] & 0x0A, 0x0A) << "SET CD SPEED and write speed descriptors";
    // With RT 2 the reply holds the one feature asked for: 8 bytes of header, 4 of descriptor head
    // and 4 of body.
    std::vector<UInt8> one = Ask(*drive, {0x46, 0x02, 0x01, 0x07, 0, 0, 0, 0, 64, 0});
    ASSERT_EQ(one.size(), 16u);
    EXPECT_EQ(ReadBE16(one.data() + 8), 0x0107);
}

TEST_F(MmcSimTest, WriteBufferFillsWithWritesAndDrainsAtTheWriteSpeed) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    // Checks the buffer's total size on each call and returns the blank part, both in bytes.
    auto blank = [&] {
        std::vector<UInt8> reply = Ask(*drive, {0x5C, 0, 0, 0, 0, 0, 0, 0, 12, 0});
        EXPECT_EQ(ReadBE32(reply.data() + 4), 2048u * 1024);
        return ReadBE32(reply.data() + 8);
    };
    EXPECT_EQ(blank(), 2048u * 1024);
    std::vector<UInt8> blocks(100 * 2048, 7);
    ASSERT_EQ(Send(*drive, {0x2A, 0, 0, 0, 0, 0, 0, 0, 100, 0}, nullptr, &blocks).taskStatus,
              kSCSITaskStatus_GOOD);
    // 100 blocks are 204800 bytes, so the blank part falls from 2097152 to 1892352.
    EXPECT_EQ(blank(), 2048u * 1024 - blocks.size());
    fClock.Advance(10 * 1000000LL); // 10 ms at 7056 kB/s: 70560 bytes
    EXPECT_EQ(blank(), 2048u * 1024 - blocks.size() + 70560);
    std::vector<UInt8> inBlocks = Ask(*drive, {0x5C, 0x01, 0, 0, 0, 0, 0, 0, 12, 0});
    // Bit 0 of byte 1 asks for blocks instead of bytes: 1962912 / 2048 gives 958, the part block
    // dropped.
    EXPECT_EQ(ReadBE32(inBlocks.data() + 8), (2048u * 1024 - blocks.size() + 70560) / 2048);
    // A second drains far more than the 134240 bytes left, and the blank part must stop at the
    // buffer's size.
    fClock.Advance(1000000000LL);
    EXPECT_EQ(blank(), 2048u * 1024);
}

TEST_F(MmcSimTest, SettingsChooseLevelSpeedAndProfiles) {
    std::vector<MmcSimConfig> configs;
    std::string error;
    // The profiles mix hexadecimal and decimal, and the product name keeps its inner space.
    ASSERT_TRUE(MmcSimReadSettings("[recorder]\nmedium = m\nmmc3 = no\nmax speed = 24\nmax dvd speed = 4\n"
                                   "profiles = 0x000A, 9\nvendor = MAKER\nproduct = BURNER 24\n",
                                   "/tmp", &configs, &error))
        << error;
    ASSERT_EQ(configs.size(), 1u);
    const MmcSimCapabilities& can = configs[0].capabilities;
    EXPECT_FALSE(can.mmc3);
    EXPECT_EQ(can.maxCDSpeed, 24);
    EXPECT_EQ(can.maxDVDSpeed, 4);
    EXPECT_EQ(can.profiles, (std::vector<UInt16>{0x000A, 0x0009}));
    EXPECT_EQ(configs[0].identity.product, "BURNER 24");
    // Each line is added to a section that is otherwise complete, so it alone must cause the
    // failure. They cover zero, negative, non-numeric and empty values, a gap in a list, and
    // 0x10000, which does not fit 16 bits.
    for (const char* bad : {"mmc3 = maybe", "max speed = 0", "max speed = -4", "max dvd speed = x",
                            "profiles = ", "profiles = 0x0009,,0x000A", "profiles = 0x10000"}) {
        std::vector<MmcSimConfig> none;
        EXPECT_FALSE(
            MmcSimReadSettings(std::string("[recorder]\nmedium = m\n") + bad + "\n", "/tmp", &none, &error))
            << bad;
    }
}

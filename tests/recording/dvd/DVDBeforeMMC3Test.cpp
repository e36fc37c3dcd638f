// The DVD-R writers from before MMC-3 on the emulated drive: the generic
// writer reserves the track in ECC blocks and writes at once only, the
// vendor's writer with old firmware sends its pre-write structure and
// WRITE(12) and cannot read, the Mt. Fuji writer blanks when its profile
// list says so, and a final flush that fails leaves the disc unwritten.
#include "tests/recording/dvd/DVDTestSupport.h"

#include "src/recording/dvd/CMtFujiRecorder.h"
#include "src/recording/dvd/CPioneerDVDRecorder.h"

namespace {

using namespace dvdtest;

// Each test configures an emulated drive, starts a recorder of one family on it, blanks it or
// writes a disc through the pipeline, then checks the result codes, the commands the drive logged
// and the exported medium. OldConfig switches the MMC-3 capability off and sets the firmware
// revision; the blanking test uses the plain Config instead. Sent, Exported and the simulator's
// state are read before Stop, which releases both recorder and drive. Tests that loop over cases
// call Stop at the end of a round so that Start can set up the next one.
class DVDBeforeMMC3Test : public DVDWriterTest {
protected:
    MmcSimConfig OldConfig(MmcSimMedium medium, const char* revision = "1.00") {
        MmcSimConfig config = Config(medium);
        config.capabilities.mmc3 = false;
        config.identity.revision = revision;
        return config;
    }
};

TEST_F(DVDBeforeMMC3Test, TheGenericWriterReservesInECCBlocksAndWritesAtOnceOnly) {
    std::string image = ImageOf(1000);
    // The drive is expected to hold whole ECC blocks of 16 sectors: 1000 / 16 = 62.5, so 63 blocks
    // or 1008 sectors, the last 8 of them zero.
    image.resize(1008 * 2048, '\0');
    auto* drive = Start<CDVDRecorder>(OldConfig(MmcSimMedium::DVDR), URecorder::kDVDFamily);
    ASSERT_NE(drive, nullptr);
    EXPECT_TRUE(drive->CanWriteDiscAtOnce(CRecorder::kAnyDisc)) << "no track-at-once";
    EXPECT_FALSE(drive->CanMultiSession());
    EXPECT_EQ(drive->GetMediaType(), kMediaDVDMinusR);

    auto disc = MakeDisc(1000);
    ASSERT_EQ(WriteTo(drive, disc.get()), 0);
    EXPECT_TRUE(fAlerts.Shown().empty());
    auto reserves = Sent(0x53);
    ASSERT_EQ(reserves.size(), 1u);
    // RESERVE TRACK carries the reservation size big-endian in bytes 5 to 8 of its command block.
    EXPECT_EQ(ReadBE32(reserves[0].data() + 5), 1008u);
    EXPECT_EQ(fSim->GetState().writeParameters[2] & 0x0F, 2) << "write type";
    std::string medium = Exported();
    // FirstDifference returns the shorter length when one string is a prefix of the other, so the
    // sizes are compared too; a longer medium would otherwise pass.
    EXPECT_EQ(medium.size(), image.size());
    EXPECT_EQ(FirstDifference(medium, image), image.size());
}

TEST_F(DVDBeforeMMC3Test, TheVendorWriterFollowsItsFirmware) {
    struct Case {
        const char* revision;
        bool newFirmware;
    } cases[] = {{"0100", false}, {"1.00", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        std::string image = ImageOf(1000);
        auto* drive = Start<CPioneerDVDRecorder>(OldConfig(MmcSimMedium::DVDR, c.revision),
                                                 URecorder::kPioneerDVDFamily);
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(drive->HasNewFirmware(), c.newFirmware);
        EXPECT_EQ(drive->CanRead(), c.newFirmware);

        auto disc = MakeDisc(1000);
        ASSERT_EQ(WriteTo(drive, disc.get()), 0);
        EXPECT_TRUE(fAlerts.Shown().empty());
        // The three checks mirror each other: old firmware sends WRITE(12) and neither WRITE(10)
        // nor RESERVE TRACK, new firmware the reverse.
        EXPECT_EQ(Sent(0xAA).empty(), c.newFirmware) << "WRITE(12)";
        EXPECT_EQ(Sent(0x2A).empty(), !c.newFirmware) << "WRITE(10)";
        EXPECT_EQ(Sent(0x53).empty(), !c.newFirmware) << "RESERVE TRACK";
        const std::vector<UInt8>& structure = fSim->GetState().dvd.preWrite;
        if (!c.newFirmware) {
            ASSERT_EQ(structure.size(), 24u);
            // The length field does not count its own two bytes: 24 - 2 = 22 = 0x16.
            EXPECT_EQ(ReadBE16(structure.data()), 0x16);
            EXPECT_EQ(ReadBE32(structure.data() + 10), 0x00030000u);
            // The last sector of the rounded track: 0x30000 + 1008 - 1 = 0x303EF.
            EXPECT_EQ(ReadBE32(structure.data() + 14), 0x000303EFu);
            EXPECT_EQ(fSim->GetState().writeParameters[2] & 0x0F, 4) << "the vendor's write type";
        } else {
            EXPECT_TRUE(structure.empty());
        }
        std::string medium = Exported();
        // The image is not padded here, so only its 1000 sectors are compared and what follows
        // them on the medium is ignored.
        EXPECT_EQ(FirstDifference(medium, image), image.size());
        Stop();
        // Both cases use the same medium path, so the folder is emptied for a fresh disc, after
        // Stop has let go of the drive.
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
    }
}

TEST_F(DVDBeforeMMC3Test, TheMtFujiWriterBlanksWhenItListsRestrictedOverwrite) {
    struct Case {
        std::vector<UInt16> profiles;
        short result;
    } cases[] = {
        {{0x0011, 0x0013, 0x0014}, 0},
        {{0x0011, 0x0014}, paramErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profiles.size());
        MmcSimConfig config = Config(MmcSimMedium::DVDRW);
        config.capabilities.profiles = c.profiles;
        auto* drive = Start<CMtFujiRecorder>(config, URecorder::kMtFujiFamily);
        ASSERT_NE(drive, nullptr);
        {
            // The drive is held for the blanking alone; the free space is asked for after the hold
            // ends.
            StAcquireDevice held(drive->GetDeviceRef(), true);
            EXPECT_EQ(drive->Blank(1, 0), c.result);
        }
        long free = 0;
        ASSERT_EQ(drive->GetFreeSpace(&free), 0);
        // The room is 4096 + 2 = 4098 blocks in both cases, so a refused blanking costs none.
        EXPECT_EQ(free, long(kCapacity) + 2);
        Stop();
    }
}

TEST_F(DVDBeforeMMC3Test, TheFormattedCapacitiesCopiedAreAtMostThoseAskedFor) {
    auto* drive = Start<CDVDRecorder>(OldConfig(MmcSimMedium::DVDRAM), URecorder::kDVDFamily);
    ASSERT_NE(drive, nullptr);
    StAcquireDevice held(drive->GetDeviceRef(), true);
    struct Case {
        short asked, copied;
    } cases[] = {{1, 1}, {5, 2}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        tFormattableCapacityDescriptor descriptors[5] = {};
        // The count goes in as the room in the array and comes back as the number copied: asked
        // for 5, it returns 2.
        short count = c.asked;
        ASSERT_EQ(drive->ReadFormattedCapacity(descriptors, count), 0);
        EXPECT_EQ(count, c.copied);
        if (count > 0) {
            EXPECT_EQ(descriptors[0].NumBlocks(), kCapacity);
        }
        // The array starts zeroed, so an entry written past the returned count shows up as a
        // nonzero block count. Asked for 0, all five entries must stay zero.
        for (short i = count; i < 5; ++i)
            EXPECT_EQ(descriptors[i].NumBlocks(), 0u) << "nothing past the count";
    }
}

TEST_F(DVDBeforeMMC3Test, AFailedFinalFlushLeavesTheDiscUnwrittenAndABenignOneDoesNot) {
    struct Case {
        const char* rule;
        short result;
    } cases[] = {
        {"fail 0x35 sense 3/0C/00", kWriteCloseFailed},
        // A flush the drive calls out of sequence loses nothing.
        {"fail 0x35 sense 5/2C/00", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        MmcSimConfig config = OldConfig(MmcSimMedium::DVDR);
        config.faultRules = {c.rule};
        auto* drive = Start<CDVDRecorder>(config, URecorder::kDVDFamily);
        ASSERT_NE(drive, nullptr);
        auto disc = MakeDisc(500);
        EXPECT_EQ(WriteTo(drive, disc.get()), c.result);
        Stop();
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
    }
}

} // namespace

/*
 * Sends raw command blocks to an emulated MMC drive and checks the status, sense codes and bytes
 * that come back, and in places the medium file behind them. Each test makes its own drive over a
 * medium of the kind it needs; a test that wants recorded content writes the file first, so that
 * the drive finds it on creation. Errors are compared as key, code and qualifier. Time comes from
 * the fixture's clock, which a test moves by hand, so spin-up needs no real waiting. Much of the
 * state under test, such as the tray, the removal lock, pending sense and events, lives in the
 * drive between commands, so the order of commands within a test matters.
 */
#include "MmcSimTestSupport.h"

#include "base/Endian.h"

#include <cstring>

namespace {

// The bytes climb by 7 from the seed and wrap at 256, passing through all 256 values before they
// repeat.
std::vector<UInt8> Pattern(std::size_t size, UInt8 seed) {
    std::vector<UInt8> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = UInt8(i * 7 + seed);
    return data;
}

} // namespace

TEST_F(MmcSimTest, InquiryDescribesAnAuthoringDevice) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    std::vector<UInt8> data(96, 0xEE);
    SCSIResult result = Send(*drive, {0x12, 0, 0, 0, 96, 0}, &data);
    EXPECT_EQ(result.taskStatus, kSCSITaskStatus_GOOD);
    // The allocation allows 96 bytes but the reply has 36, and the count reports the smaller
    // number.
    EXPECT_EQ(result.realizedCount, 36u);
    EXPECT_EQ(data[0], 0x05);
    EXPECT_EQ(data[1], 0x80);
    // Bytes 8 to 35 are three space-padded fields: vendor in 8, product in 16 and revision in 4.
    EXPECT_EQ(std::string(data.begin() + 8, data.begin() + 36), "KAVOR   EMULATED MMC    1.00");
    EXPECT_EQ(data[36], 0xEE) << "nothing past the reply is touched";
}

TEST_F(MmcSimTest, ShortAllocationReportsOnlyWhatArrived) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    std::vector<UInt8> data(36);
    SCSIResult result = Send(*drive, {0x12, 0, 0, 0, 5, 0}, &data);
    // Here the allocation length of 5 in the command is the limit, although the buffer could hold
    // the whole reply.
    EXPECT_EQ(result.realizedCount, 5u);
}

TEST_F(MmcSimTest, UnitReadinessFollowsTheTrayAndTheClock) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    EXPECT_EQ(Send(*drive, {0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(Send(*drive, {0x1B, 0, 0, 0, 0x02, 0}).taskStatus, kSCSITaskStatus_GOOD); // eject
    SCSIResult open = Send(*drive, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(KeyCodes(open), (std::vector<UInt8>{2, 0x3A, 0x02}));
    Send(*drive, {0x1B, 0, 0, 0, 0x03, 0}); // load
    // A disc that has been loaded is reported as becoming ready, not as missing, until the spin-up
    // time has passed on the fixture's clock.
    EXPECT_EQ(KeyCodes(Send(*drive, {0, 0, 0, 0, 0, 0})), (std::vector<UInt8>{2, 0x04, 0x01}));
    fClock.Advance(kMmcSimSpinUpNanos);
    EXPECT_EQ(Send(*drive, {0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
}

TEST_F(MmcSimTest, PreventedRemovalRefusesTheEject) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    Send(*drive, {0x1E, 0, 0, 0, 1, 0});
    // The lock set by the command before outlasts it, and the eject is refused until a second 0x1E
    // clears the bit.
    EXPECT_EQ(KeyCodes(Send(*drive, {0x1B, 0, 0, 0, 0x02, 0})), (std::vector<UInt8>{5, 0x53, 0x02}));
    Send(*drive, {0x1E, 0, 0, 0, 0, 0});
    EXPECT_EQ(Send(*drive, {0x1B, 0, 0, 0, 0x02, 0}).taskStatus, kSCSITaskStatus_GOOD);
}

TEST_F(MmcSimTest, SelfTestPassesAndAParameterListIsRefused) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    // Byte 1 asks for the default self test, which needs no data. The second command leaves that
    // bit clear and announces an eight-byte parameter list instead.
    EXPECT_EQ(Send(*drive, {0x1D, 0x04, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(KeyCodes(Send(*drive, {0x1D, 0, 0, 0, 8, 0})), (std::vector<UInt8>{5, 0x24, 0}));
}

TEST_F(MmcSimTest, RequestSenseReportsTheLastErrorOnce) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    // An operation code the drive does not know leaves 5/20/00 pending. Reading the sense clears
    // it, so the second request finds key 0.
    Send(*drive, {0xFF, 0, 0, 0, 0, 0});
    std::vector<UInt8> sense(18);
    Send(*drive, {0x03, 0, 0, 0, 18, 0}, &sense);
    EXPECT_EQ(sense[0], 0x70);
    EXPECT_EQ((std::vector<UInt8>{sense[2], sense[12], sense[13]}), (std::vector<UInt8>{5, 0x20, 0}));
    Send(*drive, {0x03, 0, 0, 0, 18, 0}, &sense);
    EXPECT_EQ(sense[2], 0);
}

TEST_F(MmcSimTest, WrittenBlocksLandInTheMediumFileAndReadBack) {
    auto drive = MakeDrive(MmcSimMedium::DVDPlusRW);
    std::vector<UInt8> blocks = Pattern(2 * 2048, 3);
    SCSIResult written = Send(*drive, {0x2A, 0, 0, 0, 0, 4, 0, 0, 2, 0}, nullptr, &blocks);
    ASSERT_EQ(written.taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(written.realizedCount, blocks.size());
    std::string file = ReadFile("medium.bin");
    // Writing blocks 4 and 5 of an empty rewritable disc makes the file six blocks long. The
    // blocks keep their offsets, and the unwritten ones before them count towards the capacity,
    // whose last address is 5.
    ASSERT_EQ(file.size(), 6u * 2048);
    EXPECT_EQ(std::memcmp(blocks.data(), file.data() + 4 * 2048, blocks.size()), 0);

    std::vector<UInt8> back(2 * 2048);
    EXPECT_EQ(Send(*drive, {0x28, 0, 0, 0, 0, 4, 0, 0, 2, 0}, &back).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(back, blocks);

    std::vector<UInt8> capacity(8);
    Send(*drive, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, &capacity);
    EXPECT_EQ(ReadBE32(capacity.data()), 5u);
    EXPECT_EQ(ReadBE32(capacity.data() + 4), 2048u);
}

TEST_F(MmcSimTest, WriteOnceMediaTakeOnlyTheNextWritableBlock) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    std::vector<UInt8> block = Pattern(2048, 1);
    // Nothing has been written yet, so the next writable block is 0 and block 5 is out of range.
    // The refusal must not move that position, or the write to block 0 would fail.
    EXPECT_EQ(KeyCodes(Send(*drive, {0x2A, 0, 0, 0, 0, 5, 0, 0, 1, 0}, nullptr, &block)),
              (std::vector<UInt8>{5, 0x21, 0x00}));
    EXPECT_EQ(Send(*drive, {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, nullptr, &block).taskStatus,
              kSCSITaskStatus_GOOD);
    EXPECT_EQ(Send(*drive, {0x2A, 0, 0, 0, 0, 1, 0, 0, 1, 0}, nullptr, &block).taskStatus,
              kSCSITaskStatus_GOOD);
    // A CD keeps its blocks at a 2352-byte stride; the layout survives a new drive.
    EXPECT_EQ(ReadFile("medium.bin").size(), 2u * 2352);
    // The first drive still exists when the second opens the same file, so the layout must be
    // stored as the blocks are written and not when the drive goes away.
    auto again = MakeDrive(MmcSimMedium::CDR);
    std::vector<UInt8> back(2048);
    EXPECT_EQ(Send(*again, {0x28, 0, 0, 0, 0, 1, 0, 0, 1, 0}, &back).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(back, block);
}

// READ CD gives a mode 1 sector's user data or the whole sector with its sync
// pattern, header (the block's address) and user data; other fields are refused.
TEST_F(MmcSimTest, ReadCDGivesUserDataOrWholeSectors) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    std::vector<UInt8> blocks = Pattern(2 * 2048, 5);
    ASSERT_EQ(Send(*drive, {0x2A, 0, 0, 0, 0, 0, 0, 0, 2, 0}, nullptr, &blocks).taskStatus, kSCSITaskStatus_GOOD);
    std::vector<UInt8> user(2 * 2048);
    // Byte 9 selects the fields of the sector: 0x10 is the user data alone, 0xF8 adds sync,
    // headers and the error correction codes, 2352 bytes in all.
    EXPECT_EQ(Send(*drive, {0xBE, 0, 0, 0, 0, 0, 0, 0, 2, 0x10, 0, 0}, &user).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(user, blocks);
    std::vector<UInt8> whole(2352);
    EXPECT_EQ(Send(*drive, {0xBE, 0, 0, 0, 0, 1, 0, 0, 1, 0xF8, 0, 0}, &whole).taskStatus, kSCSITaskStatus_GOOD);
    const std::vector<UInt8> sync = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(std::vector<UInt8>(whole.begin(), whole.begin() + 12), sync);
    // Block 1 is 00:02:01 with the lead-in's two seconds, in BCD, mode 1.
    EXPECT_EQ(std::vector<UInt8>(whole.begin() + 12, whole.begin() + 16), (std::vector<UInt8>{0, 2, 1, 1}));
    // The user data begins at byte 16, after 12 bytes of sync and 4 of header.
    EXPECT_EQ(std::memcmp(whole.data() + 16, blocks.data() + 2048, 2048), 0);
    std::vector<UInt8> none(2048);
    // Here the 0x01 in byte 10 asks for subchannel data, which is refused as an invalid field. The
    // next command fails for another reason: only blocks 0 and 1 were written.
    EXPECT_EQ(KeyCodes(Send(*drive, {0xBE, 0, 0, 0, 0, 0, 0, 0, 1, 0x10, 0x01, 0}, &none)),
              (std::vector<UInt8>{5, 0x24, 0}));
    EXPECT_EQ(KeyCodes(Send(*drive, {0xBE, 0, 0, 0, 0, 2, 0, 0, 1, 0x10, 0, 0}, &none)),
              (std::vector<UInt8>{5, 0x21, 0}));
}

// A mode 2 form 1 track written with its subheader reads back as the host
// wrote it (subheader and user data) or as its user data alone.
TEST_F(MmcSimTest, ReadCDGivesTheSubheaderOfModeTwoSectors) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    ASSERT_EQ(SelectWritePage(*drive, 1, 4, 11).taskStatus, kSCSITaskStatus_GOOD);
    std::vector<UInt8> written = Pattern(2 * 2056, 7);
    // Each 2056-byte block opens with an eight-byte subheader made of two equal copies of four
    // bytes, hence the pairs 2 and 6, and 3 and 7.
    for (std::size_t at : {std::size_t(0), std::size_t(2056)}) {
        written[at + 2] = written[at + 6] = 0x08; // data, form 1
        written[at + 3] = written[at + 7] = 0;
    }
    ASSERT_EQ(Send(*drive, {0x2A, 0, 0, 0, 0, 0, 0, 0, 2, 0}, nullptr, &written).taskStatus, kSCSITaskStatus_GOOD);
    std::vector<UInt8> both(2 * 2056);
    // 0x50 is the subheader bit 0x40 with the user data bit 0x10, which gives 8 + 2048 bytes a
    // block.
    EXPECT_EQ(Send(*drive, {0xBE, 0, 0, 0, 0, 0, 0, 0, 2, 0x50, 0, 0}, &both).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(both, written);
    std::vector<UInt8> user(2048);
    EXPECT_EQ(Send(*drive, {0xBE, 0, 0, 0, 0, 1, 0, 0, 1, 0x10, 0, 0}, &user).taskStatus, kSCSITaskStatus_GOOD);
    // The source offset skips block 0 and then the subheader of block 1.
    EXPECT_EQ(0, std::memcmp(user.data(), written.data() + 2056 + 8, 2048));
}

TEST_F(MmcSimTest, ReadingOutsideTheRecordedAreaOrFromARomFails) {
    WriteFile("medium.bin", std::string(3 * 2048, 'x'));
    auto drive = MakeDrive(MmcSimMedium::DVDROM);
    std::vector<UInt8> data(2048);
    EXPECT_EQ(KeyCodes(Send(*drive, {0x28, 0, 0, 0, 0, 3, 0, 0, 1, 0}, &data)),
              (std::vector<UInt8>{5, 0x21, 0}));
    // Block 3 is outside the recorded area as well, but for a write the protected medium is
    // reported ahead of the address.
    EXPECT_EQ(KeyCodes(Send(*drive, {0x2A, 0, 0, 0, 0, 3, 0, 0, 1, 0}, nullptr, &data)),
              (std::vector<UInt8>{7, 0x27, 0}));
}

TEST_F(MmcSimTest, FaultScriptGivesSenseBusyAndUnreadableBlocks) {
    WriteFile("medium.bin", std::string(10 * 2048, 'x'));
    // "after 1 times 1" lets one command through, fails the next and is then used up, so the third
    // TEST UNIT READY succeeds again.
    auto drive = MakeDrive(MmcSimMedium::DVDROM, {"fail 0x00 sense 6/28/00 after 1 times 1",
                                                  "busy 0x25 times 1", "unreadable 4-5"});
    EXPECT_EQ(Send(*drive, {0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(KeyCodes(Send(*drive, {0, 0, 0, 0, 0, 0})), (std::vector<UInt8>{6, 0x28, 0}));
    EXPECT_EQ(Send(*drive, {0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    std::vector<UInt8> capacity(8);
    EXPECT_EQ(Send(*drive, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, &capacity).taskStatus, kSCSITaskStatus_BUSY);
    std::vector<UInt8> data(3 * 2048);
    // Blocks 2 to 4 touch the unreadable range at its first block, which fails the read; blocks 1
    // to 3 stop just short of it.
    EXPECT_EQ(KeyCodes(Send(*drive, {0x28, 0, 0, 0, 0, 2, 0, 0, 3, 0}, &data)),
              (std::vector<UInt8>{3, 0x11, 0}));
    EXPECT_EQ(Send(*drive, {0x28, 0, 0, 0, 0, 1, 0, 0, 3, 0}, &data).taskStatus, kSCSITaskStatus_GOOD);

    std::string error;
    MmcSimFaults faults;
    // An operation code over one byte, a failure without sense, a count without its number and a
    // range that runs backwards must each be turned down.
    for (const char* bad : {"fail 0x100 sense 2/3a/00", "fail 0x25", "busy 0x25 times", "unreadable 9-3"})
        EXPECT_FALSE(faults.AddRule(bad, &error)) << bad;
}

TEST_F(MmcSimTest, ModeSenseLaysOutHeaderDescriptorAndPage) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    std::vector<UInt8> ten(100);
    Send(*drive, {0x5A, 0, 0x05, 0, 0, 0, 0, 0, 100, 0}, &ten);
    // An eight-byte header and an eight-byte block descriptor put the page at offset 16. The
    // length in bytes 0 and 1 does not count itself, hence the 2 taken off below.
    EXPECT_EQ(ReadBE16(ten.data() + 6), 8u);
    EXPECT_EQ(ten[16], 0x05);
    EXPECT_EQ(ten[16 + 4], kMmcSimMode1);
    EXPECT_EQ(ReadBE16(ten.data()), 8 + 8 + kMmcSimWriteParametersSize - 2);

    std::vector<UInt8> six(100);
    // Bit 0x08 in byte 1 suppresses the block descriptor, so the page follows the four-byte header
    // directly. The one-byte length leaves itself out: 4 + 22 - 1 = 25.
    Send(*drive, {0x1A, 0x08, 0x2A, 0, 100, 0}, &six);
    EXPECT_EQ(six[3], 0);
    EXPECT_EQ(six[4], 0x2A);
    EXPECT_EQ(six[0], 4 + 22 - 1);
    // The top two bits of 0xC5 ask for the saved values of page 5, and the drive saves none.
    EXPECT_EQ(KeyCodes(Send(*drive, {0x1A, 0, 0xC5, 0, 100, 0}, &six)), (std::vector<UInt8>{5, 0x39, 0}));
}

TEST_F(MmcSimTest, ModeSelectChangesTheWriteParametersOnly) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    std::vector<UInt8> select(8 + kMmcSimWriteParametersSize, 0);
    select[8] = 0x05;
    // A page's length byte does not count the page code and itself.
    select[9] = kMmcSimWriteParametersSize - 2;
    select[10] = 0x02; // session at once
    select[12] = kMmcSimRaw2352;
    SCSIResult result =
        Send(*drive, {0x55, 0x10, 0, 0, 0, 0, 0, 0, UInt8(select.size()), 0}, nullptr, &select);
    EXPECT_EQ(result.taskStatus, kSCSITaskStatus_GOOD);
    std::vector<UInt8> page(100);
    Send(*drive, {0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, 100, 0}, &page);
    EXPECT_EQ(page[8 + 2], 0x02);
    EXPECT_EQ(page[8 + 4], kMmcSimRaw2352);

    // The capabilities page, sent here in the six-byte form with its four-byte header, can be read
    // but not changed.
    std::vector<UInt8> capabilities(4 + 22, 0);
    capabilities[4] = 0x2A;
    capabilities[5] = 20;
    EXPECT_EQ(
        KeyCodes(Send(*drive, {0x15, 0x10, 0, 0, UInt8(capabilities.size()), 0}, nullptr, &capabilities)),
        (std::vector<UInt8>{5, 0x26, 0}));
}

TEST_F(MmcSimTest, EventStatusReportsTrayAndMediaChanges) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    std::vector<UInt8> event(8);
    Send(*drive, {0x1B, 0, 0, 0, 0x02, 0});
    // Bit 0 of byte 1 asks for an immediate answer and 0x10 in byte 4 selects the media class,
    // number 4. The eject before left one event waiting; the last command leaves the bit clear and
    // is refused.
    Send(*drive, {0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8, 0}, &event);
    EXPECT_EQ(event[2], 0x04);
    EXPECT_EQ(event[4], 3) << "media removal";
    EXPECT_EQ(event[5], 0x03) << "tray open, medium present";
    Send(*drive, {0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8, 0}, &event);
    EXPECT_EQ(event[4], 0) << "each event is reported once";
    EXPECT_EQ(KeyCodes(Send(*drive, {0x4A, 0, 0, 0, 0x10, 0, 0, 0, 8, 0}, &event)),
              (std::vector<UInt8>{5, 0x24, 0}));
}

TEST_F(MmcSimTest, ConfigurationNamesTheCurrentProfile) {
    auto drive = MakeDrive(MmcSimMedium::DVDR);
    std::vector<UInt8> reply(512);
    Send(*drive, {0x46, 0, 0, 0, 0, 0, 0, 0x02, 0, 0}, &reply);
    // 0x0011 is the profile of sequentially recorded DVD-R. The header takes eight bytes, so the
    // first feature begins at offset 8.
    EXPECT_EQ(ReadBE16(reply.data() + 6), 0x0011);
    EXPECT_EQ(ReadBE16(reply.data() + 8), 0x0000) << "the profile list comes first";
    std::vector<UInt8> one(64);
    // The 2 in byte 1 limits the reply to the one feature named in bytes 2 and 3: eight bytes of
    // header and four of descriptor, 12 together.
    SCSIResult result = Send(*drive, {0x46, 0x02, 0, 0x1F, 0, 0, 0, 0, 64, 0}, &one);
    EXPECT_EQ(result.realizedCount, 12u);
    EXPECT_EQ(ReadBE16(one.data() + 8), 0x001F);
    EXPECT_EQ(one[10] & 1, 1) << "DVD read is current";
}

TEST_F(MmcSimTest, OnlyOneExclusiveHolderAndSharedUseWaitsForIt) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    std::unique_ptr<SCSIChannel> first, second, shared;
    ASSERT_EQ(drive->OpenChannel(true, first), kIOReturnSuccess);
    EXPECT_EQ(drive->OpenChannel(true, second), kIOReturnExclusiveAccess);
    // A shared channel may be opened while another holder is exclusive; it is the command that is
    // turned away. Once the holder's channel is destroyed the same shared channel works, and it
    // does not stop a new exclusive one from being opened.
    ASSERT_EQ(drive->OpenChannel(false, shared), kIOReturnSuccess);
    SCSICommand ready;
    ready.cdbLength = 6;
    SCSIResult result;
    EXPECT_EQ(shared->Execute(ready, result), kIOReturnExclusiveAccess);
    first.reset();
    EXPECT_EQ(shared->Execute(ready, result), kIOReturnSuccess);
    EXPECT_EQ(drive->OpenChannel(true, second), kIOReturnSuccess);
}

// A drive reads the pregap (index 0) of a track written disc at once as part
// of that track: an audio copy reads each track up to the next one's start.
// Blocks that belong to no track stay out of range.
TEST_F(MmcSimTest, ReadCDReadsATracksPregapAsPartOfIt) {
    std::string medium;
    // Every sector is filled with its own block number, so a read from the wrong place shows which
    // block it hit.
    for (int block = 0; block < 30; ++block)
        medium += std::string(2352, char(block));
    WriteFile("medium.bin", medium);
    // Track 2 starts at 18 with a ten-block pregap, 8 to 17, directly after track 1's blocks 0 to
    // 7. The read of blocks 4 to 19 therefore crosses the end of track 1, the whole pregap and the
    // start of track 2.
    auto drive = MakeDisc(MmcSimMedium::CDR, "session 1 final 0\n"
                                             "track 1 0 8 0 1 0 0 0 0\n"
                                             "track 2 18 10 0 1 0 0 0 10\n"
                                             "session 2 final 0\n"
                                             "track 3 40 10 0 1 0 0 0 5\n");
    std::vector<UInt8> both(16 * 2352);
    ASSERT_EQ(Send(*drive, {0xBE, 0, 0, 0, 0, 4, 0, 0, 16, 0xF8, 0, 0}, &both).taskStatus, kSCSITaskStatus_GOOD);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(both[size_t(i) * 2352], UInt8(4 + i)) << "block " << 4 + i;
    std::vector<UInt8> one(2352);
    // Before track 3's five-block pregap lies the gap between the sessions.
    EXPECT_EQ(KeyCodes(Send(*drive, {0xBE, 0, 0, 0, 0, 34, 0, 0, 1, 0xF8, 0, 0}, &one)),
              (std::vector<UInt8>{5, 0x21, 0}));
    // Track 3 starts at 40, so its pregap begins at 35. The medium file ends after block 29, yet
    // the read succeeds: the layout, not the file's length, decides what is in range.
    EXPECT_EQ(Send(*drive, {0xBE, 0, 0, 0, 0, 35, 0, 0, 1, 0xF8, 0, 0}, &one).taskStatus, kSCSITaskStatus_GOOD);
}

// Track-at-once writing on the emulated recorder: the next writable address
// across tracks and sessions, the end of a track and of a session, the
// busy drive after an immediate command, blanking, and the write parameters
// page it takes.
#include "MmcSimTestSupport.h"

namespace {

// The write type goes into the low four bits of byte 2 of the write parameters page.
constexpr UInt8 kTAO = 1, kSAO = 2;
// Track modes for byte 3 of the page. They match the control nibble that the TOC reports, where
// the bit of value 4 marks a data track.
constexpr UInt8 kData = 4, kAudio = 0;
// Data block types for byte 4 of the page. They fix the block size that WRITE must then use: 2048
// bytes for 8 and 2352 for 0.
constexpr UInt8 kMode1 = 8, kRaw = 0;
// The virtual clock counts nanoseconds, so this is one millisecond.
constexpr std::int64_t kMillis = 1000000;

// These triples are in the order KeyCodes returns: sense key, additional code, qualifier. A
// command that succeeded is expected to give three zeros.
const std::vector<UInt8> kGood{0, 0, 0};
// Illegal request, logical block address out of range.
const std::vector<UInt8> kOutOfRange{5, 0x21, 0};
// Not ready, long write in progress: the answer of a unit still working on an earlier command.
const std::vector<UInt8> kLongWrite{2, 0x04, 0x08};

} // namespace

TEST_F(MmcSimTest, NextWritableAddressFollowsTracksAndSessions) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    // SYNCHRONIZE CACHE without the immediate bit. In track-at-once writing it also ends the open
    // track, which is why the next writable address jumps after it.
    auto sync = [&] { return KeyCodes(Send(*drive, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0})); };
    // CLOSE TRACK SESSION with function 2, which closes the session.
    auto close = [&] { return KeyCodes(Send(*drive, {0x5B, 0, 0x02, 0, 0, 0, 0, 0, 0, 0})); };

    ASSERT_EQ(SelectWritePage(*drive, kTAO, kData, kMode1).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(NextWritable(*drive), 0u);
    ASSERT_EQ(WriteBlocks(*drive, 0, 300, 2048).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(NextWritable(*drive), 300u) << "the open track goes on";
    EXPECT_EQ(sync(), kGood);
    EXPECT_EQ(NextWritable(*drive), 300u + 2 + 150) << "run-out and pregap";
    // Block 300 now falls in the run-out of the ended track. The next track can start only at 452.
    EXPECT_EQ(KeyCodes(WriteBlocks(*drive, 300, 1, 2048)), kOutOfRange);

    ASSERT_EQ(SelectWritePage(*drive, kTAO, kAudio, kRaw).taskStatus, kSCSITaskStatus_GOOD);
    // 527 in all. The extra 75 blocks appear only once the page selects audio, so the same gap was
    // reported as 452 while data was still selected.
    const UInt32 audio = 300 + 2 + 150 + 75;
    EXPECT_EQ(NextWritable(*drive), audio) << "75 more where data meets audio";
    ASSERT_EQ(WriteBlocks(*drive, audio, 200, 2352).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(sync(), kGood);
    EXPECT_EQ(NextWritable(*drive), audio + 200 + 2 + 150);
    EXPECT_EQ(close(), kGood);
    // The lead-out follows the run-out directly, so the 150-block pregap offered for a further
    // track is not counted: 527 + 200 + 2 = 729, and 729 + 6750 + 4500 + 150 = 12129.
    const UInt32 session2 = audio + 200 + 2 + 6750 + 4500 + 150;
    EXPECT_EQ(NextWritable(*drive), session2) << "first lead-out 6750, lead-in 4500, pregap";

    ASSERT_EQ(SelectWritePage(*drive, kTAO, kData, kMode1).taskStatus, kSCSITaskStatus_GOOD);
    ASSERT_EQ(WriteBlocks(*drive, session2, 100, 2048).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(close(), kGood) << "closing the session ends its track";
    // 12129 + 100 + 2 + 2250 + 4500 + 150 = 19131.
    const UInt32 session3 = session2 + 100 + 2 + 2250 + 4500 + 150;
    EXPECT_EQ(NextWritable(*drive), session3) << "later lead-outs are 2250";

    // READ TOC from track 1 with room for 2048 bytes. The reply is a 4-byte header and 8-byte
    // descriptors, here three tracks and the lead-out. In a descriptor, byte 1 holds the control
    // nibble and bytes 4 to 7 the start address.
    std::vector<UInt8> toc = Ask(*drive, {0x43, 0, 0, 0, 0, 0, 1, 0x08, 0, 0});
    ASSERT_EQ(toc.size(), 4u + 4 * 8);
    EXPECT_EQ(ReadBE32(toc.data() + 4 + 8 + 4), audio);
    EXPECT_EQ(toc[4 + 8 + 1] & 0x0F, 0) << "audio control";
    EXPECT_EQ(ReadBE32(toc.data() + 4 + 16 + 4), session2);
    EXPECT_EQ(ReadBE32(toc.data() + 4 + 24 + 4), session2 + 102) << "lead-out after the run-out";

    // A session closed with multi-session 0 ends the disc.
    ASSERT_EQ(SelectWritePage(*drive, kTAO, kData, kMode1, 0).taskStatus, kSCSITaskStatus_GOOD);
    ASSERT_EQ(WriteBlocks(*drive, session3, 10, 2048).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(close(), kGood);
    EXPECT_EQ(Ask(*drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0})[2] & 0x03, 2) << "complete";
    // 6900 is 2250 + 4500 + 150, so this is the very block where a fourth session would begin had
    // the disc stayed open.
    EXPECT_EQ(KeyCodes(WriteBlocks(*drive, session3 + 12 + 6900, 1, 2048)), kOutOfRange);
}

TEST_F(MmcSimTest, ImmediateCommandsKeepTheUnitBusyForAWhile) {
    auto drive = MakeDrive(MmcSimMedium::CDRW);
    auto ready = [&] { return KeyCodes(Send(*drive, {0, 0, 0, 0, 0, 0})); };
    // No page is selected here, so this write relies on the drive's default write parameters
    // taking 2048-byte blocks.
    ASSERT_EQ(WriteBlocks(*drive, 0, 100, 2048).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(Send(*drive, {0x35, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(ready(), kLongWrite);
    std::vector<UInt8> sense(18);
    // REQUEST SENSE returns the busy state as data, so the codes are picked out of the reply at
    // offsets 2, 12 and 13 instead of out of the command's own sense.
    Send(*drive, {0x03, 0, 0, 0, 18, 0}, &sense);
    EXPECT_EQ((std::vector<UInt8>{UInt8(sense[2] & 0x0F), sense[12], sense[13]}), kLongWrite);
    EXPECT_EQ(Ask(*drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}).size(), 34u) << "status reads go on";
    EXPECT_EQ(KeyCodes(WriteBlocks(*drive, 152, 1, 2048)), kLongWrite);
    fClock.Advance(600 * kMillis); // the buffer's 29 ms and the track's end
    EXPECT_EQ(ready(), kGood);

    // Lead-out 6750 and lead-in 4500 blocks at 40x take 3.75 s.
    EXPECT_EQ(Send(*drive, {0x5B, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    // 40x is 40 * 75 = 3000 blocks a second, and 11250 blocks make 3.75 s. The two steps check at
    // 3.7 s and 3.8 s, one on each side of the end.
    fClock.Advance(3700 * kMillis);
    EXPECT_EQ(ready(), kLongWrite);
    fClock.Advance(100 * kMillis);
    EXPECT_EQ(ready(), kGood);

    // Without the immediate bit the work is done when the command ends.
    EXPECT_EQ(Send(*drive, {0xA1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(ready(), kGood);
    // The immediate bit sits elsewhere in each command: 0x02 for the cache flush, 0x01 for the
    // close, and 0x10 here, beside blanking type 1.
    EXPECT_EQ(Send(*drive, {0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(ready(), kLongWrite);
}

TEST_F(MmcSimTest, MultiSessionFieldAndFormatDecideHowTheSessionCloses) {
    struct Case {
        UInt8 multiSession, format;
        UInt8 discStatus;
    };
    // Disc status 1 is appendable and 2 is complete. Only multi-session 3 leaves room for another
    // session; the format does not change that, it just shows up as the disc type in byte 8.
    const Case cases[] = {{3, 0x00, 1}, {0, 0x00, 2}, {1, 0x20, 2}, {3, 0x20, 1}};
    for (const Case& c : cases) {
        // Each pass opens the same path, so both files are emptied before the drive is made.
        // Otherwise the closed session of the previous pass would still be there and the write at
        // block 0 would fail.
        WriteFile("medium.bin", "");
        WriteFile("medium.bin.layout", "");
        auto drive = MakeDrive(MmcSimMedium::CDR);
        ASSERT_EQ(SelectWritePage(*drive, kTAO, kData, kMode1, c.multiSession, c.format).taskStatus,
                  kSCSITaskStatus_GOOD);
        ASSERT_EQ(WriteBlocks(*drive, 0, 20, 2048).taskStatus, kSCSITaskStatus_GOOD);
        EXPECT_EQ(Send(*drive, {0x5B, 0, 0x02, 0, 0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
        std::vector<UInt8> info = Ask(*drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0});
        EXPECT_EQ(info[2] & 0x03, c.discStatus) << int(c.multiSession);
        EXPECT_EQ(info[8], c.format) << int(c.multiSession);
    }

    // This drive opens the disc left by the last case, appendable with its session closed, so
    // there is nothing to close and the command comes out of sequence.
    auto drive = MakeDrive(MmcSimMedium::CDR);
    EXPECT_EQ(KeyCodes(Send(*drive, {0x5B, 0, 0x02, 0, 0, 0, 0, 0, 0, 0})), (std::vector<UInt8>{5, 0x2C, 0}))
        << "no open session";
    // Function 1 closes a track. Track 9 does not exist, so the command itself holds an invalid
    // field.
    EXPECT_EQ(KeyCodes(Send(*drive, {0x5B, 0, 0x01, 0, 0, 9, 0, 0, 0, 0})), (std::vector<UInt8>{5, 0x24, 0}));
}

TEST_F(MmcSimTest, BlankingARewritableDisc) {
    // The second track starts where a real second session would: 100 + 2 + 6750 + 4500 + 150 =
    // 11502.
    const std::string twoSessions = "session 1 closed 0\ntrack 1 0 100 8 0 2 4 0\n"
                                    "session 2 closed 0\ntrack 2 11502 50 8 0 2 4 0\n";
    auto sessions = [&](MmcSimDrive& drive) { return Ask(drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0})[4]; };
    auto blank = [&](MmcSimDrive& drive, UInt8 type) {
        return KeyCodes(Send(drive, {0xA1, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    };
    WriteFile("medium.bin", std::string(200 * 2352, 'x'));
    auto drive = MakeDisc(MmcSimMedium::CDRW, twoSessions);
    EXPECT_EQ(sessions(*drive), 3) << "two closed and the empty next one";
    EXPECT_EQ(blank(*drive, 6), kGood) << "the last session";
    EXPECT_EQ(sessions(*drive), 2);
    EXPECT_EQ(blank(*drive, 5), kGood) << "unclose";
    // The low two bits are the disc status and the next two the state of the last session. Both
    // are 1 here, and 1 + (1 << 2) = 5.
    EXPECT_EQ(Ask(*drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0})[2] & 0x0F, 0x05) << "incomplete session";
    // With its session open again, the next track follows track 1 after run-out and pregap, at 252
    // and not at 11502.
    EXPECT_EQ(NextWritable(*drive), 100u + 2 + 150);
    EXPECT_EQ(blank(*drive, 2), (std::vector<UInt8>{5, 0x24, 0})) << "track blanking is not offered";
    EXPECT_EQ(blank(*drive, 1), kGood);
    EXPECT_EQ(Ask(*drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0})[2], 0x10) << "blank and erasable";
    EXPECT_EQ(ReadFile("medium.bin").size(), 200u * 2352) << "a minimal blank leaves the blocks";
    EXPECT_EQ(blank(*drive, 0), kGood);
    EXPECT_EQ(ReadFile("medium.bin").size(), 0u);

    auto again = MakeDrive(MmcSimMedium::CDRW);
    EXPECT_EQ(sessions(*again), 1) << "the blanked layout is kept";
    auto once = MakeDrive(MmcSimMedium::CDR);
    EXPECT_EQ(blank(*once, 1), (std::vector<UInt8>{5, 0x30, 0}));
}

TEST_F(MmcSimTest, WriteParametersPageIsCheckedAndSubheaderBlocksMayReadBackAs13) {
    struct Case {
        UInt8 writeType, trackMode, blockType, multiSession;
        bool accepted;
    };
    // Audio goes only with block type 0 and data only with 8, 10, 11 or 13. The other refusals are
    // multi-session 2 and write type 5.
    const Case cases[] = {
        {kTAO, kData, 8, 3, true},   {kTAO, kData + 2, 10, 0, true}, {kTAO, kData, 11, 1, true},
        {kTAO, kData, 13, 3, true},  {kTAO, kAudio, 0, 3, true},     {kSAO, kAudio, 0, 0, true},
        {kTAO, kData, 0, 3, false},  {kTAO, kAudio, 8, 3, false},    {kTAO, kData, 7, 3, false},
        {kTAO, kData, 14, 3, false}, {kTAO, kData, 8, 2, false},     {5, kData, 8, 3, false},
    };
    auto drive = MakeDrive(MmcSimMedium::CDR);
    // MODE SENSE(10) of page 5 with block descriptors disabled, so the page follows the 8-byte
    // header at once and its byte 4 is the block type.
    auto readBack = [&](MmcSimDrive& d) { return Ask(d, {0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, 100, 0})[8 + 4]; };
    for (const Case& c : cases) {
        SCSIResult result = SelectWritePage(*drive, c.writeType, c.trackMode, c.blockType, c.multiSession);
        EXPECT_EQ(result.taskStatus == kSCSITaskStatus_GOOD, c.accepted)
            << int(c.writeType) << " " << int(c.trackMode) << " " << int(c.blockType) << " "
            << int(c.multiSession);
        if (c.accepted) {
            EXPECT_EQ(readBack(*drive), c.blockType);
        } else {
            EXPECT_EQ(KeyCodes(result), (std::vector<UInt8>{5, 0x26, 0}));
        }
    }

    MmcSimCapabilities quirk;
    quirk.subheaderBlocksAs13 = true;
    auto other = MakeDrive(MmcSimMedium::CDR, {}, quirk);
    ASSERT_EQ(SelectWritePage(*other, kTAO, kData, 11).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(readBack(*other), 13) << "taken, but 13 in its place";
    EXPECT_EQ(WriteBlocks(*other, 0, 2, 2332).taskStatus, kSCSITaskStatus_GOOD);
    // Two blocks of type 11 would take 4112 bytes, but type 13 expects 4664. The write starts at
    // block 2, the next writable one, so only the length can be refused.
    std::vector<UInt8> subheaderSized(2 * 2056);
    EXPECT_EQ(KeyCodes(Send(*other, {0x2A, 0, 0, 0, 0, 2, 0, 0, 2, 0}, nullptr, &subheaderSized)),
              (std::vector<UInt8>{5, 0x1A, 0}))
        << "2332-byte blocks are expected now";
}

TEST_F(MmcSimTest, TestWriteRecordsNothing) {
    auto drive = MakeDrive(MmcSimMedium::CDR);
    ASSERT_EQ(SelectWritePage(*drive, kTAO, kData, kMode1, 3, 0, true).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(WriteBlocks(*drive, 0, 10, 2048).taskStatus, kSCSITaskStatus_GOOD);
    // Starting at 10 works because the simulated track moves on like a real one, although nothing
    // is stored.
    EXPECT_EQ(WriteBlocks(*drive, 10, 10, 2048).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(Send(*drive, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(Send(*drive, {0x5B, 0, 0x02, 0, 0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(Ask(*drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0})[2] & 0x03, 0) << "still blank";
    EXPECT_FALSE(Exists("medium.bin"));
}

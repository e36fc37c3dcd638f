// The block write and what surrounds it on the emulated drive: the tries of
// a WRITE, the errors it shows, the cache flush, the closing of a session
// and the pacing by the drive's free buffer.
#include "RecorderTestSupport.h"

#include "src/recording/mmc/UMMC.h"

namespace {

class BlockWriteTest : public RecorderTest {
protected:
    // WRITE(10) at the recorder's next address, as a drive class sends it.
    short Write10(long blocks) {
        unsigned char cdb[10] = {0x2A};
        WriteBE32(cdb + 2, UInt32(fRecorder.fNextWriteAddress));
        WriteBE16(cdb + 7, UInt16(blocks));
        tDeviceTransferOptions options;
        options.blockCount = SInt32(blocks);
        options.blockSize = 2048;
        options.direction = kDeviceWrite;
        options.buffer = fData.data();
        return fRecorder.SendWrite(cdb, sizeof cdb, options, blocks, true);
    }
    size_t Count(UInt8 opcode) {
        std::vector<UInt8> opcodes = Opcodes();
        return size_t(std::count(opcodes.begin(), opcodes.end(), opcode));
    }
    std::vector<char> fData = std::vector<char>(2048 * 32, 'k');
};

TEST_F(BlockWriteTest, AWriteTheDriveTakesAdvancesTheNextAddress) {
    StartReadyDrive();
    EXPECT_EQ(Write10(16), 0);
    EXPECT_EQ(Write10(16), 0);
    EXPECT_EQ(fRecorder.fNextWriteAddress, 32);
    EXPECT_EQ(Count(0x2A), 2u);
}

TEST_F(BlockWriteTest, TheBaseWriteSendsWrite6AtTheNextAddress) {
    StartReadyDrive(MmcSimMedium::CDR, {"fail 0x0A sense 5/24/00"});
    fRecorder.fNextWriteAddress = 0x123456;
    fRecorder.Write(fData.data(), 3, 2048);
    std::vector<std::vector<UInt8>> log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], (std::vector<UInt8>{0x0A, 0x12, 0x34, 0x56, 0x03, 0x00}));
    EXPECT_EQ(fRecorder.fNextWriteAddress, 0x123456) << "a failed write leaves the address";
    EXPECT_EQ(fRecorder.Write(fData.data(), 0, 2048), 0) << "nothing to write";
}

TEST_F(BlockWriteTest, RetryRulesOfTheBlockWrite) {
    struct Case {
        const char* fault;
        short result;
        size_t writes;
        std::vector<SInt16> alerts;
    } cases[] = {
        // Refusals the user is not told of: four tries, then a failure.
        {"fail 0x2A sense 1/17/00", -50, 4, {}},
        {"fail 0x2A sense 1/17/00 times 3", 0, 4, {}},
        // A reported sense ends the write at once with its key.
        {"fail 0x2A sense 3/0C/00", 3, 1, {5000}},
        // Another status is shown with its code and returned.
        {"busy 0x2A times 1", 8, 1, {506}},
        // A not-ready drive starts the count again, as often as it is allowed.
        {"fail 0x2A sense 2/04/08 times 6", 0, 7, {}},
        {"fail 0x2A sense 2/04/08", UMMC::kTimedOutErr, 11, {}},
    };
    StartReadyDrive();
    for (const Case& c : cases) {
        fDrive->Faults().Clear();
        fAlerts.fShown.clear();
        AddFault(c.fault);
        long before = fRecorder.fNextWriteAddress;
        EXPECT_EQ(Write10(4), c.result) << c.fault;
        EXPECT_EQ(Count(0x2A), c.writes) << c.fault;
        EXPECT_EQ(fAlerts.IDs(), c.alerts) << c.fault;
        EXPECT_EQ(fRecorder.fNextWriteAddress, before + (c.result == 0 ? 4 : 0)) << c.fault;
    }
}

TEST_F(BlockWriteTest, ANotReadyDriveIsGivenTimeBetweenRestarts) {
    StartReadyDrive(MmcSimMedium::CDR, {"fail 0x2A sense 2/04/08"});
    std::int64_t started = fClock.MonotonicNanos();
    EXPECT_EQ(Write10(4), UMMC::kTimedOutErr);
    // Ten pauses of 50 ms on the virtual clock.
    EXPECT_EQ(fClock.MonotonicNanos() - started, 10 * 50000000LL);
}

TEST_F(BlockWriteTest, TheBaseWriteFailsAfterFourUnreportedRefusals) {
    StartReadyDrive(MmcSimMedium::CDR, {"fail 0x0A sense 1/17/00"});
    EXPECT_EQ(fRecorder.Write(fData.data(), 4, 2048), -50);
    EXPECT_EQ(Count(0x0A), 4u);
}

TEST_F(BlockWriteTest, AnAddressOutOfRangeIsShownAsSuch) {
    StartReadyDrive(MmcSimMedium::CDR, {"fail 0x2A sense 5/24/00"});
    EXPECT_EQ(Write10(4), 5);
    EXPECT_EQ(fRecorder.fSenseASC, 0x21);
    EXPECT_EQ(fRecorder.fSenseASCQ, 0);
    EXPECT_NE(fAlerts.Texts().find("0x21"), std::string::npos) << fAlerts.Texts();
    EXPECT_EQ(fAlerts.Texts().find("0x24"), std::string::npos) << fAlerts.Texts();
}

TEST_F(BlockWriteTest, FlushCacheLeavesOnlyAFlushOutOfSequenceUnreported) {
    struct Case {
        const char* fault;
        short result;
        bool shown;
    } cases[] = {
        {"fail 0x35 sense 5/2C/00 times 1", 2, false},
        // Blocks the drive took and could not write: the write has failed.
        {"fail 0x35 sense 3/0C/00 times 1", 3, true},
        {"fail 0x35 sense 3/11/00 times 1", 3, true},
        {"busy 0x35 times 1", 8, false},
    };
    StartReadyDrive();
    for (const Case& c : cases) {
        fAlerts.fShown.clear();
        AddFault(c.fault);
        EXPECT_EQ(fRecorder.FlushCache(), c.result) << c.fault;
        EXPECT_EQ(!fAlerts.fShown.empty(), c.shown) << c.fault;
        std::vector<std::vector<UInt8>> log = TakeLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], (std::vector<UInt8>{0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
}

TEST_F(BlockWriteTest, AFailedCloseIsTriedOnceMoreAfterClosingTheLastTrack) {
    StartReadyDrive(MmcSimMedium::CDR, {"fail 0x5B sense 3/0C/00"});
    EXPECT_EQ(fRecorder.CloseSession(), 3);
    std::vector<std::vector<UInt8>> closes;
    for (const std::vector<UInt8>& cdb : TakeLog())
        if (cdb[0] == 0x5B) closes.push_back(cdb);
    ASSERT_EQ(closes.size(), 3u);
    EXPECT_EQ(closes[0][2], 0x02) << "the session";
    EXPECT_EQ(closes[1][2], 0x01) << "then the track";
    EXPECT_EQ(closes[1][5], 0xFF);
    EXPECT_EQ(closes[1][1] & 0x01, 0) << "and not in the background";
    EXPECT_EQ(closes[2][2], 0x02);
}

TEST_F(BlockWriteTest, NoSecondCloseAfterFiveSeconds) {
    class SlowClose : public TestRecorder {
    public:
        explicit SlowClose(VirtualClock& clock) : fClock(clock) {}
        short SendCloseSessionCommand() override {
            fClock.Advance(6000000000LL);
            return CRecorder::SendCloseSessionCommand();
        }
        VirtualClock& fClock;
    } recorder(fClock);
    StartReadyDrive(MmcSimMedium::CDR, {"fail 0x5B sense 3/0C/00"});
    recorder.Attach(fDevice);
    EXPECT_EQ(recorder.CloseSession(), 3);
    EXPECT_EQ(Count(0x5B), 2u) << "one close of the session and one of the track";
}

TEST_F(BlockWriteTest, ATestWriteThatCannotCloseCountsAsClosed) {
    StartReadyDrive(MmcSimMedium::CDR, {"fail 0x5B sense 5/24/00"});
    Boolean old = CRecorder::SetSimulationMode(true);
    EXPECT_EQ(fRecorder.CloseSession(), 0);
    CRecorder::SetSimulationMode(old);
    EXPECT_EQ(Count(0x5B), 1u);
    EXPECT_TRUE(fAlerts.fShown.empty());
}

TEST(BufferPacing, TheEstimateIsTrustedOnlyOnceTheFreeSpaceGrew) {
    TestRecorder recorder;
    recorder.InvalidateBufferEstimate();
    // 2048-byte blocks: 100, 300, then 300 blocks free again.
    recorder.fBlankReplies = {100 * 2048, 300 * 2048, 300 * 2048};

    // The first answer is below the huge starting estimate: not trusted yet.
    EXPECT_EQ(recorder.WaitForFreeBuffer(16, 2048), 0);
    EXPECT_EQ(recorder.fCapacityReads, 1);
    EXPECT_FALSE(recorder.fBufferEstimateValid);
    EXPECT_EQ(recorder.fBufferEstimate, 100);

    // It grew: from now on the writes are counted against it.
    EXPECT_EQ(recorder.WaitForFreeBuffer(16, 2048), 0);
    EXPECT_EQ(recorder.fCapacityReads, 2);
    EXPECT_TRUE(recorder.fBufferEstimateValid);
    EXPECT_EQ(recorder.fBufferEstimate, 284);

    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(recorder.WaitForFreeBuffer(16, 2048), 0);
    EXPECT_EQ(recorder.fCapacityReads, 2) << "no question while the estimate lasts";
    EXPECT_EQ(recorder.fBufferEstimate, 284 - 17 * 16);

    // 12 left, 16 wanted: the drive is asked again.
    EXPECT_EQ(recorder.WaitForFreeBuffer(16, 2048), 0);
    EXPECT_EQ(recorder.fCapacityReads, 3);
    EXPECT_EQ(recorder.fBufferEstimate, 284);
}

TEST(BufferPacing, AFullBufferIsAskedTwiceAtMost) {
    VirtualClock clock;
    SetCurrentClock(&clock);
    TestRecorder recorder;
    recorder.fBufferEstimateValid = true;
    recorder.fBufferEstimate = 4;
    recorder.fBlankReplies = {8 * 2048};
    EXPECT_EQ(recorder.WaitForFreeBuffer(16, 2048), 0);
    EXPECT_EQ(recorder.fCapacityReads, 2);
    EXPECT_EQ(clock.MonotonicNanos(), 2 * 20000000LL) << "20 ms after each answer that was too small";
    SetCurrentClock(nullptr);
}

} // namespace

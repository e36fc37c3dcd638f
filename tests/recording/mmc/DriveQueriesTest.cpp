/*
 * Asks an emulated recorder for its mode pages, profiles and sectors, and checks how the queries
 * cope with a drive that is busy or failing. Fault rules handed to StartDrive make chosen commands
 * fail with a given sense, and the command log then shows how often the code tried. Waits pass on
 * the virtual clock, so their length can be measured without real delay.
 */
#include "EmulatedRecorderTest.h"

#include "src/recording/mmc/UMMC.h"
#include "src/recording/mmc/UMMC3.h"
#include "src/recording/mmc/UMtFuji.h"

namespace {

class DriveQueries : public EmulatedRecorderTest {
protected:
    // Counts the commands whose first byte is the opcode; the emptiness test guards that byte.
    int CountOf(const std::vector<std::vector<UInt8>>& log, UInt8 opcode) {
        int n = 0;
        for (const auto& cdb : log)
            n += !cdb.empty() && cdb[0] == opcode;
        return n;
    }
};

// A drive just loaded is becoming ready: the page is read once it is.
TEST_F(DriveQueries, PagesAndProfilesOfARecorder) {
    StartDrive(MmcSimMedium::CDR);
    tCDCapabilitiesAndStatusPage page;
    ASSERT_EQ(UMMC::GetCapabilitiesAndStatusPage(fDevice, page), 0);
    EXPECT_EQ(page.PageCode(), 0x2A);
    EXPECT_TRUE(page.WritesCDR());
    EXPECT_GT(page.MaxWriteSpeed(), 0);

    tWriteParametersPage parameters;
    ASSERT_EQ(UMMC::GetWriteParametersPage(fDevice, parameters), 0);
    EXPECT_EQ(parameters.PageCode(), 0x05);
    EXPECT_EQ(parameters.WriteType(), tWriteParametersPage::kTrackAtOnce);
    // In sectors: 150 is two seconds at 75 a second.
    EXPECT_EQ(parameters.AudioPauseLength(), 150);

    Boolean isMMC3 = false;
    // The result says whether the device is a recorder at all; whether it is also MMC-3 comes back
    // through the pointer.
    EXPECT_TRUE(UMMC::IsMMCCDRecorder(fDevice, &isMMC3));
    EXPECT_TRUE(isMMC3);

    tProfileList profiles;
    ASSERT_EQ(UMMC3::GetProfileList(fDevice, profiles), 0);
    EXPECT_EQ(profiles.FeatureCode(), 0);
    EXPECT_TRUE(UMMC3::HasProfile(profiles, 0x0009)) << "CD-R";
    EXPECT_TRUE(UMMC3::FeatureIsCurrent(fDevice, 0));

    // The same list through the GET CONFIGURATION form used before MMC-3; this drive answers both.
    tProfileList early;
    ASSERT_EQ(UMtFuji::GetProfileList(fDevice, early), 0);
    EXPECT_TRUE(UMtFuji::HasProfile(early, 0x0009));
}

// A drive that reports a reset for good is given up after ten seconds.
TEST_F(DriveQueries, BusyConditionsAreWaitedForWithinABound) {
    // The rule has no count, so TEST UNIT READY goes on failing for the whole test.
    StartDrive(MmcSimMedium::CDR, {"fail 0x00 sense 6/29/00"});
    std::int64_t start = fClock.MonotonicNanos();
    tCDCapabilitiesAndStatusPage page;
    EXPECT_EQ(UMMC::GetCapabilitiesAndStatusPage(fDevice, page), UMMC::kTimedOutErr);
    std::int64_t waited = fClock.MonotonicNanos() - start;
    // The window leaves room for the last poll to overrun the ten seconds.
    EXPECT_GE(waited, 9'900'000'000LL);
    EXPECT_LE(waited, 11'000'000'000LL);
    std::vector<std::vector<UInt8>> log = TakeLog();
    // At most 45 polls in about ten seconds means a pause of over 0.2 seconds between them on
    // average, not a tight loop.
    EXPECT_LE(CountOf(log, 0x00), 45);
    // MODE SENSE is not sent to a drive that never became ready.
    EXPECT_EQ(CountOf(log, 0x5A), 0);
}

// Here the page read itself reports that the drive is becoming ready, three times over, so the
// wait has to cover that command as well as the readiness check before it.
TEST_F(DriveQueries, APageReadAgainWhileTheDriveBecomesReady) {
    StartDrive(MmcSimMedium::CDR, {"fail 0x5A sense 2/04/01 times 3"});
    tCDCapabilitiesAndStatusPage page;
    ASSERT_EQ(UMMC::GetCapabilitiesAndStatusPage(fDevice, page), 0);
    EXPECT_EQ(page.PageCode(), 0x2A);
}

TEST_F(DriveQueries, ReadCDRetriesAndRecoveredErrors) {
    // The first read ends in a recovered error; the second rule starts after it and makes later
    // reads fail with an unrecovered one.
    StartDrive(MmcSimMedium::CDR, {"fail 0xBE sense 1/17/00 times 1", "fail 0xBE sense 3/11/05 after 1"});
    char buffer[2048];
    EXPECT_EQ(UMMC::ReadCD(fDevice, buffer, 0, 1, 2048, 0, 0, 2), 0) << "a recovered error is success";
    // Forgets the first read, so that the count below covers the failing call alone.
    TakeLog();
    // The error returned is the additional sense code, 0x11 from 3/11/05. The last argument is the
    // number of retries: one try and two more make the three reads counted next.
    EXPECT_EQ(UMMC::ReadCD(fDevice, buffer, 0, 1, 2048, 0, 0, 2), 0x11);
    EXPECT_EQ(CountOf(TakeLog(), 0xBE), 3);
}

} // namespace

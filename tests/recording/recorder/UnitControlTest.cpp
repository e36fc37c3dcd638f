// Unit control of the base recorder on the emulated drive: what TEST UNIT
// READY answers become, the commands that move the tray, and how far the
// drive's own recovery may go.
#include "RecorderTestSupport.h"

namespace {

TEST_F(RecorderTest, TestUnitReadyMapsTheDriveAnswerToAUnitStatus) {
    struct Case {
        const char* fault; // empty: the drive answers for itself
        bool tray;
        short status;
    } cases[] = {
        {"", true, kUnitReady},
        {"fail 0x00 sense 6/28/00", true, kUnitMediumChanged},
        {"fail 0x00 sense 2/3A/00", true, kUnitNoMedium},
        // Without a tray the drive cannot be told to take a disc in.
        {"fail 0x00 sense 2/3A/00", false, kUnitError},
        {"fail 0x00 sense 5/24/00", true, kUnitError},
        {"busy 0x00", true, kUnitBusy},
    };
    StartReadyDrive();
    for (const Case& c : cases) {
        fDrive->Faults().Clear();
        if (*c.fault) AddFault(std::string(c.fault) + " times 1");
        fRecorder.Attach(fDevice, c.tray);
        EXPECT_EQ(fRecorder.TestUnitReady(), c.status) << c.fault << (c.tray ? "" : " without tray");
    }
    // Readiness is never shown to the user.
    EXPECT_TRUE(fAlerts.fShown.empty());
}

TEST_F(RecorderTest, ADiscStillSpinningUpIsAnError) {
    StartReadyDrive();
    fDrive->PressTrayButton();
    fDrive->PressTrayButton();
    EXPECT_EQ(fRecorder.TestUnitReady(), kUnitError);
    fClock.Advance(kMmcSimSpinUpNanos);
    EXPECT_EQ(fRecorder.TestUnitReady(), kUnitReady);
}

TEST_F(RecorderTest, EjectUnlocksTheTrayAndTheDriveOpensIt) {
    StartReadyDrive();
    EXPECT_EQ(fRecorder.MediumRemoval(1), kUnitReady);
    EXPECT_TRUE(fDrive->GetState().removalPrevented);
    TakeLog();

    EXPECT_EQ(fRecorder.Eject(), kUnitNoMedium);
    EXPECT_FALSE(fDrive->GetState().removalPrevented);
    EXPECT_TRUE(fDrive->GetState().trayOpen);
    bool sawEject = false;
    for (const std::vector<UInt8>& cdb : TakeLog())
        if (cdb[0] == 0x1B) {
            EXPECT_EQ(cdb, (std::vector<UInt8>{0x1B, 0x01, 0x00, 0x00, 0x02, 0x00}));
            sawEject = true;
        }
    EXPECT_TRUE(sawEject);

    // The base recorder only starts the unit; loading is the drive class's.
    fRecorder.CloseTray();
    std::vector<std::vector<UInt8>> log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), std::vector<UInt8>{0x1B, 0x00, 0x00, 0x00, 0x01, 0x00}),
              log.end());
}

TEST_F(RecorderTest, TheVendorConditionRunsOneRecoveryPerSenseRead) {
    // The drive keeps asking for its recovery, and the recovery command
    // itself answers with the same condition.
    StartReadyDrive(MmcSimMedium::CDR, {"fail 0x00 sense 9/D0/00", "fail 0xEC sense 9/D0/00"});
    EXPECT_EQ(fRecorder.TestUnitReady(), kUnitError);
    std::vector<UInt8> opcodes = Opcodes();
    EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), UInt8(0xEC)), 1);
    // The recovery's own failure is shown once (key 9 is worth telling).
    EXPECT_EQ(fAlerts.IDs(), std::vector<SInt16>{5000});
}

TEST_F(RecorderTest, ARecoveryThatWorksReadsTheSenseAgain) {
    StartReadyDrive(MmcSimMedium::CDR,
                    {"fail 0x00 sense 9/D0/00 times 1", "fail 0xEC sense 1/00/00 times 1"});
    fRecorder.TestUnitReady();
    EXPECT_EQ(Opcodes(), (std::vector<UInt8>{0x00, 0xEC}));
    EXPECT_TRUE(fAlerts.fShown.empty());
}

TEST_F(RecorderTest, SenseIsShownUnlessItIsUnitAttentionOrAMinorKey) {
    struct Case {
        short key, asc;
        SInt16 alert; // 0: nothing shown
        short result;
    } cases[] = {
        {1, 0x00, 0, 0},    {2, 0x04, 0, 0},    {5, 0x28, 0, 0},
        {3, 0x0C, 5000, 3}, {5, 0x24, 5000, 5}, {0x0B, 0x00, 5000, 0x0B},
    };
    StartReadyDrive();
    for (const Case& c : cases) {
        fAlerts.fShown.clear();
        char rule[64];
        std::snprintf(rule, sizeof rule, "fail 0x00 sense %X/%X/00 times 1", c.key, c.asc);
        AddFault(rule);
        EXPECT_EQ(fRecorder.HandleSCSIError(UDevices::TestUnitReady(fDevice), true), c.result) << rule;
        EXPECT_EQ(fAlerts.IDs(), c.alert ? std::vector<SInt16>{c.alert} : std::vector<SInt16>{}) << rule;
    }
}

TEST_F(RecorderTest, TheSenseAlertNamesTheKeyOrItsNumberAndTheCode) {
    StartReadyDrive(MmcSimMedium::CDR,
                    {"fail 0x00 sense 3/0C/00 times 1", "fail 0x00 sense 9/0C/00 times 1"});
    fRecorder.HandleSCSIError(UDevices::TestUnitReady(fDevice), true);
    EXPECT_NE(fAlerts.Texts().find("medium error"), std::string::npos) << fAlerts.Texts();
    EXPECT_NE(fAlerts.Texts().find("0x0C"), std::string::npos) << fAlerts.Texts();
    fAlerts.fShown.clear();
    // List 500 has no name for key 9.
    fRecorder.HandleSCSIError(UDevices::TestUnitReady(fDevice), true);
    EXPECT_NE(fAlerts.Texts().find("error: 9."), std::string::npos) << fAlerts.Texts();
}

TEST_F(RecorderTest, AnotherStatusIsShownWithItsCode) {
    StartReadyDrive(MmcSimMedium::CDR, {"busy 0x00 times 1"});
    EXPECT_EQ(fRecorder.HandleSCSIError(UDevices::TestUnitReady(fDevice), true), 8);
    EXPECT_EQ(fAlerts.IDs(), std::vector<SInt16>{506});
    EXPECT_NE(fAlerts.Texts().find("(error 8)"), std::string::npos) << fAlerts.Texts();
}

TEST_F(RecorderTest, SelectBlockSizeSendsTheBlockDescriptorAndTriesOnceMore) {
    StartReadyDrive(MmcSimMedium::CDR, {"fail 0x15 sense 6/29/00 times 1"});
    fRecorder.fDescription.bytes[144] = 0x01; // the drive wants the PF bit
    fRecorder.SelectBlockSize(2352);
    std::vector<std::vector<UInt8>> log = TakeLog();
    std::vector<std::vector<UInt8>> selects;
    for (const std::vector<UInt8>& cdb : log)
        if (cdb[0] == 0x15) selects.push_back(cdb);
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0], (std::vector<UInt8>{0x15, 0x10, 0x00, 0x00, 0x0C, 0x00}));
    EXPECT_TRUE(fAlerts.fShown.empty());
}

} // namespace

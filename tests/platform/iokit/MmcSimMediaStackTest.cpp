// The emulated recorder's stack of blank media: each close of the tray after
// an eject loads the next medium file, so copies can follow one another
// with nobody there to change the disc.
#include "MmcSimTestSupport.h"

#include "iokit/mmcsim/MmcSimSettings.h"

namespace {

class MmcSimMediaStackTest : public MmcSimTest {
protected:
    std::shared_ptr<MmcSimDrive> MakeStackedDrive(std::vector<std::string> next) {
        MmcSimConfig config;
        config.mediumPath = Path("first.bin");
        config.medium = MmcSimMedium::CDR;
        config.nextMedia = std::move(next);
        std::string error;
        auto drive = MmcSimDrive::Create(config, &error, &fClock);
        EXPECT_TRUE(drive) << error;
        return drive;
    }

    // Eject, close, and wait until the loaded disc has spun up.
    void ChangeDisc(MmcSimDrive& drive) {
        ASSERT_EQ(Send(drive, {0x1B, 0, 0, 0, 0x02, 0}).taskStatus, kSCSITaskStatus_GOOD);
        ASSERT_EQ(Send(drive, {0x1B, 0, 0, 0, 0x03, 0}).taskStatus, kSCSITaskStatus_GOOD);
        fClock.Advance(kMmcSimSpinUpNanos);
    }

    // Disc status of READ DISC INFORMATION: 0 blank, 1 appendable, 2 complete.
    int DiscStatus(MmcSimDrive& drive) {
        std::vector<UInt8> info = Ask(drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0});
        return info.size() > 2 ? info[2] & 0x03 : -1;
    }
};

TEST_F(MmcSimMediaStackTest, EachCloseAfterAnEjectLoadsTheNextBlankMedium) {
    auto drive = MakeStackedDrive({Path("second.bin"), Path("third.bin")});
    for (UInt8 fill : {0x11, 0x22, 0x33}) {
        EXPECT_EQ(DiscStatus(*drive), 0) << int(fill);
        ASSERT_EQ(SelectWritePage(*drive, 1, 4, kMmcSimMode1).taskStatus, kSCSITaskStatus_GOOD);
        ASSERT_EQ(WriteBlocks(*drive, 0, 2, 2048, fill).taskStatus, kSCSITaskStatus_GOOD);
        EXPECT_EQ(DiscStatus(*drive), 1) << int(fill);
        ChangeDisc(*drive);
    }
    EXPECT_TRUE(drive->WaitingMedia().empty());
    // With the stack used up the last disc comes back in, as written.
    EXPECT_EQ(DiscStatus(*drive), 1);
    const char* files[] = {"first.bin", "second.bin", "third.bin"};
    for (int i = 0; i < 3; ++i) {
        std::string file = ReadFile(files[i]);
        ASSERT_GE(file.size(), 2048u) << files[i];
        EXPECT_EQ(UInt8(file[0]), 0x11 * (i + 1)) << files[i];
    }
}

TEST_F(MmcSimMediaStackTest, OnlyAnEjectedDiscIsReplaced) {
    auto drive = MakeStackedDrive({Path("second.bin")});
    // A load with the tray already closed changes nothing; the operator's
    // button, out and in, does.
    ASSERT_EQ(Send(*drive, {0x1B, 0, 0, 0, 0x03, 0}).taskStatus, kSCSITaskStatus_GOOD);
    EXPECT_EQ(drive->WaitingMedia().size(), 1u);
    drive->PressTrayButton();
    drive->PressTrayButton();
    EXPECT_TRUE(drive->WaitingMedia().empty());
}

TEST_F(MmcSimMediaStackTest, AnUnusableMediumFileLeavesTheTrayEmpty) {
    WriteFile("bad.bin.layout", "session one\n");
    auto drive = MakeStackedDrive({Path("bad.bin")});
    ChangeDisc(*drive);
    EXPECT_EQ(KeyCodes(Send(*drive, {0, 0, 0, 0, 0, 0})), (std::vector<UInt8>{2, 0x3A, 0x01}));
}

TEST_F(MmcSimMediaStackTest, SettingsListTheStackInLoadingOrder) {
    std::vector<MmcSimConfig> configs;
    std::string error;
    ASSERT_TRUE(MmcSimReadSettings("[recorder]\nmedium = a.bin\nnext medium = b.bin\nnext medium = /media/c.bin\n",
                                   "/conf", &configs, &error))
        << error;
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].nextMedia, (std::vector<std::string>{"/conf/b.bin", "/media/c.bin"}));
    EXPECT_FALSE(MmcSimReadSettings("[recorder]\nmedium = a.bin\nnext medium =\n", "/conf", &configs, &error));
}

} // namespace

// One command at a time through the shared and exclusive paths, the sense
// cache, and the folding of errors.
#include "DeviceTestSupport.h"

#include "base/Endian.h"
#include "src/recording/mmc/USense.h"

namespace {

// Sends single command blocks to a device and checks what comes back: the result, the sense data,
// and the commands that reached the drive. Execute fills in the request record and passes it to
// DoXAction, the path on which shared use allows a fixed set of commands and exclusive use allows
// more. Results of 0 and 2 come from the drive itself, good and CHECK CONDITION. Errors of the
// layers below are folded into a negative range, so the refusals here read -16434 for -50 and
// -16420 for -36.
SInt32 Execute(DeviceRef device, std::vector<UInt8> cdb, UInt32 direction = kCDBNoData,
               std::vector<UInt8>* data = nullptr) {
    tKavorUserClientExecuteCDB record;
    std::copy(cdb.begin(), cdb.end(), record.cdb);
    record.cdbLength = UInt16(cdb.size());
    record.direction = direction;
    if (data) {
        record.buffer = data->data();
        record.transferLength = SInt32(data->size());
    }
    return DoXAction(device, &record);
}

} // namespace

// Values from 0 to 0x3FFF pass unchanged. From others the low 14 bits are kept and 0xFFFF8000 is
// set above them: -50 ends in 0xFFCE, which leaves 0x3FCE and becomes 0xFFFFBFCE, or -16434.
// 0x4000 has no low bits to keep and gives the bare 0xFFFF8000.
TEST(CoerceStatus, FoldsEverythingOutsideTheLowRange) {
    const struct {
        long in;
        SInt32 out;
    } cases[] = {{0, 0},
                 {2, 2},
                 {0x3FFF, 0x3FFF},
                 {-50, -16434},
                 {-36, -16420},
                 {long(SInt32(0xE00002C5)), SInt32(0xFFFF82C5)},
                 {0x4000, SInt32(0xFFFF8000)}};
    for (const auto& c : cases)
        EXPECT_EQ(CoerceStatus(c.in), c.out) << c.in;
}

TEST_F(DeviceTest, SharedUseAllowsItsFixedSetOfCommandsOnly) {
    PlugDrive(0);
    DeviceRef device = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(device, false), 0);
    std::vector<UInt8> data(64);
    // A header of 8 bytes and then mode page 0x05 with its 2 + 50 bytes, 60 in all, the length
    // given in the 0x55 command below.
    std::vector<UInt8> writeParameters(8 + 52, 0);
    writeParameters[8] = 0x05;
    writeParameters[9] = 50;
    writeParameters[12] = 8;
    const std::vector<std::vector<UInt8>> allowed = {
        {0x00, 0, 0, 0, 0, 0},
        {0x12, 0, 0, 0, 36, 0},
        {0x1B, 0, 0, 0, 3, 0},
        {0x43, 0, 0, 0, 0, 0, 0, 0, 64, 0},
        {0x46, 0, 0, 0, 0, 0, 0, 0, 64, 0},
        {0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8, 0},
        {0x51, 0, 0, 0, 0, 0, 0, 0, 64, 0},
        {0x52, 1, 0, 0, 0, 1, 0, 0, 64, 0},
        {0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0},
        {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 64, 0},
        {0xAD, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0},
        {0xBE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& cdb : allowed) {
        bool select = cdb[0] == 0x55;
        SInt32 result = select ? Execute(device, cdb, kCDBToDevice, &writeParameters)
                               : Execute(device, cdb, kCDBFromDevice, &data);
        // Either result shows that the command got through to the drive; a 2 just means that the
        // drive couldn't carry it out in its present state.
        EXPECT_TRUE(result == 0 || result == 2) << std::hex << int(cdb[0]) << " gave " << std::dec << result;
    }
    // The operation code alone doesn't decide: 0x1B passes with 3 in byte 4, which loads the tray,
    // and is refused with 1, which starts the disc. The ten-byte MODE SENSE passes while the
    // six-byte one doesn't.
    const std::vector<std::vector<UInt8>> refused = {
        {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {0x1A, 0, 0x2A, 0, 64, 0},
        {0x1B, 0, 0, 0, 1, 0},
        {0x1E, 0, 0, 0, 1, 0},
        {0x1D, 4, 0, 0, 0, 0},
    };
    for (const auto& cdb : refused)
        EXPECT_EQ(Execute(device, cdb, kCDBFromDevice, &data), -16434) << std::hex << int(cdb[0]);
    // The same MODE SELECT that passed above is refused once its data holds another page than
    // 0x05.
    writeParameters[8] = 0x2A;
    EXPECT_EQ(Execute(device, {0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0}, kCDBToDevice, &writeParameters), -16434);
    // The class asked for in byte 4 counts too: media events, 0x10, passed above. This refusal is
    // -36 folded and not -50.
    EXPECT_EQ(Execute(device, {0x4A, 1, 0, 0, 0x02, 0, 0, 0, 8, 0}, kCDBFromDevice, &data), -16420);
    UDevices::ReleaseDevice(device, false);
}

// A window that looks at the disc reads it without taking the drive: the
// shared READ CD answers what the acquired one answers, in each form.
TEST_F(DeviceTest, SharedReadCDDeliversTheSectorsTheAcquiredOneDoes) {
    constexpr UInt32 kStride = 2352, kBlocks = 40;
    std::string medium(kBlocks * kStride, '\0');
    // Only the first 2048 bytes of each stored block are filled. A step of 7 from block to block
    // gives neighbours different contents, so a read that is one block off is noticed.
    for (UInt32 b = 0; b < kBlocks; ++b)
        for (UInt32 i = 0; i < 2048; ++i)
            medium[b * kStride + i] = char((b * 7 + i) % 251);
    WriteFile("medium0.bin", medium);
    WriteFile("medium0.bin.layout", "session 1 final 0\ntrack 1 0 40 8 0\n");
    auto drive = PlugDrive(0);
    // Moves the test clock past the spin-up time so that the drive is ready for the reads.
    fClock.Advance(2 * kMmcSimSpinUpNanos);
    DeviceRef device = Scan().at(0);
    // Byte 9 of READ CD picks the parts of a sector: 0x10 the user data alone, 0xF8 the whole
    // sector with sync, header and error correction.
    const struct {
        UInt8 fields;
        UInt32 size;
    } forms[] = {{0x10, 2048}, {0xF8, 2352}};
    for (const auto& form : forms) {
        const std::vector<UInt8> cdb = {0xBE, 0, 0, 0, 0, 16, 0, 0, 3, form.fields, 0, 0};
        std::vector<UInt8> shared(3 * form.size), acquired(3 * form.size);
        // The shared read goes first, while nobody has acquired the device.
        ASSERT_EQ(Execute(device, cdb, kCDBFromDevice, &shared), 0) << int(form.fields);
        ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
        EXPECT_EQ(Execute(device, cdb, kCDBFromDevice, &acquired), 0) << int(form.fields);
        UDevices::ReleaseDevice(device, true);
        EXPECT_EQ(shared, acquired) << int(form.fields);
        // In the whole sector 12 bytes of sync and 4 of header come before the user data.
        const UInt32 data = form.size == 2048 ? 0 : 16;
        for (UInt32 b = 0; b < 3; ++b)
            EXPECT_EQ(std::string(shared.begin() + b * form.size + data,
                                  shared.begin() + b * form.size + data + 2048),
                      medium.substr((16 + b) * kStride, 2048))
                << int(form.fields) << " block " << 16 + b;
    }
    // Held by another client (a write), the drive refuses shared reads.
    std::unique_ptr<SCSIChannel> elsewhere;
    ASSERT_EQ(drive->OpenChannel(true, elsewhere), kIOReturnSuccess);
    std::vector<UInt8> refused(2048);
    // The exclusive access error 0xE00002C5 after folding.
    EXPECT_EQ(Execute(device, {0xBE, 0, 0, 0, 0, 16, 0, 0, 1, 0x10, 0, 0}, kCDBFromDevice, &refused),
              SInt32(0xFFFF82C5));
}

TEST_F(DeviceTest, SharedEventStatusTellsWhetherTheTrayIsOpen) {
    auto drive = PlugDrive(0);
    DeviceRef device = Scan().at(0);
    // Filled with 0xAA so that each zero expected below must have been written by the reply.
    std::vector<UInt8> event(8, 0xAA);
    ASSERT_EQ(Execute(device, {0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8, 0}, kCDBFromDevice, &event), 0);
    EXPECT_EQ(event, (std::vector<UInt8>{0, 8, 0, 0, 0, 0, 0, 0}));
    drive->PressTrayButton();
    Execute(device, {0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8, 0}, kCDBFromDevice, &event);
    // Byte 5 is the media status, where bit 0 means that the tray is open.
    EXPECT_EQ(event[5], 1);
}

TEST_F(DeviceTest, EjectTakesTheDeviceAndFailsWhileAnotherHoldsIt) {
    auto drive = PlugDrive(0);
    DeviceRef device = Scan().at(0);
    {
        std::unique_ptr<SCSIChannel> elsewhere;
        ASSERT_EQ(drive->OpenChannel(true, elsewhere), kIOReturnSuccess);
        // Eject needs the drive for itself, even though the caller hasn't acquired it, and fails
        // while the other channel is open. That channel closes with this block.
        EXPECT_EQ(Execute(device, {0x1B, 0, 0, 0, 2, 0}), -16420);
    }
    // A removal lock from before is lifted by the eject itself.
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    Execute(device, {0x1E, 0, 0, 0, 1, 0});
    UDevices::ReleaseDevice(device, true);
    drive->ClearCommandLog();
    EXPECT_EQ(Execute(device, {0x1B, 0, 0, 0, 2, 0}), 0);
    auto log = drive->CommandLog();
    // The unlock, 0x1E, has to come before the eject, 0x1B, since a locked drive would refuse to
    // open.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0][0], 0x1E);
    EXPECT_EQ(log[1][0], 0x1B);
    // The eject gave back the hold it took for itself.
    EXPECT_EQ(GetXDeviceInfo(device).acquireCount, 0);
    EXPECT_EQ(UDevices::TestUnitReady(device), 2) << "tray open";
}

TEST_F(DeviceTest, RequestSenseIsAnsweredFromTheCache) {
    auto drive = PlugDrive(0);
    DeviceRef device = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    std::vector<UInt8> data(2048);
    // Bytes 2 to 5 ask for block 0x1000, which the disc doesn't have. The drive answers with sense
    // 5/21, an address out of range, and that is what the cache must hold.
    ASSERT_EQ(Execute(device, {0x28, 0, 0, 0, 0x10, 0, 0, 0, 1, 0}, kCDBFromDevice, &data), 2);
    drive->ClearCommandLog();
    char sense[18] = {};
    EXPECT_EQ(UDevices::RequestSense(device, 18, sense), 0);
    EXPECT_TRUE(drive->CommandLog().empty()) << "no command reached the drive";
    EXPECT_EQ(sense[0], 0x70);
    EXPECT_EQ(sense[2], 0x05);
    EXPECT_EQ(UInt8(sense[12]), 0x21);
    // Read once: asked again, there is no sense to give, which reads as a
    // failure, never as "no sense".
    short key = 9, asc = 9, ascq = 9;
    EXPECT_EQ(UDevices::GetSenseQ(device, &key, &asc, &ascq), UDevices::kBadReplyErr);
    EXPECT_EQ(key, UDevices::kUnreadableSenseKey) << "read once";

    unsigned char cdb[6] = {0x03, 0, 0, 0, 18, 0};
    EXPECT_EQ(UDevices::SendData(device, 18, sense, cdb, 6, 0), -1);
    UDevices::ReleaseDevice(device, true);
}

TEST_F(DeviceTest, SenseOfOneDeviceIsNotAnotherOnes) {
    PlugDrive(0);
    PlugDrive(1);
    std::vector<DeviceRef> refs = Scan();
    ASSERT_EQ(UDevices::AcquireDevice(refs[0], true), 0);
    std::vector<UInt8> data(2048);
    ASSERT_EQ(Execute(refs[0], {0x28, 0, 0, 0, 0x10, 0, 0, 0, 1, 0}, kCDBFromDevice, &data), 2);
    short key = 9;
    // The other device is asked first: with one cache for both, it would get the 5 that belongs to
    // the first.
    UDevices::GetSenseQ(refs[1], &key, nullptr, nullptr);
    EXPECT_EQ(key, UDevices::kUnreadableSenseKey);
    UDevices::GetSenseQ(refs[0], &key, nullptr, nullptr);
    EXPECT_EQ(key, 5);
    UDevices::ReleaseDevice(refs[0], true);
}

TEST_F(DeviceTest, TimeoutInTicksBecomesSeventeenMillisecondsEach) {
    auto device = PlugScripted(0);
    DeviceRef ref = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(ref, true), 0);
    unsigned char cdb[6] = {0x01};
    EXPECT_EQ(UDevices::SendCmd(ref, cdb, 6, 60, 0), 0);
    // 60 ticks times 17 milliseconds make 1020, slightly over the second that 60 ticks stand for.
    EXPECT_EQ(device->LastTimeout(), 1020u);
    UDevices::ReleaseDevice(ref, true);
}

TEST_F(DeviceTest, LayerErrorsAndTransportErrorsKeepTheirFolding) {
    PlugDrive(0);
    DeviceRef device = Scan().at(0);
    tDeviceTransferOptions options;
    // An option the layer doesn't support is turned down with a plain -50, and here the device
    // hasn't been acquired.
    options.unsupportedOptions = 1;
    unsigned char cdb[10] = {0x28};
    EXPECT_EQ(UDevices::TransferBlocks(device, &options, cdb, 10), -50) << "not folded";
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    // 7 is none of the directions. The same -50 comes up inside the execution path this time and
    // so leaves it folded.
    EXPECT_EQ(Execute(device, {0x00, 0, 0, 0, 0, 0}, 7), -16434) << "a bad direction, folded";
    UDevices::ReleaseDevice(device, true);
}

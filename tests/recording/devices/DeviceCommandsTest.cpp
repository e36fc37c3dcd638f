// The common commands: identification, capacity, block transfers with
// retries, mode pages with their fallbacks, and the texts of a device.
#include "DeviceTestSupport.h"

namespace {

// Runs the device layer's common calls against an emulated drive, or a scripted device where the
// reply itself has to be chosen. A test plugs in its device, scans to get a reference, acquires
// that reference for itself and releases it at the end. Fault rules make chosen opcodes fail, and
// the command log then shows which fallback or retry followed. Names pass through the layer as
// counted strings, a length byte and then the characters, which the helpers here convert.
std::string Text(const unsigned char* counted) {
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The length goes into a single byte, so the text can't be longer than 255 characters; "VENDOR"
// becomes seven bytes, the first of them 6.
std::vector<UInt8> Counted(const std::string& text) {
    std::string counted = char(text.size()) + text;
    return std::vector<UInt8>(counted.begin(), counted.end());
}

// Lays out a standard 36-byte INQUIRY reply: type in byte 0, vendor in 8 to 15, product in 16 to
// 31. An empty name leaves those bytes zero instead of blank, which is how a test says that no
// vendor answered. The name must fit the 28 bytes from offset 8.
std::vector<UInt8> InquiryReply(UInt8 type, const std::string& vendorProduct) {
    std::vector<UInt8> reply(36, 0);
    if (!vendorProduct.empty()) std::fill(reply.begin() + 8, reply.begin() + 32, ' ');
    reply[0] = type;
    std::copy(vendorProduct.begin(), vendorProduct.end(), reply.begin() + 8);
    return reply;
}

} // namespace

// The first eight characters are the vendor, whatever they hold: "LONGNAMEX" splits into
// "LONGNAME" and "X". Padding at the end of either part goes, while the double space inside "CD-RW
// UJ-811" stays. The vendors of four letters keep their capitals, the longer ones keep just the
// first.
TEST(DeviceNames, VendorAndProductMakeTheDisplayName) {
    const struct {
        const char* identification;
        const char* name;
    } cases[] = {
        {"ABC-DEF CD-RW  UJ-811   ", "Abc-def CD-RW  UJ-811"},
        {"ACME    DVD WRITER 9    ", "ACME DVD WRITER 9"},
        {"LONGNAMEX", "Longname X"},
        {"VENDOR", "Vendor"},
        {"ABCD", "ABCD"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::vector<UInt8> id = Counted(c.identification);
        unsigned char out[64];
        UDevices::DeviceNameFromDeviceID(id.data(), out);
        EXPECT_EQ(Text(out), c.name) << c.identification;
    }
}

TEST_F(DeviceTest, DeviceInfoDescribesTheEmulatedRecorder) {
    auto drive = PlugDrive(0);
    std::vector<UInt8> block(2048, 0x5A);
    DeviceRef device = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    // The blank disc has to hold something before it is asked for its size; these three blocks are
    // the blockCount expected below.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(UDevices::ReadWriteBlocks(device, reinterpret_cast<char*>(block.data()), i, 1, 2048,
                                            kDeviceWrite, 0, 0),
                  0);
    tDeviceInfo info;
    info.reference = device;
    EXPECT_EQ(UDevices::GetDeviceInfo(info), 0);
    EXPECT_EQ(info.reference, device);
    EXPECT_EQ(info.peripheralType, 5);
    EXPECT_TRUE(info.removable);
    EXPECT_TRUE(info.ready);
    EXPECT_EQ(Text(info.identification), "KAVOR   EMULATED MMC");
    EXPECT_EQ(Text(info.displayName), "Kavor EMULATED MMC");
    EXPECT_EQ(Text(info.vendor), "KAVOR");
    EXPECT_EQ(Text(info.product), "EMULATED MMC");
    // The revision is four plain characters without a length byte, unlike the names above.
    EXPECT_EQ(std::string(info.revision, 4), "1.00");
    EXPECT_EQ(info.blockSize, 2048);
    EXPECT_EQ(info.blockCount, 3u);
    UDevices::ReleaseDevice(device, true);
}

TEST_F(DeviceTest, InquiryCountsAsAnsweredWhenTheVendorIsThere) {
    auto device = PlugScripted(0);
    device->reply = InquiryReply(0x7F, "ODDCO   NO UNIT HERE");
    // The command fails, yet the reply carries a vendor, and that is enough for Inquiry to give 0.
    device->status = kSCSITaskStatus_CHECK_CONDITION;
    device->senseKey = 5;
    device->asc = 0x25;
    DeviceRef ref = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(ref, true), 0);
    unsigned char data[36];
    EXPECT_EQ(UDevices::Inquiry(ref, data, 36, 0), 0);
    tDeviceInfo info;
    info.reference = ref;
    EXPECT_EQ(UDevices::GetDeviceInfo(info), 0);
    EXPECT_EQ(info.peripheralType, 11);
    EXPECT_EQ(Text(info.displayName), "Oddco NO UNIT HERE");

    device->reply = InquiryReply(0x05, "");
    // 2 is the CHECK CONDITION status itself, passed on as the result.
    EXPECT_EQ(UDevices::Inquiry(ref, data, 36, 0), 2) << "no vendor: the status stands";
    info.reference = ref;
    EXPECT_EQ(UDevices::GetDeviceInfo(info), 2);
    EXPECT_EQ(info.peripheralType, -1);

    device->status = kSCSITaskStatus_GOOD;
    // The stored type comes from the whole byte, not its low five bits: 0x21 would otherwise give
    // 1 and not 11. 0x0A and 0x0B both give 10, and 0x0C gives 11, as 0x7F did above.
    const std::pair<UInt8, SInt16> types[] = {{0x0B, 10}, {0x0C, 11}, {0x0A, 10}, {0x21, 11}};
    for (auto [byte, stored] : types) {
        device->reply = InquiryReply(byte, "ODDCO   X");
        info.reference = ref;
        UDevices::GetDeviceInfo(info);
        EXPECT_EQ(info.peripheralType, stored) << int(byte);
    }
    UDevices::ReleaseDevice(ref, true);
}

TEST_F(DeviceTest, ReadCapacityFallsBackToTheBlockLayer) {
    // The rule fails each READ CAPACITY, so the answer can't come from that command.
    PlugDrive(0, MmcSimMedium::CDR, {"fail 0x25 sense 2/04/01"});
    DeviceRef device = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    std::vector<UInt8> blocks(5 * 2048, 1);
    ASSERT_EQ(UDevices::ReadWriteBlocks(device, reinterpret_cast<char*>(blocks.data()), 0, 5, 2048,
                                        kDeviceWrite, 0, 0),
              0);
    // Starting values that can't be right show that the call filled in both.
    unsigned long count = 9;
    unsigned short size = 9;
    EXPECT_EQ(UDevices::ReadCapacity(device, &count, &size, 0), 0);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(size, 2048) << "the disc's 2352-byte blocks are reported as 2048";
    UDevices::ReleaseDevice(device, true);
}

TEST_F(DeviceTest, ReadCapacityOfALastBlockZeroIsNoBlocks) {
    PlugDrive(0, MmcSimMedium::DVDPlusRW);
    DeviceRef device = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    std::vector<UInt8> block(2048, 1);
    UDevices::ReadWriteBlocks(device, reinterpret_cast<char*>(block.data()), 0, 1, 2048, kDeviceWrite, 0, 0);
    // READ CAPACITY names the last block, so the count is normally one more. A last block of 0 is
    // taken as an empty disc and gives 0, not 1.
    unsigned long count = 9;
    unsigned short size = 0;
    EXPECT_EQ(UDevices::ReadCapacity(device, &count, &size, 0), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(size, 2048);
    UDevices::ReleaseDevice(device, true);
}

TEST_F(DeviceTest, BlockTransfersRetryAndReportTheAdditionalSenseCode) {
    // The file is the medium of drive 0, so it is written before the drive is plugged in.
    WriteFile("medium0.bin", std::string(4 * 2048, 'd'));
    auto drive = PlugDrive(0, MmcSimMedium::DVDROM, {"fail 0x28 sense 3/11/00 times 2"});
    DeviceRef device = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    std::vector<char> data(2 * 2048);
    drive->ClearCommandLog();
    // One retry means two transfers. Both meet the rule, which is then used up, and the result is
    // the additional sense code 0x11 from 3/11/00.
    EXPECT_EQ(UDevices::ReadWriteBlocks(device, data.data(), 1, 2, 2048, kDeviceRead, 0, 1), 0x11);
    EXPECT_EQ(drive->CommandLog().size(), 2u) << "retries + 1 transfers; sense comes from the cache";
    // The rule has no failures left, so this read succeeds.
    EXPECT_EQ(UDevices::ReadWriteBlocks(device, data.data(), 1, 2, 2048, kDeviceRead, 0, 2), 0);
    EXPECT_EQ(data[0], 'd');

    std::string error;
    // Sense key 1 is a recovered error: the data did arrive, so the call gives 0 and doesn't read
    // again.
    ASSERT_TRUE(drive->Faults().AddRule("fail 0x28 sense 1/17/00 times 1", &error));
    drive->ClearCommandLog();
    EXPECT_EQ(UDevices::ReadWriteBlocks(device, data.data(), 1, 2, 2048, kDeviceRead, 0, 2), 0);
    EXPECT_EQ(drive->CommandLog().size(), 1u) << "a recovered error ends the tries";
    // No blocks is a success with nothing to do, while a negative count is refused as a bad
    // parameter.
    EXPECT_EQ(UDevices::ReadWriteBlocks(device, data.data(), 1, 0, 2048, kDeviceRead, 0, 2), 0);
    EXPECT_EQ(UDevices::ReadWriteBlocks(device, data.data(), 1, -1, 2048, kDeviceRead, 0, 2), -50);
    UDevices::ReleaseDevice(device, true);
}

TEST_F(DeviceTest, ModePagesFallBackFromTenToSixBytesAndToNoDescriptors) {
    auto drive =
        PlugDrive(0, MmcSimMedium::CDR, {"fail 0x5a sense 5/20/00", "fail 0x1a sense 5/24/00 times 1"});
    DeviceRef device = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    char page[0x34] = {};
    drive->ClearCommandLog();
    EXPECT_EQ(UDevices::GetModePage(device, page, 0x05, sizeof page, 0, 0), 0);
    std::vector<std::pair<UInt8, bool>> sent;
    for (const auto& cdb : drive->CommandLog())
        sent.push_back({cdb[0], (cdb[1] & 0x08) != 0});
    EXPECT_EQ(sent, (std::vector<std::pair<UInt8, bool>>{
                        {0x5A, false}, {0x5A, true}, {0x1A, false}, {0x1A, true}}));
    EXPECT_EQ(page[0], 0x05) << "the page follows the header, without descriptors";
    EXPECT_EQ(page[4], 8);

    drive->ClearCommandLog();
    // Option 0x11 goes straight to the last of those attempts, the six-byte form without
    // descriptors, and so takes one command.
    EXPECT_EQ(UDevices::GetModePage(device, page, 0x2A, 20, 0, 0x11), 0);
    ASSERT_EQ(drive->CommandLog().size(), 1u);
    EXPECT_EQ(drive->CommandLog()[0][0], 0x1A);
    EXPECT_EQ(drive->CommandLog()[0][1], 0x08);
    EXPECT_EQ(page[0], 0x2A);

    // With option 0x01 a request for 284 bytes passes and one for 285 is refused; the buffer has
    // room for both.
    char big[300];
    EXPECT_EQ(UDevices::GetModePage(device, big, 0x05, 284, 0, 0x01), 0);
    EXPECT_EQ(UDevices::GetModePage(device, big, 0x05, 285, 0, 0x01), -50);
    UDevices::ReleaseDevice(device, true);
}

TEST_F(DeviceTest, ModeSelectFallsBackToTheSixByteForm) {
    auto drive = PlugDrive(0, MmcSimMedium::CDR, {"fail 0x55 sense 5/20/00"});
    DeviceRef device = Scan().at(0);
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    char page[0x34] = {};
    ASSERT_EQ(UDevices::GetModePage(device, page, 0x05, sizeof page, 0, 0), 0);
    // One changed byte, read back at the end, shows that the page reached the drive through the
    // fallback.
    page[2] = 0x02;
    drive->ClearCommandLog();
    EXPECT_EQ(UDevices::SetModePage(device, page, 0), 0);
    auto log = drive->CommandLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0][0], 0x55);
    EXPECT_EQ(log[1][0], 0x15);
    EXPECT_EQ(log[1][1], 0x10) << "page format";
    // The six-byte form puts a header of 4 bytes before the page of 0x34, 56 in all.
    EXPECT_EQ(log[1][4], 0x34 + 4);
    char back[0x34] = {};
    UDevices::GetModePage(device, back, 0x05, sizeof back, 0, 0);
    EXPECT_EQ(back[2], 0x02);
    UDevices::ReleaseDevice(device, true);
}

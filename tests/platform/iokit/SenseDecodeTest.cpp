// The emulator's sense bytes, read by an independent decoder (sg3-utils).
#include "MmcSimTestSupport.h"

#include "iokit/SenseFormat.h"

#include <cstdio>

namespace {

// Two hex digits and a space for each byte put the sense on a command line as separate arguments:
// 0x70 and 0x02 become "70 02 ".
std::string Hex(const SCSI_Sense_Data& sense) {
    std::string out;
    // Room for two digits, the space and the terminating NUL.
    char byte[4];
    for (UInt8 b : sense.bytes) {
        std::snprintf(byte, sizeof byte, "%02x ", b);
        out += byte;
    }
    return out;
}

} // namespace

// Each case makes a drive with its own faults, provokes a CHECK CONDITION, and looks for the
// expected words in what sg_decode_sense prints for the returned sense.
TEST_F(MmcSimTest, IndependentDecoderReadsTheEmulatorsSense) {
    struct Case {
        std::vector<std::string> faults;
        std::initializer_list<UInt8> cdb;
        const char* key;
        const char* additional;
    };
    // Eight blocks of 2048 bytes, so block 2, which the READ(10) case asks for, lies inside the
    // file.
    WriteFile("medium.bin", std::string(8 * 2048, 'x'));
    const Case cases[] = {
        {{}, {0xFF, 0, 0, 0, 0, 0}, "Illegal Request", "Invalid command operation code"},
        {{"unreadable 2"}, {0x28, 0, 0, 0, 0, 2, 0, 0, 1, 0}, "Medium Error", "Unrecovered read error"},
        {{"fail 0x00 sense 6/28/00"}, {0, 0, 0, 0, 0, 0}, "Unit Attention", "medium may have changed"},
        {{}, {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, "Data Protect", "Write protected"},
    };
    for (const Case& c : cases) {
        auto drive = MakeDrive(MmcSimMedium::DVDROM, c.faults);
        std::vector<UInt8> data(2048);
        // 0x2A is WRITE(10), the one case whose data goes out to the drive, so the buffer moves to
        // the last parameter.
        SCSIResult result =
            c.cdb.begin()[0] == 0x2A ? Send(*drive, c.cdb, nullptr, &data) : Send(*drive, c.cdb, &data);
        // Without a CHECK CONDITION there would be no sense worth decoding, so the test stops
        // here.
        ASSERT_EQ(result.taskStatus, kSCSITaskStatus_CHECK_CONDITION);
        int status = -1;
        std::string decoded = RunCommand("sg_decode_sense " + Hex(result.sense), &status);
        EXPECT_EQ(status, 0) << decoded;
        EXPECT_NE(decoded.find("Fixed format, current"), std::string::npos) << decoded;
        EXPECT_NE(decoded.find(std::string("Sense key: ") + c.key), std::string::npos) << decoded;
        EXPECT_NE(decoded.find(c.additional), std::string::npos) << decoded;
    }
    // The tray-open sense of a drive with its tray out.
    auto drive = MakeDrive(MmcSimMedium::CDR);
    drive->PressTrayButton();
    SCSIResult open = Send(*drive, {0, 0, 0, 0, 0, 0});
    std::string decoded = RunCommand("sg_decode_sense " + Hex(open.sense));
    EXPECT_NE(decoded.find("Medium not present - tray open"), std::string::npos) << decoded;
}

TEST(SenseFormat, DescriptorSenseBecomesTheFixedForm) {
    // Descriptor form, key 3, 11/00, with an information descriptor of 0x1234.
    const UInt8 raw[] = {0x72, 0x03, 0x11, 0x00, 0, 0, 0, 12, 0x00, 0x0A,
                         0x80, 0,    0,    0,    0, 0, 0, 0,  0x12, 0x34};
    SCSI_Sense_Data fixed;
    SenseToFixedForm(raw, sizeof raw, fixed);
    // 0x70, current errors in fixed format, with the valid bit 0x80 set because an information
    // field was found.
    EXPECT_EQ(fixed.bytes[0], 0xF0);
    EXPECT_EQ(fixed.bytes[2], 0x03);
    // The additional length counts the bytes after byte 7: 18 - 8 = 10.
    EXPECT_EQ(fixed.bytes[7], 10);
    // The descriptor's information is eight bytes wide, the fixed field four, so the low four are
    // kept.
    EXPECT_EQ((std::vector<UInt8>{fixed.bytes[3], fixed.bytes[4], fixed.bytes[5], fixed.bytes[6]}),
              (std::vector<UInt8>{0, 0, 0x12, 0x34}));
    EXPECT_EQ(fixed.bytes[12], 0x11);

    // A descriptor that claims more than arrived is not read past the end.
    const UInt8 cut[] = {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 40, 0x00, 0x0A, 0x80};
    // The header announces 40 more bytes and the descriptor 10, but the array ends after 11 bytes
    // in all.
    SenseToFixedForm(cut, sizeof cut, fixed);
    EXPECT_EQ(fixed.bytes[2], 0x05);
    // The first conversion left 0x34 here, so a zero shows that the reused structure was written
    // afresh.
    EXPECT_EQ(fixed.bytes[6], 0);
}

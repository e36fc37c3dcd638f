// The fault script's replies: cut short, garbled, replaced, and CHECK
// CONDITION with raw sense in any form, over the drive's own answers.
#include "MmcSimTestSupport.h"

#include "base/Endian.h"

namespace {

class MmcSimReplyFaults : public MmcSimTest {
protected:
    // READ DISC INFORMATION with room for 64 bytes: what arrived.
    std::vector<UInt8> DiscInformation(MmcSimDrive& drive) {
        // The allocation of 64 bytes exceeds the 34 the drive answers with, so the length that
        // arrives shows the reply's own size or a rule's effect, not the host's limit.
        return Ask(drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 64, 0}, 64);
    }
};

TEST_F(MmcSimReplyFaults, RepliesArriveCutShortGarbledOrReplaced) {
    auto plain = MakeDrive(MmcSimMedium::CDR);
    // An identical drive without rules supplies the expected bytes, so the cases need not spell
    // out the 34-byte reply.
    std::vector<UInt8> whole = DiscInformation(*plain);
    ASSERT_EQ(whole.size(), 34u);

    struct Case {
        std::vector<std::string> rules;
        std::vector<UInt8> expected;
    } cases[] = {
        {{"short 0x51 5"}, std::vector<UInt8>(whole.begin(), whole.begin() + 5)},
        {{"short 0x51 100"}, whole},
        // Garbling reaches only as far as the reply does.
        {{"garble 0x51 32 AABBCCDD"}, [&] {
             // Four bytes from offset 32 would end at 36, but the reply has 34: only AA and BB
             // land and the length stays.
             std::vector<UInt8> bytes = whole;
             bytes[32] = 0xAA;
             bytes[33] = 0xBB;
             return bytes;
         }()},
        {{"garble 0x51 0 7FFF", "short 0x51 4"}, {0x7F, 0xFF, whole[2], whole[3]}},
        {{"garble 0x51 40 00"}, whole},
        {{"reply 0x51 0022010203"}, {0x00, 0x22, 0x01, 0x02, 0x03}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules.front());
        auto drive = MakeDrive(MmcSimMedium::CDR, c.rules);
        EXPECT_EQ(DiscInformation(*drive), c.expected);
    }
    // Once, after the first command.
    auto once = MakeDrive(MmcSimMedium::CDR, {"short 0x51 3 after 1 times 1"});
    // With "after 1 times 1" the first command passes, the second is cut to three bytes and the
    // third is whole again.
    EXPECT_EQ(DiscInformation(*once).size(), 34u);
    EXPECT_EQ(DiscInformation(*once).size(), 3u);
    EXPECT_EQ(DiscInformation(*once).size(), 34u);
}

TEST_F(MmcSimReplyFaults, RawSenseReachesTheHostInFixedForm) {
    // Form 72 keeps key, code and qualifier in bytes 1 to 3, and they must be moved to their fixed
    // format places for KeyCodes to find them. Each rule serves one command, so the first falls to
    // the first rule, the second to the next, and the third goes through.
    auto drive = MakeDrive(MmcSimMedium::CDR, {"sense 0x00 72030C09 times 1", "sense 0x00 7F0524 times 1"});
    SCSIResult descriptor = Send(*drive, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(descriptor.taskStatus, kSCSITaskStatus_CHECK_CONDITION);
    EXPECT_EQ(KeyCodes(descriptor), (std::vector<UInt8>{3, 0x0C, 0x09}));
    SCSIResult unknown = Send(*drive, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(unknown.taskStatus, kSCSITaskStatus_CHECK_CONDITION);
    EXPECT_EQ(KeyCodes(unknown), (std::vector<UInt8>{0, 0, 0})) << "a form nobody knows says nothing";
    EXPECT_EQ(Send(*drive, {0, 0, 0, 0, 0, 0}).taskStatus, kSCSITaskStatus_GOOD);
}

TEST_F(MmcSimReplyFaults, AFailedCommandIsNotReshaped) {
    auto drive = MakeDrive(MmcSimMedium::CDR, {"fail 0x51 sense 5/24/00", "garble 0x51 0 FF"});
    // The filler shows whether anything was written: a garble applied to the failed command would
    // leave FF in byte 0.
    std::vector<UInt8> data(64, 0xEE);
    SCSIResult result = Send(*drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 64, 0}, &data);
    EXPECT_EQ(result.taskStatus, kSCSITaskStatus_CHECK_CONDITION);
    EXPECT_EQ(data[0], 0xEE);
}

TEST_F(MmcSimReplyFaults, MalformedReplyRulesAreRefused) {
    MmcSimFaults faults;
    std::string error;
    // The bad rules include missing or non-numeric arguments, an odd number of hex digits, a
    // negative offset and a reply combined with sense.
    for (const char* bad : {"short 0x51", "short 0x51 x", "garble 0x51 0", "garble 0x51 0 ABC",
                            "garble 0x51 0 GG", "reply 0x51", "sense 0x00", "reply 0x51 00 sense 5/24/00",
                            "short 0x51 4 times", "garble 0x51 -1 00"})
        EXPECT_FALSE(faults.AddRule(bad, &error)) << bad;
    for (const char* good : {"short 0x51 0", "garble 0x43 2 00FF after 1", "reply 0x51 00", "sense 0x2A 70 times 2"})
        EXPECT_TRUE(faults.AddRule(good, &error)) << good << ": " << error;
}

} // namespace

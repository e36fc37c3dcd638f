/*
 * Checks the command blocks that the UMMC, UMMC3 and UMtFuji builders send, and the arithmetic
 * around them. The byte-for-byte test sends each case to an emulated recorder and compares the
 * first logged command with the expected bytes, so the log has to be emptied before each case. A
 * second test uses the same log to show which arguments are refused before anything reaches the
 * drive. The tests under CommandBuilderValues need no drive: they call the conversions, or fill a
 * reply record by hand and ask the builders to interpret it.
 */
#include "EmulatedRecorderTest.h"

#include "src/recording/mmc/UMMC.h"
#include "src/recording/mmc/UMMC3.h"
#include "src/recording/mmc/UMtFuji.h"

#include <functional>

namespace {

using Bytes = std::vector<UInt8>;

// One row of the table: the label printed on failure, the call to make, and the whole command
// block expected, whose length counts too because the vectors are compared as a whole.
struct CommandCase {
    const char* what;
    std::function<void(DeviceRef)> send;
    Bytes cdb;
};

class CommandBuilders : public EmulatedRecorderTest {
protected:
    // One CD-R drive serves the DVD commands too, since the tests look at the bytes sent and not
    // at whether the medium suits them. A fatal failure inside StartDrive keeps the test body from
    // running.
    void SetUp() override { StartDrive(MmcSimMedium::CDR); }
};

// Length fields are where a slip is easiest. A 408-byte write speed reply is sent as 0x19
// descriptors, (408 - 8) / 16 = 25, and 808 bytes of type 1 as 0x64, (808 - 8) / 8 = 100. WRITE
// BUFFER turns 4096 bytes in units of 512 into a length of 8. The GET CONFIGURATION form before
// MMC-3 sends starting feature 0 although 0x2D is passed.
TEST_F(CommandBuilders, CommandBlocksByteForByte) {
    // Static so that the lambdas can use it without a capture. The largest plain read in the
    // table, two sectors of 2048 bytes, fills it exactly.
    static char buffer[4096];
    const CommandCase cases[] = {
        {"READ TOC full", [](DeviceRef d) { UMMC::ReadTOC(d, 2, 1, 4, buffer); },
         {0x43, 0x02, 0x02, 0, 0, 0, 0x01, 0x00, 0x04, 0}},
        {"READ TOC tracks", [](DeviceRef d) { UMMC::ReadTOC(d, 0, 0, 0x30C, buffer); },
         {0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x0C, 0}},
        {"READ DISC INFORMATION", [](DeviceRef d) { tDiscInformationBlock b; UMMC::ReadDiscInformation(d, b); },
         {0x51, 0, 0, 0, 0, 0, 0, 0x00, 0x22, 0}},
        {"READ TRACK INFORMATION",
         [](DeviceRef d) { tTrackInformationBlock b; UMMC::ReadTrackInformation(d, b, 0xFF); },
         {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0x00, 0x1C, 0}},
        {"READ BUFFER CAPACITY", [](DeviceRef d) { UMMC::ReadBufferCapacity(d, nullptr, nullptr); },
         {0x5C, 0, 0, 0, 0, 0, 0, 0x00, 0x0C, 0}},
        {"CLOSE SESSION", [](DeviceRef d) { UMMC::CloseSession(d, true); }, {0x5B, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0}},
        {"CLOSE TRACK", [](DeviceRef d) { UMMC::CloseTrack(d, 3, false); }, {0x5B, 0, 0x01, 0, 0, 3, 0, 0, 0, 0}},
        {"stop background format", [](DeviceRef d) { UMMC::StopBackgroundFormat(d); },
         {0x5B, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"SET CD SPEED 10x", [](DeviceRef d) { UMMC::SetCDWriteSpeed(d, 10, false); },
         {0xBB, 0, 0xFF, 0xFF, 0x06, 0xE4, 0, 0, 0, 0, 0, 0x80}},
        {"SET CD SPEED fastest", [](DeviceRef d) { UMMC::SetCDWriteSpeed(d, 63, false); },
         {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
        {"SET CD SPEED optimum", [](DeviceRef d) { UMMC::SetCDWriteSpeed(d, -1, true); },
         {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"SET CD SPEED DVD 4x", [](DeviceRef d) { UMMC::SetDVDWriteSpeed(d, 4); },
         {0xBB, 0, 0xFF, 0xFF, 0x16, 0x90, 0, 0, 0, 0, 0, 0}},
        {"FORMAT UNIT without data", [](DeviceRef d) { UMMC::FormatUnit(d, true, 0, nullptr, 0); },
         {0x04, 0x08, 0, 0, 0, 0}},
        {"FORMAT UNIT DVD+RW", [](DeviceRef d) { UMMC3::FormatDVDPlusRW(d, true, false, 2295104); },
         {0x04, 0x11, 0, 0, 0, 0}},
        {"WRITE BUFFER", [](DeviceRef d) { UMMC::WriteBuffer(d, 2, 1, 0x010203, buffer, 4096, 512); },
         {0x3B, 0x02, 0x01, 0x01, 0x02, 0x03, 0, 0, 0x08, 0}},
        {"READ CD user data", [](DeviceRef d) { UMMC::ReadCD(d, buffer, 16, 2, 2048, 0, 0, 0); },
         {0xBE, 0, 0, 0, 0, 0x10, 0, 0, 0x02, 0x10, 0, 0}},
        {"READ CD whole sectors and subchannel", [](DeviceRef d) { UMMC::ReadCD(d, buffer, 0x123456, 1, 2352, 0, 1, 0); },
         {0xBE, 0, 0, 0x12, 0x34, 0x56, 0, 0, 0x01, 0xF8, 0x01, 0}},
        {"GET CONFIGURATION one feature",
         [](DeviceRef d) { UMMC3::GetConfiguration(d, buffer, 12, 0x2D, UMMC3::kOneFeature); },
         {0x46, 0x02, 0x00, 0x2D, 0, 0, 0, 0x00, 0x0C, 0}},
        {"GET CONFIGURATION before MMC-3",
         [](DeviceRef d) { UMtFuji::GetConfiguration(d, buffer, 260, 0x2D, UMMC3::kCurrentFeatures); },
         {0x46, 0x01, 0x00, 0x00, 0, 0, 0, 0x01, 0x04, 0}},
        {"GET PERFORMANCE write speeds", [](DeviceRef d) { tWriteSpeedData w; UMMC3::GetWriteSpeeds(d, w); },
         {0xAC, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x19, 0x03, 0}},
        {"GET PERFORMANCE type 1", [](DeviceRef d) { UMMC3::GetPerformance(d, 1, 0x10, 0x20, 808, buffer); },
         {0xAC, 0x10, 0, 0, 0, 0x20, 0, 0, 0x00, 0x64, 0x01, 0}},
        {"SET STREAMING", [](DeviceRef d) { UMMC3::SetDefaultStreamingDescriptor(d); },
         {0xB6, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x1C, 0}},
        {"READ DVD STRUCTURE",
         [](DeviceRef d) { tDVDStructurePhysicalData p; UMMC3::ReadDVDStructurePhysicalData(d, p); },
         {0xAD, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x16, 0, 0}},
        {"READ FORMAT CAPACITIES", [](DeviceRef d) { tCapacityData c; UMMC3::ReadFormatCapacities(d, c); },
         {0x23, 0, 0, 0, 0, 0, 0, 0x01, 0x04, 0}},
        {"GET EVENT STATUS NOTIFICATION", [](DeviceRef d) { tMediaEventStatus s; UMMC3::GetMediaEventStatus(d, s); },
         {0x4A, 0x01, 0, 0, 0x10, 0, 0, 0x00, 0x08, 0}},
    };
    for (const CommandCase& c : cases) {
        // Drops whatever the previous case left, so that the front of the next log belongs to this
        // case.
        TakeLog();
        // The builder's result is ignored: a command the drive rejects still counts if its bytes
        // are right.
        c.send(fDevice);
        std::vector<Bytes> log = TakeLog();
        // Fatal, because front() on an empty log would be undefined.
        ASSERT_FALSE(log.empty()) << c.what;
        // A builder may send further commands after the first; these are not compared.
        EXPECT_EQ(log.front(), c.cdb) << c.what;
    }
}

// Refusals are -50, and the empty log afterwards proves that the check comes before the send.
TEST_F(CommandBuilders, ArgumentsTheyRefuse) {
    char buffer[2336];
    TakeLog();
    // With no flags given, the builder derives them from the block size, as the table shows for
    // 2048 (0x10) and 2352 (0xF8). It has none for 2336, so it refuses.
    EXPECT_EQ(UMMC::ReadCD(fDevice, buffer, 0, 1, 2336, 0, 0, 0), -50);
    EXPECT_EQ(UMMC::ReadCD(fDevice, buffer, 0, -1, 2048, 0, 0, 0), -50);
    // Zero sectors succeed without a command, even with the block size refused above, so the count
    // is looked at before the size.
    EXPECT_EQ(UMMC::ReadCD(fDevice, buffer, 0, 0, 2336, 0, 0, 0), 0);
    // The last argument is the unit the length is divided by, so zero has to be caught first.
    EXPECT_EQ(UMMC::WriteBuffer(fDevice, 2, 0, 0, buffer, 512, 0), -50);
    EXPECT_TRUE(TakeLog().empty());
    UMMC::ReadCD(fDevice, buffer, 0, 1, 2336, 0x78, 0, 0);
    EXPECT_EQ(TakeLog().size(), 1u) << "with the flags given, any block size goes";
}

// CD speeds are multiples of 176.4 rounded up: 10x gives 1764, and 1x gives 177, not 176. DVD
// speeds step by 1444, so 4x gives 5776. The value 63 is not multiplied but stands for the fastest
// speed, and -1 for the optimum, each with its own field value.
TEST(CommandBuilderValues, SpeedFields) {
    EXPECT_EQ(UMMC::CDWriteSpeedField(10), 1764);
    EXPECT_EQ(UMMC::CDWriteSpeedField(1), 177);
    EXPECT_EQ(UMMC::CDWriteSpeedField(63), 0xFFFF);
    EXPECT_EQ(UMMC::CDWriteSpeedField(-1), 0xFFF0);
    EXPECT_EQ(UMMC::DVDWriteSpeedField(4), 5776);
    EXPECT_EQ(UMMC::DVDWriteSpeedField(-1), 0xFFF0);

    // The write speed is the last four bytes of the 16-byte descriptor, big-endian. The flag
    // selects the DVD scale, where 5540 is 4 x 1385.
    tWriteSpeedDescriptor d = {};
    WriteBE32(d.bytes + 12, 5540);
    EXPECT_EQ(UMMC3::WriteSpeedDescriptorToSpeed(d, true), 4);
    WriteBE32(d.bytes + 12, 7056);
    EXPECT_EQ(UMMC3::WriteSpeedDescriptorToSpeed(d, false), 41);
}

// The data length counts four bytes of header and then 16 per descriptor, so 20 holds one, 35
// still one and 36 two. Lengths 5 to 19 end inside the first descriptor and are an error, while 0
// and 4 are a valid empty list. 404 fills the record with 25; 420 would make 26 and is capped, as
// is 0xFFFFFFFF, which must not be taken for a negative number.
TEST(CommandBuilderValues, WriteSpeedCountsFollowTheDataLength) {
    struct Case {
        UInt32 dataLength;
        OSErr result;
        SInt32 count;
    } cases[] = {{0, 0, 0}, {4, 0, 0}, {5, -50, 0}, {12, -50, 0}, {19, -50, 0}, {20, 0, 1}, {35, 0, 1},
                 {36, 0, 2}, {404, 0, 25}, {420, 0, 25}, {0xFFFFFFFF, 0, 25}};
    for (const Case& c : cases) {
        tWriteSpeedData data;
        data.Clear();
        WriteBE32(data.bytes, c.dataLength);
        EXPECT_EQ(UMMC3::CountWriteSpeeds(data), c.result) << c.dataLength;
        if (c.result == 0) {
            EXPECT_EQ(data.Count(), c.count) << c.dataLength;
        }
    }

    tWriteSpeedData data;
    data.Clear();
    // Three descriptors at offsets 8, 24 and 40, for 8x, 6x and 4x in that order.
    WriteBE32(data.bytes, 4 + 3 * 16);
    for (int i = 0; i < 3; ++i)
        WriteBE32(data.bytes + 8 + 16 * i + 12, UInt32(1385 * (8 - 2 * i)));
    UMMC3::CountWriteSpeeds(data);
    EXPECT_EQ(UMMC3::FindSpeedDescriptorIndex(data, 6, true), 1);
    EXPECT_EQ(UMMC3::FindSpeedDescriptorIndex(data, 4, true), 2);
    // No descriptor offers 16x; the answer is then index 0, here the 8x entry, and not an error
    // value, so a caller can't tell from the index that the speed was missing.
    EXPECT_EQ(UMMC3::FindSpeedDescriptorIndex(data, 16, true), 0);
}

// An additional length of 8 covers two four-byte descriptors, at offsets 4 and 8. The third is
// filled in on purpose: a search that ran by the record's capacity instead of the length would
// find 0x1A.
TEST(CommandBuilderValues, ProfilesOfAList) {
    tProfileList list;
    list.Clear();
    list.bytes[3] = 8;
    WriteBE16(list.bytes + 4, 0x0009);
    WriteBE16(list.bytes + 8, 0x000A);
    WriteBE16(list.bytes + 12, 0x001A); // beyond the additional length
    EXPECT_TRUE(UMMC3::HasProfile(list, 0x0A));
    EXPECT_FALSE(UMMC3::HasProfile(list, 0x1A));
    EXPECT_TRUE(UMtFuji::HasProfile(list, 0x09));
}

} // namespace

// The fixed-column records of a DDP master tape: the identifier's region
// columns and description, the map entries, and the control data sector.
#include "base/Endian.h"
#include "src/foundation/text/TCFString.h"
#include "src/images/CTapeRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Columns first to last, counted from 1.
std::string Columns(const char* record, int first, int last) { return std::string(record + first - 1, record + last); }

// MakeDDPID fills three 128-byte records in a buffer that is not cleared first, so the blanks
// expected in columns 103 to 128 must come from the call.
TEST(TapeLabels, TheIdentifierCarriesTheRegionAndACutDescription) {
    struct Case {
        short region;
        const char* columns99to102;
    };
    // Region 0 stays all zeros; the other two become 01 plus two upper-case hex digits, so 0x12
    // gives 0112.
    const Case cases[] = {{0, "0000"}, {0x12, "0112"}, {0xFF, "01FF"}};
    const std::string description(60, 'd');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        char records[3 * 128];
        CTapeRecorder::MakeDDPID(records, TCFString(description.c_str()), c.region, 32);
        EXPECT_EQ(Columns(records, 1, 8), "DDV 1.00");
        EXPECT_EQ(Columns(records, 39, 86), std::string(48, 'd')) << "cut at column 86";
        EXPECT_EQ(Columns(records, 87, 98), " DV1010IB00V");
        EXPECT_EQ(Columns(records, 99, 102), c.columns99to102);
        EXPECT_EQ(Columns(records, 103, 128), std::string(26, ' '));
        const char* main = records + 2 * 128;
        EXPECT_EQ(Columns(main, 1, 6), "VVVMD0");
        // Two eight-digit decimal fields: the 32 sectors passed in, then 196608, which is 0x30000,
        // the address the control sector test expects in binary.
        EXPECT_EQ(Columns(main, 15, 30), "0000003200196608");
        EXPECT_EQ(Columns(main, 72, 91), "017MAIN.DAT         ");
    }
}

TEST(TapeLabels, TheControlSectorEndsTheDataAreaWithTheImage) {
    char sector[2048];
    CTapeRecorder::MakeControlSector(sector, 32);
    const auto* bytes = reinterpret_cast<const UInt8*>(sector);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(ReadBE32(bytes + 4), 0x00030000u);
    // The end address is inclusive: 32 sectors from 0x30000 end at 0x3001F.
    EXPECT_EQ(ReadBE32(bytes + 8), 0x00030000u + 32 - 1);
    // The array starts uninitialised, so these bytes after the 12-byte head are zero only if
    // MakeControlSector writes them.
    EXPECT_EQ(std::string(sector + 12, sector + 2048), std::string(2036, '\0'));
}

} // namespace

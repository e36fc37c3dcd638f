// The sub-channel of a raw write: lead-in table, positions, indices and the
// P flag block by block, and the P-W form the CD-Text goes into.
#include "src/foundation/text/MSF.h"
#include "src/recording/cdtext/PWSubcodeGenerator.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace {

using Record = std::array<UInt8, 16>;

// Two tracks with a 150-block pause before each: track 1 from 0 for 1000
// blocks, track 2 from 1150 for 500; the lead-out at 1650.
constexpr SInt32 kLeadIn = -450;

class SubcodeTest : public ::testing::Test {
protected:
    void Start(bool rewritable, int tracks = 2) {
        std::vector<PQSubcodeGenerator::Track> layout;
        layout.push_back({0x21, 150, 0, 1000});
        if (tracks == 2) layout.push_back({0x21, 150, 1150, 500});
        fQ.SetLayout(layout);
        fQ.SetAddresses(rewritable, kLeadIn, 359849);
    }
    // The records of every block from the lead-in start up to last.
    std::map<SInt32, Record> Run(SInt32 last) {
        std::map<SInt32, Record> records;
        for (SInt32 a = kLeadIn; a <= last; ++a)
            fQ.GetPQSubcode(a, records[a].data());
        return records;
    }
    PQSubcodeGenerator fQ;
};

std::array<UInt8, 3> BCD(long lba) {
    std::array<UInt8, 3> out{};
    Long2BCD(lba, out.data());
    return out;
}

TEST_F(SubcodeTest, EachLeadInRecordComesThreeTimesAndTheTableRepeats) {
    Start(false, 1);
    auto records = Run(kLeadIn + 12);
    const UInt8 points[] = {0xA0, 0xA0, 0xA0, 0xA1, 0xA1, 0xA1, 0xA2, 0xA2, 0xA2, 0x01, 0x01, 0x01, 0xA0};
    for (int i = 0; i < 13; ++i) {
        const Record& q = records[kLeadIn + i];
        EXPECT_EQ(q[2], points[i]) << i;
        EXPECT_EQ(q[1], 0);
        EXPECT_EQ(q[0], 0x21);
        // The running time of the lead-in, in the 90s minutes.
        EXPECT_EQ((std::array<UInt8, 3>{q[3], q[4], q[5]}), BCD(kLeadIn + i));
        EXPECT_EQ(q[15], 0) << "P is clear in the lead-in";
    }
    EXPECT_EQ(records[kLeadIn][3], 0x99);
    EXPECT_EQ(records[kLeadIn + 3][7], 0x01) << "last track";
    EXPECT_EQ((std::array<UInt8, 3>{records[kLeadIn + 6][7], records[kLeadIn + 6][8], records[kLeadIn + 6][9]}),
              BCD(1000)) << "lead-out start";
}

TEST_F(SubcodeTest, PositionsIndicesAndTheFlagInTheProgramAreaAndLeadOut) {
    Start(false);
    auto records = Run(1650 + 230);
    struct Case {
        SInt32 block;
        UInt8 track, index;
        long relative;
        bool p;
    } cases[] = {
        {-150, 1, 0, 150, true}, {-1, 1, 0, 1, true},    {0, 1, 1, 0, true},      {1, 1, 1, 1, false},
        {999, 1, 1, 999, false}, {1000, 2, 0, 150, true}, {1149, 2, 0, 1, true},   {1150, 2, 1, 0, true},
        {1151, 2, 1, 1, false},  {1499, 2, 1, 349, false}, {1500, 2, 1, 350, true}, {1649, 2, 1, 499, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const Record& q = records[c.block];
        EXPECT_EQ(q[0], 0x21);
        EXPECT_EQ(q[1], c.track);
        EXPECT_EQ(q[2], c.index);
        std::array<UInt8, 3> relative{};
        Long2BCDOffset(c.relative, relative.data());
        EXPECT_EQ((std::array<UInt8, 3>{q[3], q[4], q[5]}), relative);
        EXPECT_EQ((std::array<UInt8, 3>{q[7], q[8], q[9]}), BCD(c.block));
        EXPECT_EQ(q[15] != 0, c.p);
    }
    EXPECT_EQ(records[0][8], 0x02) << "block 0 is at 00:02:00";
    struct LeadOut {
        SInt32 offset;
        bool p;
    } leadOut[] = {{0, false}, {149, false}, {150, true}, {186, true}, {187, false}, {223, false}, {224, true}};
    for (const LeadOut& c : leadOut) {
        const Record& q = records[1650 + c.offset];
        EXPECT_EQ(q[1], 0xAA);
        EXPECT_EQ(q[2], 0x01);
        EXPECT_EQ(q[15] != 0, c.p) << "lead-out block " << c.offset;
    }
}

TEST_F(SubcodeTest, OnlyRewritableMediaGetTheModeFivePointers) {
    for (bool rewritable : {false, true}) {
        Start(rewritable);
        auto records = Run(kLeadIn + 5);
        if (!rewritable) {
            EXPECT_EQ(records[kLeadIn][2], 0xA0);
            continue;
        }
        const Record& b0 = records[kLeadIn];
        EXPECT_EQ(b0[0], 0x25);
        EXPECT_EQ(b0[2], 0xB0);
        EXPECT_EQ(b0[3], 0xFF) << "mode-5 records keep their bytes";
        EXPECT_EQ(b0[6], 2);
        EXPECT_EQ((std::array<UInt8, 3>{b0[7], b0[8], b0[9]}), BCD(359849));
        const Record& c0 = records[kLeadIn + 3];
        EXPECT_EQ(c0[2], 0xC0);
        EXPECT_EQ(c0[3], 0x81);
        EXPECT_EQ(c0[5], 0xC0);
        EXPECT_EQ((std::array<UInt8, 3>{c0[7], c0[8], c0[9]}), BCD(kLeadIn));
    }
}

TEST_F(SubcodeTest, AZeroRecordsCRCIsAllOnes) {
    UInt8 record[16] = {};
    CRCQSubChannelRecord(record);
    EXPECT_EQ(record[10], 0xFF);
    EXPECT_EQ(record[11], 0xFF);
}

TEST_F(SubcodeTest, PWBlocksCarryPAndQBitsAndTheTextOnlyInTheLeadIn) {
    Start(false);
    PQSubcodeGenerator reference;
    reference.SetLayout({{0x21, 150, 0, 1000}, {0x21, 150, 1150, 500}});
    reference.SetAddresses(false, kLeadIn, 359849);
    PWSubcodeGenerator pw(fQ);
    std::vector<UInt8> symbols(200);
    for (size_t i = 0; i < symbols.size(); ++i)
        symbols[i] = UInt8(i % 64);
    pw.SetSymbols(symbols.data(), long(symbols.size()));
    long position = 0;
    for (SInt32 a = kLeadIn; a < 10; ++a) {
        UInt8 block[96], q[16], text[96];
        pw.GetPWSubcode(a, block);
        reference.GetPQSubcode(a, q);
        CRCQSubChannelRecord(q);
        if (a < -150)
            CopyFromSubcodeBuffer(symbols.data(), long(symbols.size()), position, text, 96);
        else
            std::fill(text, text + 96, 0);
        for (int i = 0; i < 96; ++i) {
            ASSERT_EQ(block[i] & 0x3F, text[i]) << a << " " << i;
            ASSERT_EQ((block[i] >> 6) & 1, (q[i / 8] >> (7 - i % 8)) & 1) << a << " " << i;
            ASSERT_EQ(block[i] >> 7, q[15] >> 7) << a << " " << i;
        }
    }
}

} // namespace

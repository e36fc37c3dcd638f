/*
 * Checks how USenseData recognises buffer underruns and puts a drive's sense codes into words. The
 * first tests need no resources: they cover the underrun codes, the hex formatting and the walk
 * through a description table built in memory. The SenseTexts tests go through the description
 * tables of the application's resource file, where the id passed first selects the table. A
 * description starts with the codes in hex and goes on with the table's text after a return, when
 * there is one.
 */
#include "BundleResourceFile.h"

#include "src/recording/mmc/USenseData.h"

#include <string>
#include <vector>

namespace {

// Turns a counted string into a std::string: the first byte holds the length, the characters
// follow without a terminator.
std::string Text(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s) + 1, s[0]); }

// Table 228 needs code and qualifier to match, so 0x0C/0x0B is no underrun while 0x0C/0x09 is.
// Table 128 goes by code 0xAD with either qualifier tried here, and an id that is neither of the
// two, such as 300, gives false.
TEST(USenseData, UnderrunCodesByTable) {
    struct Case {
        short id;
        unsigned char asc, ascq;
        bool underrun;
    } cases[] = {
        {228, 0x0C, 0x09, true},  {228, 0x0C, 0x0A, true},  {228, 0x21, 0x00, true},
        {228, 0x10, 0x02, true},  {228, 0x0C, 0x0B, false}, {228, 0x21, 0x01, false},
        {228, 0xAD, 0x00, false}, {128, 0xAD, 0x00, true},  {128, 0xAD, 0x37, true},
        {128, 0x0C, 0x09, false}, {300, 0x0C, 0x09, false}, {300, 0xAD, 0x00, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(USenseData::IsBufferUnderrunError(c.id, c.asc, c.ascq)), c.underrun)
            << c.id << " " << int(c.asc) << "/" << int(c.ascq);
}

// The second argument is the number of digits, and the lowest digits are kept: 0xABCDEF12 with 4
// gives 0xEF12. A count of 0 leaves the bare prefix, while 9 and -1 both give the full eight
// digits.
TEST(USenseData, HexDigits) {
    EXPECT_EQ(Text(USenseData::NumToHex2(0x0C, 2)), "0x0C");
    EXPECT_EQ(Text(USenseData::NumToHex2(0xABCDEF12, 4)), "0xEF12");
    EXPECT_EQ(Text(USenseData::NumToHex2(0xab, 0)), "0x");
    EXPECT_EQ(Text(USenseData::NumToHex2(0x1A2B3C4D, 9)), "0x1A2B3C4D");
    EXPECT_EQ(Text(USenseData::NumToHex2(0x5, -1)), "0x00000005");
}

std::vector<unsigned char> Table(std::initializer_list<int> bytes) {
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

TEST(USenseData, QualifiedTableWalkStopsAtItsEnd) {
    // A big-endian record count of 2, then the records: code, qualifier, and a text preceded by
    // its length.
    std::vector<unsigned char> table = Table({0, 2, 0x04, 0x00, 1, 'a', 0x3A, 0x02, 1, 'b'});
    const unsigned char* found = USenseData::FindDescriptionInSCEr(table.data(), long(table.size()), 0x3A, 0x02);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Text(found), "b");
    // The walk itself wants an exact match; falling back to qualifier 0 happens in
    // GetSenseDescriptionFromSCEr.
    EXPECT_EQ(USenseData::FindDescriptionInSCEr(table.data(), long(table.size()), 0x04, 0x01), nullptr);

    // A count beyond the records, and a text that runs past the end.
    std::vector<unsigned char> cut = Table({0, 9, 0x04, 0x00, 1, 'a', 0x3A, 0x02, 5, 'b'});
    EXPECT_NE(USenseData::FindDescriptionInSCEr(cut.data(), long(cut.size()), 0x04, 0x00), nullptr);
    EXPECT_EQ(USenseData::FindDescriptionInSCEr(cut.data(), long(cut.size()), 0x3A, 0x02), nullptr);
    // One byte cannot even hold the record count.
    EXPECT_EQ(USenseData::FindDescriptionInSCEr(cut.data(), 1, 0x04, 0x00), nullptr);
}

class SenseTexts : public BundleResourceFile {};

TEST_F(SenseTexts, DescriptionsFromBothTables) {
    Str255 text;
    // The MMC table, by code and qualifier.
    USenseData::GetSenseDescription(228, 0x0C, 0x09, text);
    std::string underrun = Text(text);
    EXPECT_EQ(underrun.substr(0, 11), "0x0C, 0x09\r") << underrun;
    EXPECT_NE(underrun.find("buffer underrun"), std::string::npos) << underrun;

    // A qualifier the table does not list takes the text of qualifier 0.
    Str255 plain, unknown;
    USenseData::GetSenseDescriptionFromSCEr(228, 0x04, 0x00, plain);
    USenseData::GetSenseDescriptionFromSCEr(228, 0x04, 0x55, unknown);
    // Without this check, two empty strings would pass the comparison below.
    EXPECT_GT(plain[0], 0);
    EXPECT_EQ(Text(unknown), Text(plain));

    // Qualifier 0 leaves out the separator; the base table goes by code alone.
    USenseData::GetSenseDescription(128, 0xAD, 0x00, text);
    EXPECT_EQ(Text(text).substr(0, 5), "0xAD\r") << Text(text);
    USenseData::GetSenseDescription(128, 0x3A, 0x02, text);
    EXPECT_EQ(Text(text).substr(0, 11), "0x3A, 0x02\r") << Text(text);
}

// Tables 227 and 127 yield no text, and code 0xF7 has no record in 228 or 128. In both situations
// the codes stand alone, without the return that would introduce a text, and qualifier 0 is again
// left out.
TEST_F(SenseTexts, MissingTableOrRecordShowsOnlyTheCodes) {
    Str255 text;
    USenseData::GetSenseDescription(227, 0x0C, 0x09, text);
    EXPECT_EQ(Text(text), "0x0C, 0x09");
    USenseData::GetSenseDescription(127, 0x3A, 0x00, text);
    EXPECT_EQ(Text(text), "0x3A");
    USenseData::GetSenseDescription(228, 0xF7, 0x00, text);
    EXPECT_EQ(Text(text), "0xF7");
    USenseData::GetSenseDescription(128, 0xF7, 0x01, text);
    EXPECT_EQ(Text(text), "0xF7, 0x01");
}

} // namespace

/*
 * Tests the code that turns byte counts and disc sector numbers into text, and the conversions
 * between sector numbers and addresses in minutes, seconds and frames. Table rows pair inputs with
 * expected values, which are compared as text through the two Text helpers or as arrays of three
 * bytes. The size tests read their unit names from resources, so their fixture builds a temporary
 * resource file first and removes it afterwards. The address arithmetic has 75 frames to a second
 * and 4500 to a minute, with 150 added for places on a disc.
 */
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/text/MSF.h"
#include "src/foundation/text/UFormatting.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Text(const TCFString& s) {
    char out[512];
    s.UTF8(sizeof out - 1, out);
    return out;
}

std::string Text(const Str255 s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

using Bytes = std::array<unsigned char, 3>;

// The unit texts from a resource file of the test's own, so that the size
// texts can be read whole without the application bundle.
class SizeTexts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp writes the folder's final name over the Xs, so this must be a writable array and
        // not a pointer to a literal.
        char folder[] = "/tmp/kavor-units-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        sFolder = folder;
        std::string path = sFolder + "/units.rsrc";
        ASSERT_EQ(CreateResourceFileAtPath(path.c_str()), noErr);
        ASSERT_EQ(OpenResourceFileAtPath(path.c_str(), 3, &sRefNum), noErr);
        // AddResource takes the handle over, so it isn't disposed of here. It returns no result,
        // hence the ResError call after it. The space before a unit is part of the item, which is
        // how "1 MB" gets its gap.
        AddResource(StringList({" TB", " GB", " MB", " KB", " bytes"}), 'STR#', kUnitStringsID,
                    reinterpret_cast<const unsigned char*>(""));
        ASSERT_EQ(ResError(), noErr);
    }
    static void TearDownTestSuite() {
        // The order matters: the file is closed before it is deleted, and rmdir needs an empty
        // folder.
        CloseResFile(sRefNum);
        std::string path = sFolder + "/units.rsrc";
        unlink(path.c_str());
        rmdir(sFolder.c_str());
    }

    // A 'STR#' resource: a big-endian count, then the length-prefixed items.
    static Handle StringList(const std::vector<std::string>& items) {
        // Two bytes are set aside for the count, then " TB" becomes 3, ' ', 'T', 'B'. The length
        // is one byte, so an item may have at most 255 bytes. The five unit texts come to 25 bytes
        // in all.
        std::vector<unsigned char> data(2);
        WriteBE16(data.data(), UInt16(items.size()));
        for (const std::string& item : items) {
            data.push_back(static_cast<unsigned char>(item.size()));
            data.insert(data.end(), item.begin(), item.end());
        }
        Handle h = NewHandle(long(data.size()));
        BlockMove(data.data(), *h, long(data.size()));
        return h;
    }

    // Static because gtest makes a new fixture object for each test, while the file is set up once
    // for the suite.
    static inline std::string sFolder;
    static inline short sRefNum = -1;
};

} // namespace

TEST_F(SizeTexts, SmartSizes) {
    struct Case {
        unsigned long bytes;
        const char* text;
    };
    // Sizes below 10240 stay in bytes. Kilobytes are cut but megabytes are rounded: 1048575 is
    // just short of 1024 KB and gives 1023 KB, while 1073741823 is just short of 1024 MB and gives
    // 1024 MB. A zero decimal is left out.
    const Case cases[] = {
        {1048576, "1 MB"},       {1572864, "1.5 MB"},   {10239, "10239 bytes"},
        {0, "0 bytes"},          {10240, "10 KB"},      {1048575, "1023 KB"},
        {1073741823, "1024 MB"}, {104857600, "100 MB"}, {110100480, "105 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(BytesToSmartMBString(c.bytes)), c.text) << c.bytes;
}

TEST_F(SizeTexts, SmartSizes64) {
    struct Case {
        long long bytes;
        bool showBytes;
        const char* text;
    };
    // showBytes matters for small sizes: 5000 bytes are 4.88 KB, cut to 4 KB when bytes aren't
    // wanted. At 10240 kilobytes are used even with the flag set.
    const Case cases[] = {
        {1LL << 40, true, "1 TB"},   {3LL << 39, true, "1.5 TB"},
        {3LL << 29, true, "1.5 GB"}, {(1LL << 30) - 1, true, "1024 MB"},
        {5LL << 30, false, "5 GB"},  {1LL << 20, true, "1 MB"},
        {5000, false, "4 KB"},       {5000, true, "5000 bytes"},
        {10240, true, "10 KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(BytesToSmartMBString(Int64(c.bytes), c.showBytes)), c.text) << c.bytes;
}

TEST_F(SizeTexts, UnitShifts) {
    struct Case {
        TCFString (*format)();
        const char* text;
    };
    // Lambdas without captures convert to plain function pointers, so a row can pick its own
    // overload. BytesToString rounds, so 1536 bytes with no decimals are 2 KB, but BytesToKBString
    // cuts toward zero: 4095 gives 3 and -1 gives 0. 3072 blocks of 512 are 1572864 bytes, or 1.5
    // MB. BytesDoubleToString takes a value that is already in the unit.
    const Case cases[] = {
        {[] { return BytesToString(3UL << 29, 2, kGigabytesUnit); }, "1.50 GB"},
        {[] { return BytesToString(3UL << 19, 1, kMegabytesUnit); }, "1.5 MB"},
        {[] { return BytesToString(1536UL, 0, kKilobytesUnit); }, "2 KB"},
        {[] { return BytesToString(1536UL, 0, kBytesUnit); }, "1536 bytes"},
        {[] { return BytesToString(Int64(3LL << 39), 2, kTerabytesUnit); }, "1.50 TB"},
        {[] { return BytesToString(Int64(3LL << 29), 1, kGigabytesUnit); }, "1.5 GB"},
        {[] { return BytesToString(Int64(1LL << 20), 1, kMegabytesUnit); }, "1.0 MB"},
        {[] { return BytesToString(Int64(1536), 1, kKilobytesUnit); }, "1.5 KB"},
        // Past 32 bits of kilobytes the fraction goes: 8 TB and half a megabyte.
        {[] { return BytesToString(Int64((1LL << 43) + (1LL << 19)), 1, kMegabytesUnit); }, "8388608.0 MB"},
        {[] { return BytesToMBString(5UL << 20, 0); }, "5 MB"},
        {[] { return BytesToMBString(Int64(5LL << 20), 0); }, "5 MB"},
        {[] { return BytesToKBString(-1); }, "0 KB"},
        {[] { return BytesToKBString(-2048); }, "-2 KB"},
        {[] { return BytesToKBString(4095); }, "3 KB"},
        {[] { return Blocks512ToMBString(3072, 1); }, "1.5 MB"},
        {[] { return BytesDoubleToString(2.345, 2, kGigabytesUnit); }, "2.35 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.format()), c.text);
}

TEST(Units, TimesAsText) {
    struct Case {
        long sectors;
        bool location;
        unsigned char withFrames;
        const char* text;
    };
    // 274653 is 61 * 4500 + 2 * 75 + 3, hence 61:02:03. A disc location adds 150 sectors, so
    // sector 0 is at two seconds. Minutes don't wrap at 100: 900000 sectors are 200 minutes.
    const Case cases[] = {
        {274653, false, true, "61:02:03"}, {274653, false, false, "61:02"},
        {0, true, true, "00:02:00"},       {0, false, true, "00:00:00"},
        {449999, false, true, "99:59:74"}, {450000 * 2, false, false, "200:00"},
    };
    for (const Case& c : cases) {
        Str255 text;
        if (c.location)
            SectorsToDiscLocation(c.sectors, text, c.withFrames);
        else
            SectorsToTime(c.sectors, text, c.withFrames);
        EXPECT_EQ(Text(text), c.text) << c.sectors;
        // The overloads that return a TCFString must give the same text as those that fill a
        // Str255.
        TCFString cf = c.location ? SectorsToDiscLocation(c.sectors, c.withFrames)
                                  : SectorsToTime(c.sectors, c.withFrames);
        EXPECT_EQ(Text(cf), c.text) << c.sectors;
    }
}

TEST(Units, AddTwoDigitsAppends) {
    Str255 s = {2, 'a', ':'};
    // Two digits are a minimum: 7 is padded to 07, but 123 goes in with three.
    AddTwoDigits(7, s);
    AddTwoDigits(42, s);
    AddTwoDigits(123, s);
    EXPECT_EQ(Text(s), "a:0742123");

    Str255 full;
    // One place is left, so the length must stop at 255; one more would wrap the length byte to 0.
    full[0] = 254;
    AddTwoDigits(5, full);
    EXPECT_EQ(full[0], 255);
}

TEST(Units, SectorsToMSFHasNoOffset) {
    MSF msf;
    // As a disc location the same sector would be two seconds later, at 61:04:03.
    SectorsToMSF(274653, &msf);
    EXPECT_EQ(msf.minutes, 61);
    EXPECT_EQ(msf.seconds, 2);
    EXPECT_EQ(msf.frames, 3);
}

TEST(Units, BCDDigits) {
    for (int d = 0; d < 100; ++d) {
        unsigned char bcd = Decimal2BCD(static_cast<unsigned char>(d));
        // One decimal digit goes in each half byte: 59 becomes 0x59.
        EXPECT_EQ(bcd, (d / 10) << 4 | d % 10);
        EXPECT_EQ(BCD2Decimal(bcd), d);
    }
}

TEST(Units, AddressesToBytes) {
    struct Case {
        long lba;
        Bytes bcd, plain;
    };
    // The address is lba + 150 split into its parts, with 450000 added to a negative sum. For -151
    // that is -1 + 450000 = 449999, or 99:59:74.
    const Case cases[] = {
        {0, {0x00, 0x02, 0x00}, {0, 2, 0}},       {-150, {0x00, 0x00, 0x00}, {0, 0, 0}},
        {-151, {0x99, 0x59, 0x74}, {99, 59, 74}}, // the lead-in wraps at 100 minutes
        {-45150, {0x90, 0x00, 0x00}, {90, 0, 0}}, // its first minute
        {4350, {0x01, 0x00, 0x00}, {1, 0, 0}},    {359849, {0x79, 0x59, 0x74}, {79, 59, 74}},
    };
    for (const Case& c : cases) {
        Bytes out{};
        Long2BCD(c.lba, out.data());
        EXPECT_EQ(out, c.bcd) << c.lba;
        Long2MSF(c.lba, out.data());
        EXPECT_EQ(out, c.plain) << c.lba;
        // MSF2Long undoes the wrap, so the negative addresses survive the round trip too.
        EXPECT_EQ(MSF2Long(c.plain.data()), c.lba) << c.lba;
    }
}

TEST(Units, BytesToAddresses) {
    struct Case {
        Bytes bytes;
        long lba;
    };
    // The bytes 0x10, 0x20, 0x30 are read as 10, 20, 30 here; in the plain table below the same
    // bytes are 16, 32, 48.
    const Case bcdCases[] = {
        {{0x00, 0x02, 0x00}, 0},
        {{0xFF, 0x02, 0x00}, 0}, // no address
        {{0x10, 0x20, 0x30}, 10 * 4500 + 20 * 75 + 30 - 150},
        {{0x89, 0x59, 0x74}, 404849},
        {{0x99, 0x59, 0x74}, 449849}, // BCD addresses have no lead-in wrap
    };
    for (const Case& c : bcdCases)
        EXPECT_EQ(BCD2Long(c.bytes.data()), c.lba) << int(c.bytes[0]);
    // Minute 89 still gives a positive address. At 90 the wrap sets in: 405000 - 150 - 450000 =
    // -45150.
    const Case plainCases[] = {
        {{0, 2, 0}, 0},
        {{0xFF, 2, 0}, 0}, // no address
        {{16, 32, 48}, 16 * 4500 + 32 * 75 + 48 - 150},
        {{89, 59, 74}, 404849},
        {{90, 0, 0}, -45150}, // the lead-in from minute 90
        {{99, 59, 74}, -151},
    };
    for (const Case& c : plainCases)
        EXPECT_EQ(MSF2Long(c.bytes.data()), c.lba) << int(c.bytes[0]);
}

TEST(Units, HoursMinutesSecondsFrames) {
    struct Case {
        Bytes msf;
        unsigned char hours;
        long lba;
    };
    // An hour adds 60 minutes: 30 minutes and one hour make 90, or 405000 - 150 = 404850, with no
    // wrap. A minute byte of 0xFF gives 0 even with hour 2.
    const Case cases[] = {
        {{30, 0, 0}, 1, 404850}, {{95, 0, 0}, 0, -22650},
        {{95, 0, 0}, 1, 697350}, // past hour 0 there is no lead-in
        {{0, 2, 0}, 0, 0},       {{0xFF, 0, 0}, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HMSF2Long(c.msf.data(), c.hours), c.lba);
}

TEST(Units, RelativeTimesInBCD) {
    struct Case {
        long n;
        Bytes bcd;
    };
    // An offset has no 150 added and loses its sign, so -4500 and 4500 both give one minute. 76 is
    // one second and one frame.
    const Case cases[] = {
        {-4500, {0x01, 0x00, 0x00}}, {4500, {0x01, 0x00, 0x00}}, {0, {0, 0, 0}}, {76, {0, 1, 1}}};
    for (const Case& c : cases) {
        Bytes out{};
        Long2BCDOffset(c.n, out.data());
        EXPECT_EQ(out, c.bcd) << c.n;
    }
}

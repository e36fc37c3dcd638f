/*
 * Takes Mac times, counted in seconds from 1 January 1904, through the 17-byte and 7-byte ISO date
 * forms and back. MacSeconds works out the expected counts with std::chrono, apart from the code
 * under test. Further cases only read, to pin down what unset, impossible and out-of-range dates
 * give.
 */
#include "src/builders/iso/records/ISOUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

unsigned long MacSeconds(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    using namespace std::chrono;
    auto days = sys_days{year{y} / month{m} / day{d}} - sys_days{year{1904} / January / 1};
    return static_cast<unsigned long>(days.count()) * 86400 + hh * 3600 + mm * 60 + ss;
}

std::string Text(const ISODateTime& date) {
    // The 16 digits run on from year through the fields behind it without a terminator, hence the
    // explicit length.
    return std::string(date.year, 16);
}

} // namespace

TEST(ISODates, SeventeenByteForm) {
    struct Case {
        unsigned long seconds;
        std::string digits;
    };
    // The last row is the largest 32-bit count: 49710 days and 23295 seconds, which is 06:28:15 on
    // 6 February 2040. The last two digits are hundredths, written as 00.
    const Case cases[] = {
        {0, "1904010100000000"},
        {MacSeconds(2000, 2, 29, 12, 34, 56), "2000022912345600"},
        {MacSeconds(1999, 12, 31, 23, 59, 59), "1999123123595900"},
        {0xFFFFFFFF, "2040020606281500"},
    };
    for (const Case& c : cases) {
        ISODateTime date;
        MakeISODateTime(&date, c.seconds);
        EXPECT_EQ(Text(date), c.digits);
        EXPECT_EQ(date.offset, 0);
        EXPECT_EQ(GetISODateTime(&date), c.seconds);
    }
}

TEST(ISODates, SeventeenByteFormReadsOnlyValidDates) {
    auto read = [](const char* digits, SInt8 offset) {
        ISODateTime date;
        // Only the 16 digits are copied, so the zone byte has to be set separately.
        std::memcpy(&date, digits, 16);
        date.offset = offset;
        return GetISODateTime(&date);
    };
    EXPECT_EQ(read("0000000000000000", 0), 0u) << "a date that is not set";
    EXPECT_EQ(read("2001130100000000", 0), 0u) << "month 13";
    EXPECT_EQ(read("2100010100000000", 0), 0xFFFFFFFFu) << "past the 32-bit range";
    EXPECT_EQ(read("2000022912345699", 36), MacSeconds(2000, 2, 29, 12, 34, 56))
        << "hundredths and zone ignored";
}

TEST(ISODates, SevenByteForm) {
    struct Case {
        unsigned long seconds;
        unsigned char bytes[7];
    };
    // The first byte is the year less 1900: 1904 gives 4, 2024 gives 124.
    const Case cases[] = {
        {0, {4, 1, 1, 0, 0, 0, 0}},
        {MacSeconds(2000, 2, 29, 12, 34, 56), {100, 2, 29, 12, 34, 56, 0}},
        {MacSeconds(2024, 12, 31, 23, 59, 59), {124, 12, 31, 23, 59, 59, 0}},
    };
    for (const Case& c : cases) {
        unsigned char date[7];
        Mac2ISODate(c.seconds, date);
        EXPECT_EQ(0, std::memcmp(date, c.bytes, 7));
        EXPECT_EQ(ISO2MacDate(date), c.seconds);
    }
    // The seventh byte is the zone; a nonzero one must not shift the time read.
    const unsigned char withOffset[7] = {100, 2, 29, 12, 34, 56, 0xF0};
    EXPECT_EQ(ISO2MacDate(withOffset), MacSeconds(2000, 2, 29, 12, 34, 56));
    const unsigned char before1904[7] = {3, 12, 31, 0, 0, 0, 0};
    EXPECT_EQ(ISO2MacDate(before1904), 0u);
}

#include "text/DateStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const Str255 s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

} // namespace

// A date past 2038 needs all 32 bits of the seconds, unsigned.
TEST(DateStrings, FormsOfTheSystemsUSResources) {
    struct Case {
        unsigned long seconds;
        const char *shortForm, *abbrev, *longForm, *time, *timeWithSeconds;
    };
    const Case cases[] = {
        {3156160029ul, "1/5/04", "Mon, Jan 5, 2004", "Monday, January 5, 2004", "3:07 PM", "3:07:09 PM"},
        {3880137600ul, "12/15/26", "Tue, Dec 15, 2026", "Tuesday, December 15, 2026", "12:00 AM", "12:00:00 AM"},
        {3024217805ul, "10/31/99", "Sun, Oct 31, 1999", "Sunday, October 31, 1999", "12:30 PM", "12:30:05 PM"},
        {4265481599ul, "3/1/39", "Tue, Mar 1, 2039", "Tuesday, March 1, 2039", "11:59 PM", "11:59:59 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Str255 text;
        DateString(long(c.seconds), shortDate, text, nullptr);
        EXPECT_EQ(Text(text), c.shortForm);
        DateString(long(c.seconds), abbrevDate, text, nullptr);
        EXPECT_EQ(Text(text), c.abbrev);
        DateString(long(c.seconds), longDate, text, nullptr);
        EXPECT_EQ(Text(text), c.longForm);
        TimeString(long(c.seconds), false, text, nullptr);
        EXPECT_EQ(Text(text), c.time);
        TimeString(long(c.seconds), true, text, nullptr);
        EXPECT_EQ(Text(text), c.timeWithSeconds);
    }
}

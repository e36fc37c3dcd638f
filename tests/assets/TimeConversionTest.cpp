// Times as text and back, and 90 kHz durations, by a table of cases.
#include "src/assets/model/UTimeConversion.h"

#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Checks UTimeConversion in both directions through tables of literal cases. Make builds the
// four-field times, Text turns results into comparable strings, and times are compared whole
// through Word(), so a wrong value in any field fails the case.
std::string Text(const TCFString& s) {
    char out[256] = {};
    s.UTF8(sizeof out, out);
    return out;
}

HMSF Make(int h, int m, int s, int f) {
    HMSF t;
    t.hours = UInt8(h), t.minutes = UInt8(m), t.seconds = UInt8(s), t.frames = UInt8(f);
    return t;
}

TEST(TimeConversion, HMSFToString) {
    struct Case {
        HMSF time;
        bool seconds, frames;
        const char* text;
    };
    // Hours of zero are left out and the leading hours are not padded. A minute, second or frame
    // value of 60 gives an empty string. Frames appear only together with seconds, so the last
    // case shows just its minutes.
    const std::vector<Case> cases = {
        {Make(0, 0, 0, 0), true, false, "00:00"},      {Make(125, 0, 0, 0), true, false, "125:00:00"},
        {Make(2, 3, 4, 0), false, false, "2:03"},      {Make(0, 5, 7, 0), true, false, "05:07"},
        {Make(1, 2, 3, 0), true, false, "1:02:03"},    {Make(0, 60, 0, 0), true, false, ""},
        {Make(0, 0, 60, 0), true, false, ""},          {Make(0, 0, 0, 60), true, true, ""},
        {Make(0, 1, 2, 3), true, true, "01:02:03"},    {Make(0, 1, 2, 3), false, true, "01"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(UTimeConversion::HMSFToString(c.time, c.seconds, c.frames)), c.text);
}

TEST(TimeConversion, StringToHMSF) {
    struct Case {
        const char* text;
        bool ok;
        int h, m, s, f;
    };
    // Two fields are minutes and seconds, and frames are accepted only after three fields. Values
    // are not checked for range, so 99:99 passes.
    const std::vector<Case> cases = {
        {"1:02:03.15", true, 1, 2, 3, 15}, {"12:34", true, 0, 12, 34, 0},   {"12:34:56", true, 12, 34, 56, 0},
        {"99:99", true, 0, 99, 99, 0},     {"12:34.5", false, 0, 0, 0, 0},  {"123:45", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},           {"12:34 ", false, 0, 0, 0, 0},   {"1:2:3", false, 0, 0, 0, 0},
        {"12:34.567", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts with nines, so a refused text must actively clear the time to zero.
        HMSF t = Make(9, 9, 9, 9);
        EXPECT_EQ(UTimeConversion::StringToHMSF(TCFString(c.text), t), c.ok) << c.text;
        EXPECT_EQ(t.Word(), Make(c.h, c.m, c.s, c.f).Word()) << c.text;
    }
}

TEST(TimeConversion, Durations) {
    EXPECT_EQ(UTimeConversion::Duration90000ToHMSF(3600LL * 90000, 3003).Word(), Make(1, 0, 0, 0).Word());
    // The second argument is the length of a frame in 90 kHz units: one second and 3003 units make
    // one frame, while 3599 of 3600 below make none.
    EXPECT_EQ(UTimeConversion::Duration90000ToHMSF(90000 + 3003, 3003).Word(), Make(0, 0, 1, 1).Word());
    EXPECT_EQ(UTimeConversion::Duration90000ToHMSF(90000 + 3599, 3600).Word(), Make(0, 0, 1, 0).Word());
    // 256 hours wrap in the hours byte.
    EXPECT_EQ(UTimeConversion::Duration90000ToHMSF(257LL * 3600 * 90000, 3600).hours, 1);
    EXPECT_EQ(Text(UTimeConversion::Duration90000ToString(65LL * 90000, 3600, true, false)), "01:05");
}

} // namespace

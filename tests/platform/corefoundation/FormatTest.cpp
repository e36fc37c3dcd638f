#include "CFTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

std::string Format(CFStringRef format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CFHolder<CFStringRef> s(CFStringCreateWithFormatAndArguments(nullptr, nullptr, format, arguments));
    va_end(arguments);
    return Text(s);
}

}  // namespace

TEST(CFStringFormat, IntegerConversions) {
    EXPECT_EQ(Format(CFSTR("%d|%i|%u"), -5, 7, 4000000000u), "-5|7|4000000000");
    EXPECT_EQ(Format(CFSTR("%x|%X|%o|%#x|%#o"), 255, 255, 8, 255, 8), "ff|FF|10|0xff|010");
    EXPECT_EQ(Format(CFSTR("%ld|%lu"), LONG_MIN, ULONG_MAX), "-9223372036854775808|18446744073709551615");
    EXPECT_EQ(Format(CFSTR("%lld|%llu"), -1234567890123LL, 18446744073709551615ULL),
              "-1234567890123|18446744073709551615");
    EXPECT_EQ(Format(CFSTR("%qd"), static_cast<long long>(1) << 40), "1099511627776");
    EXPECT_EQ(Format(CFSTR("%hd|%hhd|%hu"), 70000, 300, 70000), "4464|44|4464");
    EXPECT_EQ(Format(CFSTR("%zu|%zd"), size_t(12), ssize_t(-3)), "12|-3");
}

TEST(CFStringFormat, WidthsPrecisionsAndFlags) {
    EXPECT_EQ(Format(CFSTR("[%5d][%-5d][%05d][%+d][% d]"), 42, 42, 42, 42, 42), "[   42][42   ][00042][+42][ 42]");
    EXPECT_EQ(Format(CFSTR("[%.3d][%8.3f][%-8.2e]"), 7, 3.14159, 1234.5), "[007][   3.142][1.23e+03]");
    EXPECT_EQ(Format(CFSTR("[%*d][%-*d][%.*f]"), 4, 1, 3, 2, 2, 1.0), "[   1][2  ][1.00]");
    EXPECT_EQ(Format(CFSTR("[%10s][%-4s][%.2s]"), "right", "l", "cut"), "[     right][l   ][cu]");
}

TEST(CFStringFormat, FloatingPoint) {
    EXPECT_EQ(Format(CFSTR("%f"), 1.5), "1.500000");
    EXPECT_EQ(Format(CFSTR("%g|%g"), 0.0001, 1e20), "0.0001|1e+20");
    EXPECT_EQ(Format(CFSTR("%e"), 12345.678), "1.234568e+04");
    EXPECT_EQ(Format(CFSTR("%.1f"), 2.25), "2.2");
    EXPECT_EQ(Format(CFSTR("%Lf"), 2.5L), "2.500000");
}

TEST(CFStringFormat, CharactersStringsPointersAndPercent) {
    EXPECT_EQ(Format(CFSTR("%c%c"), 'o', 'k'), "ok");
    EXPECT_EQ(Format(CFSTR("%c"), 0x8E), "\xC3\xA9");  // a Mac Roman byte
    EXPECT_EQ(Format(CFSTR("%C"), 0x263A), "\xE2\x98\xBA");
    EXPECT_EQ(Format(CFSTR("%s"), "caf\x8E"), "caf\xC3\xA9");  // %s is in the system encoding
    const UniChar wide[] = {'h', 'i', 0};
    EXPECT_EQ(Format(CFSTR("%S"), wide), "hi");
    EXPECT_EQ(Format(CFSTR("%s"), static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(Format(CFSTR("100%%"), 0), "100%");
    EXPECT_EQ(Format(CFSTR("%p"), reinterpret_cast<void*>(0x1234)), "0x1234");
    EXPECT_EQ(Format(CFSTR("%p"), static_cast<void*>(nullptr)), "0x0");
}

TEST(CFStringFormat, ObjectsWithAtSign) {
    int seven = 7;
    CFHolder<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberIntType, &seven));
    CFHolder<CFStringRef> word(MakeUTF8("w\xC3\xB6rd"));
    EXPECT_EQ(Format(CFSTR("[%@] [%@] [%@]"), word.get(), number.get(), kCFBooleanTrue), "[w\xC3\xB6rd] [7] [true]");
    EXPECT_EQ(Format(CFSTR("%@"), static_cast<CFTypeRef>(nullptr)), "(null)");
    EXPECT_EQ(Format(CFSTR("[%6@][%-6@]"), CFSTR("ab"), CFSTR("cd")), "[    ab][cd    ]");
    const void* values[] = {CFSTR("x"), CFSTR("y")};
    CFHolder<CFArrayRef> array(CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks));
    EXPECT_EQ(Format(CFSTR("%@"), array.get()), "(\n    x,\n    y\n)");
}

TEST(CFStringFormat, PositionalArguments) {
    EXPECT_EQ(Format(CFSTR("%2$@ before %1$@"), CFSTR("one"), CFSTR("two")), "two before one");
    EXPECT_EQ(Format(CFSTR("%2$d-%1$s-%2$d"), "mid", 9), "9-mid-9");
    EXPECT_EQ(Format(CFSTR("%1$lld %3$.1f %2$s"), 5LL, "s", 0.5), "5 0.5 s");
}

TEST(CFStringFormat, MalformedFormatsStayText) {
    EXPECT_EQ(Format(CFSTR("50%"), 0), "50%");
    EXPECT_EQ(Format(CFSTR("%k and %d"), 3), "%k and 3");
    EXPECT_EQ(Format(CFSTR("%n%d"), static_cast<int*>(nullptr), 4), "4");
}

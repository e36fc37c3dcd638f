/*
 * Turns byte and block counts into a number followed by a unit text. The fixed-unit functions
 * scale the count to a double and end in BytesDoubleToString, while the smart ones pick the unit
 * by size and send small counts through whole-number formatting. Unit texts come from resources at
 * each call, so nothing is cached here.
 */
#include "src/foundation/text/UFormatting.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr long kKilobyte = 1L << 10;
constexpr long kMegabyte = 1L << 20;
constexpr long kGigabyte = 1L << 30;
constexpr long kTerabyte = 1L << 40;
// Below this a size shows in bytes.
constexpr long kSmallestKilobytes = 10 * kKilobyte;
// More digits than any size needs; keeps the text within its buffer.
constexpr int kMostDecimals = 30;

// The text is joined to the number with no separator, so any space must be in the resource item; a
// missing item leaves the bare number.
TCFString UnitText(short unit) {
    return TCFString(kUnitStringsID, unit);
}

// "1024.0 MB" reads "1024 MB"; "1.5 MB" stays.
TCFString WithoutPointZero(const TCFString& text) {
    // Valid only for text with one decimal: with two, "1.05 MB" would turn into "15 MB".
    return text.ReplaceSubstring(TCFString(".0"), TCFString());
}

} // namespace

// to_chars writes the C locale's digits whatever locale the program runs in.
TCFString BytesDoubleToString(double x, short decimals, short unit) {
    int precision = decimals < 0 ? 6 : std::min<int>(decimals, kMostDecimals);
    char text[400];
    // The largest double has 309 integer digits; with sign, point and 30 decimals that is 341
    // characters, so the conversion fits and the spared last byte leaves room for the terminator.
    auto result = std::to_chars(text, text + sizeof text - 1, x, std::chars_format::fixed, precision);
    *result.ptr = '\0';
    return TCFString(text, kCFStringEncodingASCII) + UnitText(unit);
}

TCFString BytesToString(unsigned long bytes, short decimals, short unit) {
    double x = double(bytes);
    switch (unit) {
    case kGigabytesUnit:
        x /= double(kGigabyte);
        break;
    case kMegabytesUnit:
        x /= double(kMegabyte);
        break;
    case kKilobytesUnit:
        x /= double(kKilobyte);
        break;
    default:
        break;
    }
    return BytesDoubleToString(x, decimals, unit);
}

// Divides down to the unit below the one shown, then by 1024 keeping the
// fraction while the quotient fits 32 bits.
TCFString BytesToString(Int64 bytes, short decimals, short unit) {
    Int64 scaled = bytes;
    switch (unit) {
    case kTerabytesUnit:
        scaled = bytes / Int64(kGigabyte);
        break;
    case kGigabytesUnit:
        scaled = bytes / Int64(kMegabyte);
        break;
    case kMegabytesUnit:
        scaled = bytes / Int64(kKilobyte);
        break;
    default:
        break;
    }
    double x;
    // 1.5 GB in gigabytes is first scaled to 1536, then gives 1.5. A larger scaled value is
    // divided as an integer and loses its fraction: 5 GB in kilobytes gives 5242880.
    if (scaled.Hi32() == 0)
        x = double(scaled.Lo32()) / double(kKilobyte);
    else
        x = double(SInt32((scaled / Int64(kKilobyte)).Lo32()));
    return BytesDoubleToString(x, decimals, unit);
}

TCFString BytesToMBString(unsigned long bytes, short decimals) {
    return BytesToString(bytes, decimals, kMegabytesUnit);
}

TCFString BytesToMBString(Int64 bytes, short decimals) {
    return BytesToString(bytes, decimals, kMegabytesUnit);
}

TCFString BytesToKBString(long bytes) {
    return TCFString::Int(bytes / kKilobyte) + UnitText(kKilobytesUnit);
}

TCFString BytesToSmartMBString(unsigned long bytes) {
    // 10239 shows as bytes, 10240 as 10 kilobytes and 1048575 as 1023, so the cast to long below
    // only sees values under 1 MB.
    if (bytes >= static_cast<unsigned long>(kMegabyte)) return WithoutPointZero(BytesToMBString(bytes, 1));
    if (bytes < static_cast<unsigned long>(kSmallestKilobytes))
        return TCFString::Int(bytes) + UnitText(kBytesUnit);
    return BytesToKBString(long(bytes));
}

TCFString BytesToSmartMBString(Int64 bytes, bool showBytes) {
    // The tests must run from the largest unit down, as each one relies on the bigger sizes having
    // returned.
    if (bytes >= Int64(kTerabyte)) return WithoutPointZero(BytesToString(bytes, 1, kTerabytesUnit));
    if (bytes >= Int64(kGigabyte)) return WithoutPointZero(BytesToString(bytes, 1, kGigabytesUnit));
    if (bytes >= Int64(kMegabyte)) return WithoutPointZero(BytesToMBString(bytes, 1));
    if (bytes < Int64(kSmallestKilobytes) && showBytes) return TCFString::Int(bytes) + UnitText(kBytesUnit);
    // Counts from zero up are below 1 MB here, so the low 32 bits hold them whole. Without
    // showBytes, 500 bytes reads as 0 kilobytes.
    return BytesToKBString(long(SInt32(bytes.Lo32())));
}

TCFString Blocks512ToMBString(unsigned long blocks, short decimals) {
    // 2048 blocks make a megabyte; dividing as double keeps the fraction, so 3072 blocks give 1.5.
    return BytesDoubleToString(double(blocks) / 2048.0, decimals, kMegabytesUnit);
}

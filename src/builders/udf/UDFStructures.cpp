/*
 * Writes the small fixed-layout pieces of a UDF volume into buffers the caller owns, mostly
 * clearing a field first and then filling it in. Text passes through precomposition and
 * compression before it becomes a padded field; times are split by Mac2ISODate and then packed.
 * Checksums come last: a descriptor is tagged once its body is complete, and an implementation-use
 * attribute is summed once its header is. The one state kept between calls is the time zone
 * offset.
 */
#include "src/builders/udf/UDFStructures.h"

#include "base/Clock.h"
#include "base/DateTimeUtils.h"
#include "base/Endian.h"
#include "src/builders/iso/records/ISODates.h"
#include "src/foundation/text/CRC16.h"
#include "src/foundation/text/TCFString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace udf {

namespace {

constexpr char kCS0[] = "OSTA Compressed Unicode";
constexpr char kDeveloperID[] = "*Quandel Kavor DVD";
constexpr UInt16 kUDFRevision = 0x0102;
// Type 1 (local time) with the offset "not specified".
constexpr UInt16 kUnknownZone = 0x1801;
constexpr long kUnknownOffset = -2047;

// Composing first keeps more names in the 8-bit form: e followed by a combining acute becomes the
// single unit 0xE9, below 256.
std::vector<UniChar> PrecomposedUnits(const TCFString& text) {
    CFStringRef source = text.StringRef();
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, source);
    CFStringNormalize(copy, kCFStringNormalizationFormC);
    TCFString composed = TCFString::Adopt(copy);
    std::vector<UniChar> units(size_t(composed.Length()));
    if (!units.empty()) composed.Unicode(long(units.size()), units.data());
    return units;
}

// Text that does not fit is cut without notice: with max 31 the 8-bit form keeps 30 characters,
// the 16-bit form 15 units.
long CompressUnits(const std::vector<UniChar>& units, UInt8* out, long max) {
    if (units.empty() || max < 2) return 0;
    bool wide = std::any_of(units.begin(), units.end(), [](UniChar c) { return c > 255; });
    out[0] = wide ? 16 : 8;
    long used = 1;
    for (UniChar c : units) {
        long size = wide ? 2 : 1;
        if (used + size > max) break;
        // A pair cut in half would leave a character that is no character.
        if (wide && (c & 0xFC00) == 0xD800 && used + 4 > max) break;
        if (wide) {
            WriteBE16(out + used, c);
        } else {
            out[used] = UInt8(c);
        }
        used += size;
    }
    return used;
}

} // namespace

UInt8 checksumOfTag(const UInt8* tag) {
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4) sum += tag[i];
    return UInt8(sum & 0xFF);
}

// The body must be final and length between 16 and 65551, since the CRC reads the body and its
// length is stored in 16 bits.
void ValidateDescriptor(UInt8* descriptor, UInt16 id, UInt32 length, UInt32 location) {
    WriteLE16(descriptor, id);
    WriteLE16(descriptor + 2, 2);
    descriptor[5] = 0;
    WriteLE16(descriptor + 6, 0);
    UInt16 crcLength = UInt16(length - 16);
    WriteLE16(descriptor + 8, CRC16(descriptor + 16, crcLength, 0));
    WriteLE16(descriptor + 10, crcLength);
    WriteLE32(descriptor + 12, location);
    // Last, because the sum covers the CRC fields written above.
    descriptor[4] = checksumOfTag(descriptor);
}

void initCharSet(UInt8* out) {
    std::memset(out, 0, 64);
    std::memcpy(out + 1, kCS0, sizeof kCS0 - 1);
}

void Setregid(UInt8* out, UInt8 flags, const char* identifier) {
    std::memset(out, 0, 32);
    out[0] = flags;
    // At most 23 characters fit between the flags and the suffix at byte 24; a longer identifier
    // is cut.
    std::memcpy(out + 1, identifier, std::min<size_t>(std::strlen(identifier), 23));
    WriteLE16(out + 24, kUDFRevision);
}

void SetDeveloperID(UInt8* out) {
    std::memset(out, 0, 32);
    std::memcpy(out + 1, kDeveloperID, sizeof kDeveloperID - 1);
    out[28] = 1;
    out[30] = 3;
    out[31] = 7;
}

long mac2dchars(const TCFString& text, UInt8* out, long max) { return CompressUnits(PrecomposedUnits(text), out, max); }

long mac2dchars(const unsigned char* pascal, UInt8* out, long max) {
    return mac2dchars(TCFString(pascal, kCFStringEncodingMacRoman), out, max);
}

void mac2dstring(const TCFString& text, UInt8* out, long size) {
    std::memset(out, 0, size_t(size));
    // With size 32, ABC gives 8, 65, 66, 67, then zeros, and the count 4 in byte 31.
    out[size - 1] = UInt8(mac2dchars(text, out, size - 1));
}

void mac2dstring(const unsigned char* pascal, UInt8* out, long size) {
    mac2dstring(TCFString(pascal, kCFStringEncodingMacRoman), out, size);
}

long InitGMT(bool* known) {
    static const long sMinutes = [] {
        unsigned long now = 0;
        GetDateTime(&now);
        UInt32 local = 0;
        if (ConvertUTCToLocalTime(UInt32(now), &local) != noErr) return kUnknownOffset;
        // The unsigned difference read as signed gives negative minutes west of UTC: five hours
        // behind is -18000 seconds, so -300.
        return long(SInt32(local - UInt32(now))) / 60;
    }();
    if (known) *known = sMinutes != kUnknownOffset;
    return sMinutes;
}

void MacTime2UDF(UInt32 seconds, UInt8* out) {
    std::memset(out, 0, 12);
    if (seconds == 0) return;
    bool known = false;
    long minutes = InitGMT(&known);
    // Type 1 sits in the top four bits and the offset in the low twelve as two's complement: -300
    // gives 0x1ED4.
    UInt16 zone = known ? UInt16(0x1000 | (UInt16(SInt16(minutes)) & 0x0FFF)) : kUnknownZone;
    UInt8 date[7];
    Mac2ISODate(seconds, date);
    WriteLE16(out, zone);
    WriteLE16(out + 2, UInt16(1900 + date[0]));
    std::memcpy(out + 4, date + 1, 5);
}

// Years before 1980 become 1980 with month and day kept; 2 January 2000, 03:04:06 packs to
// 0x28221883.
UInt32 MacTime2VideoTime(UInt32 seconds) {
    UInt8 d[7];
    Mac2ISODate(seconds, d);
    long year = 1900 + d[0] - 1980;
    if (year < 0) year = 0;
    UInt32 date = UInt32((year & 0x7F) << 9 | (d[1] & 0x0F) << 5 | (d[2] & 0x1F));
    UInt32 time = UInt32((d[3] & 0x1F) << 11 | (d[4] & 0x3F) << 5 | ((d[5] / 2) & 0x1F));
    return date << 16 | time;
}

void NumToHexString(unsigned long value, char* out, short minDigits) {
    std::snprintf(out, 20, "%0*lX", int(minDigits), value);
}

long CountAllocationDescriptors(Int64 length) {
    if (length <= Int64(0)) return 0;
    return long(((length + Int64(kMaxExtentLength - 1)) / Int64(kMaxExtentLength)).Value());
}

long WriteAllocationDescriptors(UInt8* out, UInt32 block, Int64 length) {
    long written = 0;
    while (length > Int64(0)) {
        UInt32 extent = length > Int64(kMaxExtentLength) ? kMaxExtentLength : UInt32(length.Value());
        WriteLE32(out + written, extent);
        WriteLE32(out + written + 4, block);
        written += 8;
        // Exact for a full extent, as kMaxExtentLength is 524287 whole blocks; only the last
        // extent can end inside a block.
        block += extent / kBlockSize;
        length = length - Int64(extent);
    }
    return written;
}

void setupGenEAHeader(UInt8* out, UInt32 type, UInt8 subtype, UInt32 length) {
    std::memset(out, 0, 12);
    WriteLE32(out, type);
    out[4] = subtype;
    WriteLE32(out + 8, length);
}

void setupImplUseEAHeader(UInt8* out, UInt32 length, UInt32 useLength, const char* identifier) {
    setupGenEAHeader(out, 2048, 1, length);
    WriteLE32(out + 12, useLength);
    Setregid(out + 16, 0, identifier);
}

UInt16 CalcImplUseEAChecksum(const UInt8* header) {
    unsigned sum = 0;
    for (int i = 0; i < 48; ++i)
        sum += header[i];
    return UInt16(sum & 0xFFFF);
}

// Needs the finished header: a later change to bytes 0-47 calls for a new sum, while the data
// behind it does not count.
void setupImplUseChecksum(UInt8* attribute) { WriteLE16(attribute + 48, CalcImplUseEAChecksum(attribute)); }

} // namespace udf

/*
 * Converts between sector counts and minutes, seconds and frames, as text, numbers or three bytes.
 * Going out, one division routine splits the count for all the forms; the disc address forms add
 * their offset before it, and the forms for lengths of time do not. Coming back, the fields are
 * multiplied up and the offset is taken off again.
 */
#include "src/foundation/text/MSF.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned char kNoAddress = 0xFF;
constexpr long kLeadInMinute = 90;

// Appends text to a length-prefixed string, cutting it at 255 characters.
void AppendText(Str255 s, const char* text) {
    // s[0] is the current length, so a string of 250 characters has room for 5 more.
    size_t room = 255 - s[0];
    size_t length = std::min(std::strlen(text), room);
    std::memcpy(s + 1 + s[0], text, length);
    s[0] = static_cast<unsigned char>(s[0] + length);
}

void AppendTwoDigits(long n, Str255 s) {
    char text[24];
    std::snprintf(text, sizeof text, "%02ld", n);
    AppendText(s, text);
}

// Minutes, seconds and frames of a non-negative count of sectors.
void Split(long sectors, long& minutes, long& seconds, long& frames) {
    // 4650 sectors give 1 minute, 2 seconds, 0 frames. The frames can be taken from the whole
    // count because a minute is a whole number of seconds.
    minutes = sectors / kFramesPerMinute;
    seconds = (sectors % kFramesPerMinute) / kFramesPerSecond;
    frames = sectors % kFramesPerSecond;
}

// The disc address of a logical sector, counted from the start of the
// 100-minute circle.
long DiscAddress(long lba) {
    long address = lba + kDiscAddressOffset;
    // Sector -150 gives 0, which is 00:00:00; sector -151 gives 449999, which is 99:59:74.
    return address < 0 ? lba + kLeadInAddressOffset : address;
}

void ToBytes(long sectors, unsigned char out[3], bool bcd) {
    long minutes, seconds, frames;
    Split(sectors, minutes, seconds, frames);
    auto byte = [bcd](long value) {
        auto b = static_cast<unsigned char>(value);
        return bcd ? Decimal2BCD(b) : b;
    };
    out[0] = byte(minutes);
    out[1] = byte(seconds);
    out[2] = byte(frames);
}

TCFString AsciiText(const Str255 s) {
    return TCFString(s, kCFStringEncodingASCII);
}

} // namespace

void AddTwoDigits(short n, Str255 s) {
    AppendTwoDigits(n, s);
}

void SectorsToTime(long sectors, Str255 out, unsigned char withFrames) {
    long minutes, seconds, frames;
    Split(sectors, minutes, seconds, frames);
    out[0] = 0;
    AppendTwoDigits(minutes, out);
    AppendText(out, ":");
    AppendTwoDigits(seconds, out);
    if (withFrames) {
        AppendText(out, ":");
        AppendTwoDigits(frames, out);
    }
}

void SectorsToDiscLocation(long sectors, Str255 out, unsigned char withFrames) {
    SectorsToTime(sectors + kDiscAddressOffset, out, withFrames);
}

TCFString SectorsToTime(long sectors, unsigned char withFrames) {
    Str255 text;
    SectorsToTime(sectors, text, withFrames);
    return AsciiText(text);
}

TCFString SectorsToDiscLocation(long sectors, unsigned char withFrames) {
    Str255 text;
    SectorsToDiscLocation(sectors, text, withFrames);
    return AsciiText(text);
}

void SectorsToMSF(long sectors, MSF* msf) {
    long minutes, seconds, frames;
    Split(sectors, minutes, seconds, frames);
    msf->minutes = SInt32(minutes);
    msf->seconds = SInt32(seconds);
    msf->frames = SInt32(frames);
}

// 0x59 gives 5 * 10 + 9 = 59.
unsigned char BCD2Decimal(unsigned char bcd) {
    return static_cast<unsigned char>((bcd >> 4) * 10 + (bcd & 0x0F));
}

// 59 gives 5 * 16 + 9 = 89, which is 0x59.
unsigned char Decimal2BCD(unsigned char decimal) {
    return static_cast<unsigned char>((decimal / 10) * 16 + decimal % 10);
}

long BCD2Long(const unsigned char bcd[3]) {
    // 0 is also the answer for 00:02:00, so a caller that must tell the two apart has to test the
    // first byte itself.
    if (bcd[0] == kNoAddress) return 0;
    return BCD2Decimal(bcd[0]) * kFramesPerMinute + BCD2Decimal(bcd[1]) * kFramesPerSecond +
           BCD2Decimal(bcd[2]) - kDiscAddressOffset;
}

void Long2BCD(long lba, unsigned char out[3]) {
    ToBytes(DiscAddress(lba), out, true);
}

void Long2BCDOffset(long n, unsigned char out[3]) {
    // -75 and 75 both give 00 01 00.
    ToBytes(std::labs(n), out, true);
}

long MSF2Long(const unsigned char msf[3]) {
    if (msf[0] == kNoAddress) return 0;
    // Undoes the wrap of DiscAddress: 99:59:74 is 449999, less 450150 gives -151.
    long offset = msf[0] >= kLeadInMinute ? kLeadInAddressOffset : kDiscAddressOffset;
    return msf[0] * kFramesPerMinute + msf[1] * kFramesPerSecond + msf[2] - offset;
}

long HMSF2Long(const unsigned char msf[3], unsigned char hours) {
    if (msf[0] == kNoAddress) return 0;
    // From hour 1 on, minute 90 and above is an ordinary address. Hour 1 with 00:00:00 is 270000
    // frames, so sector 269850.
    long offset = hours == 0 && msf[0] >= kLeadInMinute ? kLeadInAddressOffset : kDiscAddressOffset;
    return ((hours * 60L + msf[0]) * 60 + msf[1]) * kFramesPerSecond + msf[2] - offset;
}

void Long2MSF(long lba, unsigned char out[3]) {
    ToBytes(DiscAddress(lba), out, false);
}

/*
 * Turns clock fields into text and back, and breaks tick counts and UTC dates down into fields.
 * Parsing tries a few fixed patterns and takes the first that fits the whole text; the tick
 * functions divide out the largest unit first and hand the fields to the same formatter.
 */
#include "src/assets/model/UTimeConversion.h"

#include "base/Clock.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace {

// Stops at the first character that is no digit. The terminating null is one, so a text shorter
// than count is never read past its end.
bool Digits(const char* text, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

int Two(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// The frame part: nothing, or "." and exactly two digits, then the end.
bool Frames(const char* rest, int& frames) {
    frames = 0;
    if (*rest == '\0') return true;
    // The tests run left to right, so rest[3] is read only once two digits are known to stand
    // before it. ".07" gives 7 frames; ".7" and ".071" are refused.
    if (rest[0] != '.' || !Digits(rest + 1, 2) || rest[3] != '\0') return false;
    frames = Two(rest + 1);
    return true;
}

// The fields a, b and c are written only on a full match, so a failed pattern leaves them as they
// were for the next one.
bool Match(const char* text, const char* pattern, int& a, int& b, int& c, int& frames) {
    const size_t length = std::strlen(pattern);
    if (std::strlen(text) < length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (pattern[i] == 'D' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i])
            return false;
    }
    // The tail check also keeps a short pattern from taking a longer text: "12:34:56" begins like
    // DD:DD, but ":56" is no frame part.
    if (!Frames(text + length, frames)) return false;
    // Each pattern puts its fields at other offsets. DD:DD is minutes and seconds, so "03:45"
    // becomes 0 hours, 3 minutes, 45 seconds.
    if (std::strcmp(pattern, "DD:DD:DD") == 0) a = Two(text), b = Two(text + 3), c = Two(text + 6);
    else if (std::strcmp(pattern, "D:DD:DD") == 0) a = text[0] - '0', b = Two(text + 2), c = Two(text + 5);
    else a = 0, b = Two(text), c = Two(text + 3);
    return true;
}

} // namespace

TCFString UTimeConversion::HMSFToString(const HMSF& time, bool withSeconds, bool withFrames) {
    if (time.minutes >= 60 || time.seconds >= 60 || time.frames >= 60) return TCFString();
    char text[32];
    int at = 0;
    // The variable at is the length written so far. With seconds asked for, 1 h 5 min 9 s becomes
    // "1:05:09", and without the hour "05:09".
    if (time.hours) at += std::snprintf(text + at, sizeof text - size_t(at), "%d:", time.hours);
    at += std::snprintf(text + at, sizeof text - size_t(at), "%02d", time.minutes);
    if (withSeconds) {
        at += std::snprintf(text + at, sizeof text - size_t(at), ":%02d", time.seconds);
        if (withFrames) std::snprintf(text + at, sizeof text - size_t(at), ":%02d", time.frames);
    }
    return TCFString(text, TCFString::DefaultEncoding());
}

bool UTimeConversion::StringToHMSF(const TCFString& text, HMSF& time) {
    char c[256] = {};
    text.CString(255, c);
    int a = 0, b = 0, s = 0, frames = 0;
    for (const char* pattern : {"DD:DD:DD", "D:DD:DD", "DD:DD"}) {
        if (!Match(c, pattern, a, b, s, frames)) continue;
        time.hours = UInt8(a), time.minutes = UInt8(b), time.seconds = UInt8(s), time.frames = UInt8(frames);
        return true;
    }
    time = HMSF();
    return false;
}

void UTimeConversion::UTCToLocalString(const UTCDateTime& when, TCFString* date, TCFString* time, signed char dateForm,
                                       bool withSeconds) {
    // Joins the two halves of the Mac count, seconds since 1904, and shifts it to the 1970 epoch.
    // The value is made signed before the subtraction, so a date before 1970 turns negative rather
    // than wrapping.
    const SInt64 seconds = SInt64(UInt64(when.highSeconds) << 32 | when.lowSeconds) - kMacEpochOffset;
    const std::time_t t = std::time_t(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    if (date) {
        const char* format = dateForm == 0 ? "%x" : dateForm == 1 ? "%A, %B %e, %Y" : "%a, %b %e, %Y";
        std::strftime(text, sizeof text, format, &local);
        *date = TCFString(text, kCFStringEncodingUTF8);
    }
    if (time) {
        std::strftime(text, sizeof text, withSeconds ? "%H:%M:%S" : "%H:%M", &local);
        *time = TCFString(text, kCFStringEncodingUTF8);
    }
}

// Each step takes its unit out of the remainder. With a frame duration of 3003, 329589009 ticks
// are 1 h (324000000), 1 min (5400000), 2 s (180000) and 9009 ticks left, which make 3 frames. A
// part frame is dropped, and a zero frame duration gives frame 0 instead of a division by zero.
HMSF UTimeConversion::Duration90000ToHMSF(SInt64 duration, SInt64 frameDuration) {
    HMSF out;
    const SInt64 hours = duration / (3600 * 90000LL);
    duration -= hours * 3600 * 90000LL;
    const SInt64 minutes = duration / 5400000;
    duration -= minutes * 5400000;
    const SInt64 seconds = duration / 90000;
    duration -= seconds * 90000;
    const SInt64 frames = frameDuration ? duration / frameDuration : 0;
    out.hours = UInt8(hours), out.minutes = UInt8(minutes), out.seconds = UInt8(seconds), out.frames = UInt8(frames);
    return out;
}

TCFString UTimeConversion::Duration90000ToString(SInt64 duration, SInt64 frameDuration, bool withSeconds,
                                                 bool withFrames) {
    return HMSFToString(Duration90000ToHMSF(duration, frameDuration), withSeconds, withFrames);
}

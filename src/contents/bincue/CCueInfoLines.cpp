// The cue sheet's line parsers. Each looks only inside its zero-terminated
// line and answers 0 or -50.
#include "src/contents/bincue/CCueInfo.h"
#include "src/contents/bincue/CueText.h"

#include "base/MacErrors.h"

#include <cstring>

namespace {

using namespace cue_text;

// Turns the text of a cue sheet into values. NextLine cuts the sheet into trimmed lines, and the
// parsers after it take one such line. Most step past the keyword with AfterKeyword, then read a
// number with SmallNumber, a time with MSFStringToLBA, or a word or quoted text with Value.
// Results go out through the arguments.
const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// The line past its keyword and the blanks after it.
const char* AfterKeyword(const char* line) {
    const char* p = line;
    while (*p && !IsBlank(*p)) ++p;
    return SkipBlanks(p);
}

// One or two digits followed by a blank; p moves past the blanks.
SInt32 SmallNumber(const char*& p, short& number) {
    if (!IsDigit(p[0])) return paramErr;
    long digits = IsDigit(p[1]) ? 2 : 1;
    // Rejects a third digit too: in 100 the character after the two digits is 0, not a blank.
    // Neither p nor number has changed by then.
    if (!IsBlank(p[digits])) return paramErr;
    number = short(digits == 2 ? (p[0] - '0') * 10 + (p[1] - '0') : p[0] - '0');
    p = SkipBlanks(p + digits);
    return noErr;
}

// The value at p: a word, or a quoted text up to the quote that a blank or
// the line's end follows. Copies at most size - 1 characters; end is left
// after the value.
SInt32 Value(const char* p, char* out, long size, const char** end = nullptr) {
    const char* first = p;
    const char* last = nullptr;
    if (*p == '"') {
        first = p + 1;
        for (const char* q = first; *q; ++q) {
            // A quote inside the text does not end it: "a"b" gives a"b, since the quote before b
            // has no blank or line end after it.
            if (*q == '"' && (q[1] == '\0' || IsBlank(q[1]))) {
                last = q;
                break;
            }
        }
        if (!last) return paramErr;
        if (end) *end = last + 1;
    } else {
        last = first;
        while (*last && !IsBlank(*last)) ++last;
        if (end) *end = last;
    }
    long length = long(last - first);
    if (length == 0) return paramErr;
    // A longer value is cut without an error, but end already points past the whole of it.
    if (length > size - 1) length = size - 1;
    std::memcpy(out, first, length);
    out[length] = '\0';
    return noErr;
}

// Keeps only what follows the last of the given separators, in place.
void KeepLastComponent(char* name, const char* separators) {
    const char* start = name;
    for (const char* p = name; *p; ++p)
        if (std::strchr(separators, *p)) start = p + 1;
    // The ranges overlap, hence memmove; the extra byte carries the terminator. A name that ends
    // in a separator becomes empty, which both callers refuse.
    std::memmove(name, start, std::strlen(start) + 1);
}

struct tModeWord {
    const char* word;
    UInt8 mode;
    SInt32 sectorSize;
};

// No word here is the start of another, so the prefix test in TrackInfoFromLine does not depend on
// their order.
constexpr tModeWord kModes[] = {
    {"AUDIO", kBinModeAudio, 2352},      {"MODE1/2048", kBinModeMode1, 2048}, {"MODE1/2352", kBinModeMode1, 2352},
    {"MODE2/2336", kBinModeMode2, 2336}, {"MODE2/2352", kBinModeMode2, 2352}, {"CDI/2336", kBinModeMode2, 2336},
    {"CDI/2352", kBinModeMode2, 2352},   {"CDG", kBinModeMode2, 2448},
};

struct tFlagWord {
    const char* word;
    UInt8 flag;
};

constexpr tFlagWord kFlags[] = {
    {"PRE", kBinFlagPreEmphasis}, {"DCP", kBinFlagCopyPermitted}, {"DATA", kBinFlagData},
    {"4CH", kBinFlagFourChannels}, {"SCMS", kBinFlagSerialCopy},
};

// FileInfoFromLine stores the position in this table as the file type and compares it with
// kBinFileMotorola, so the order must agree with the kBinFile constants.
constexpr const char* kFileTypes[] = {"BINARY", "MOTOROLA", "WAVE", "MP3", "AIFF"};

} // namespace

// An empty line with noErr means the end of the text, since blank lines are skipped. CR, LF and CR
// LF each end one line. The length limit also counts the blanks that are trimmed later.
SInt32 CCueInfo::NextLine(const char*& cursor, const char* end, Line& line) {
    line[0] = '\0';
    while (cursor < end) {
        const char* start = cursor;
        while (cursor < end && *cursor != '\r' && *cursor != '\n') ++cursor;
        const char* stop = cursor;
        if (cursor < end && *cursor == '\r') ++cursor;
        if (cursor < end && *cursor == '\n') ++cursor;
        if (stop - start > kMaxLineLength) return paramErr;
        // A zero byte would cut the line short for the parsers: not a sheet.
        if (std::memchr(start, '\0', stop - start)) return paramErr;
        while (start < stop && IsBlank(*start)) ++start;
        while (stop > start && IsBlank(stop[-1])) --stop;
        if (start == stop) continue;
        std::memcpy(line, start, stop - start);
        line[stop - start] = '\0';
        return noErr;
    }
    return noErr;
}

SInt32 CCueInfo::TrackInfoFromLine(const char* line, short& number, UInt8& mode, SInt32& sectorSize) {
    const char* p = AfterKeyword(line);
    if (SmallNumber(p, number) != noErr || number < 1 || number > kMaxTracks) return paramErr;
    for (const tModeWord& entry : kModes) {
        if (HasWordPrefix(p, entry.word)) {
            mode = entry.mode;
            sectorSize = entry.sectorSize;
            return noErr;
        }
    }
    return paramErr;
}

SInt32 CCueInfo::IndexInfoFromLine(const char* line, short& number, SInt32& position) {
    const char* p = AfterKeyword(line);
    if (SmallNumber(p, number) != noErr) return paramErr;
    return MSFStringToLBA(p, position);
}

SInt32 CCueInfo::MSFInfoFromLine(const char* line, SInt32& position) {
    const char* colon = std::strchr(line, ':');
    // The time starts two characters before the first colon: in PREGAP 00:02:00 the colon is at 9
    // and the digits at 7. The test for 2 keeps the pointer inside the line.
    if (!colon || colon - line < 2) return paramErr;
    return MSFStringToLBA(colon - 2, position);
}

SInt32 CCueInfo::MSFStringToLBA(const char* text, SInt32& position) {
    constexpr const char kPattern[] = "99:99:99";
    for (long i = 0; i < 8; ++i) {
        bool wantDigit = kPattern[i] == '9';
        // A short text fails here at its terminator, so nothing past it is read.
        if (wantDigit ? !IsDigit(text[i]) : text[i] != ':') return paramErr;
    }
    if (text[8] != '\0' && !IsBlank(text[8])) return paramErr;
    auto two = [text](long at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    long minutes = two(0), seconds = two(3), frames = two(6);
    if (seconds >= 60 || frames >= 75) return paramErr;
    // A minute is 60 * 75 = 4500 sectors, so 00:02:00 gives 150 and the highest time, 99:59:74,
    // gives 449999.
    position = SInt32(minutes * 4500 + seconds * 75 + frames);
    return noErr;
}

SInt32 CCueInfo::FileInfoFromLine(const char* line, char* name, UInt8& fileType) {
    char whole[kMaxLineLength + 1];
    const char* end = nullptr;
    if (Value(AfterKeyword(line), whole, sizeof whole, &end) != noErr) return paramErr;
    KeepLastComponent(whole, "\\");
    if (whole[0] == '\0') return paramErr;
    std::strncpy(name, whole, kTextSize - 1);
    name[kTextSize - 1] = '\0';
    fileType = kBinFileBinary;
    char type[16];
    if (Value(SkipBlanks(end), type, sizeof type) != noErr) return noErr;
    for (UInt8 i = 0; i < std::size(kFileTypes); ++i) {
        // Equal length plus prefix makes a whole-word match. A missing or unknown type leaves the
        // file type binary.
        if (std::strlen(type) != std::strlen(kFileTypes[i]) || !HasWordPrefix(type, kFileTypes[i])) continue;
        if (i > kBinFileMotorola) return paramErr;
        fileType = i;
    }
    return noErr;
}

// The name may only name a file in the sheet's own folder.
SInt32 CCueInfo::CDTextFileInfoFromLine(const char* line, char* name) {
    char whole[kMaxLineLength + 1];
    if (Value(AfterKeyword(line), whole, sizeof whole) != noErr) return paramErr;
    KeepLastComponent(whole, "\\/");
    if (whole[0] == '\0' || std::strcmp(whole, ".") == 0 || std::strcmp(whole, "..") == 0) return paramErr;
    std::strncpy(name, whole, kTextSize - 1);
    name[kTextSize - 1] = '\0';
    return noErr;
}

// An empty value is an error, and a long one is cut to size - 1 characters.
SInt32 CCueInfo::TextInfoFromLine(const char* line, char* text, long size) {
    return Value(AfterKeyword(line), text, size);
}

SInt32 CCueInfo::FlagsInfoFromLine(const char* line, UInt8& flags) {
    const char* p = AfterKeyword(line);
    while (*p) {
        const char* stop = p;
        while (*stop && !IsBlank(*stop)) ++stop;
        for (const tFlagWord& entry : kFlags) {
            size_t length = std::strlen(entry.word);
            // Flags are added to those already set, and unknown words are passed over. Comparing
            // lengths keeps a longer word from matching by its start.
            if (size_t(stop - p) == length && HasWordPrefix(p, entry.word)) flags |= entry.flag;
        }
        p = SkipBlanks(stop);
    }
    return noErr;
}

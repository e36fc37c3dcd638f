/*
 * Edits length-prefixed strings in place, with the length in byte 0 and the text from byte 1, and
 * converts them to and from C strings. Appending goes through AppendBytes, which cuts at a limit,
 * and plain copying through CopyCharacters; most other functions are thin layers over these two.
 * Cutting a copy short also asks the byte-type walk whether the cut would split a two-byte
 * character. That walk shares one cached parse table, refilled when the script changes, so calls
 * must not overlap between threads.
 */
#include "src/foundation/text/UStrings.h"

#include "carbon/processes/ScriptManager.h"
#include "resources/Resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxPStrLength = 255;

// Appends count bytes, cut to the room left under limit characters.
void AppendBytes(StringPtr dst, const void* bytes, size_t count, int limit) {
    // A limit below the present length gives no room and leaves dst as it is. With 250 characters,
    // limit 255 and 10 more to add, 5 are taken.
    int room = std::max(0, limit - int(dst[0]));
    size_t taken = std::min(count, size_t(room));
    std::memmove(dst + 1 + dst[0], bytes, taken);
    dst[0] = UInt8(dst[0] + taken);
}

void CopyCharacters(ConstStr255Param src, StringPtr dst, int count) {
    // For a string copied onto itself only the length byte changes, which is how PStrNCopy
    // shortens in place.
    if (src != dst)
        std::memmove(dst + 1, src + 1, size_t(count));
    dst[0] = UInt8(count);
}

// The parse table of the script last asked for; filled only when another
// script is asked for.
char sParseTable[256];
// The start value differs from the script codes callers pass, so the first request fills the
// table.
short sParseTableScript = 0x7FFF;

} // namespace

// A zero or negative count compares equal without reading either pointer; PStrContains relies on
// this for an empty part.
Boolean PMemEqual(const void* a, const void* b, long n) { return n <= 0 || std::memcmp(a, b, size_t(n)) == 0; }

Boolean EqualMem(const void* a, const void* b, long n) { return PMemEqual(a, b, n); }

void ClearMem(void* p, long n) {
    if (n > 0)
        std::memset(p, 0, size_t(n));
}

Boolean PStrEqual(ConstStr255Param a, ConstStr255Param b) { return a[0] == b[0] && PMemEqual(a + 1, b + 1, a[0]); }

Boolean PStrNEqual(ConstStr255Param a, ConstStr255Param b, unsigned char n) {
    return a[0] >= n && b[0] >= n && PMemEqual(a + 1, b + 1, n);
}

Boolean PStrContains(ConstStr255Param s, ConstStr255Param part) {
    // With 5 characters in s and 3 in part, start runs from 0 to 2; a part longer than s skips the
    // loop.
    for (int start = 0; start + part[0] <= s[0]; ++start)
        if (PMemEqual(s + 1 + start, part + 1, part[0]))
            return true;
    return false;
}

void PStrCopy(ConstStr255Param src, Str255 dst) { CopyCharacters(src, dst, src[0]); }

void CopyPString(ConstStr255Param src, Str255 dst) { PStrCopy(src, dst); }

void TCLpstrcpy(void* dst, const void* src) {
    PStrCopy(static_cast<ConstStringPtr>(src), static_cast<StringPtr>(dst));
}

void PStrNCopy(ConstStr255Param src, Str255 dst, short n) {
    int count = std::max<int>(n, 0);
    // Only a cut inside the text can split a character; the byte behind the
    // last one is not part of the string.
    if (count >= src[0])
        count = src[0];
    else if (InterruptSafeCharacterByteType(reinterpret_cast<const char*>(src + 1), short(count),
                                            smCurrentScript) == kSecondByteType)
        --count;
    // The byte type was asked for the first byte left out. With n = 3 and a pair at offsets 2 and
    // 3, offset 3 is a second byte, so count drops to 2. Offset 0 is never a second byte, so count
    // cannot go negative.
    CopyCharacters(src, dst, count);
}

void PStrStripLeadingBlanks(ConstStr255Param src, Str255 dst) {
    int blanks = 0;
    // Stopping one short keeps the last character: three blanks become one blank.
    while (blanks + 1 < src[0] && src[1 + blanks] == ' ')
        ++blanks;
    int length = src[0] - blanks;
    std::memmove(dst + 1, src + 1 + blanks, size_t(length));
    dst[0] = UInt8(length);
}

void PStrCat(Str255 dst, ConstStr255Param src) { AppendBytes(dst, src + 1, src[0], kMaxPStrLength); }

void ConcatPStrings(Str255 dst, ConstStr255Param src) { PStrCat(dst, src); }

void TCLpstrncat(void* dst, const void* src, short max) {
    auto* source = static_cast<ConstStringPtr>(src);
    AppendBytes(static_cast<StringPtr>(dst), source + 1, source[0], std::min<int>(max, kMaxPStrLength));
}

void TCLpstrcat(void* dst, const void* src) { TCLpstrncat(dst, src, kMaxPStrLength); }

void PAddChar(Str255 s, char c) { AppendBytes(s, &c, 1, kMaxPStrLength); }

void PAddBlank(Str255 s) { PAddChar(s, ' '); }

void PAddNum(Str255 s, long n) {
    char digits[32];
    int length = std::snprintf(digits, sizeof digits, "%ld", n);
    AppendBytes(s, digits, size_t(length), kMaxPStrLength);
}

void PAddIndString(Str255 s, short listID, short index) {
    Str255 item;
    GetIndString(item, listID, index);
    PStrCat(s, item);
}

void PPlugParams(Str255 s, ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2,
                 ConstStr255Param p3) {
    ConstStr255Param params[4] = {p0, p1, p2, p3};
    // The text is built apart and copied back at the end, so inserted parameters are not scanned
    // for further carets, and a parameter may be s itself.
    Str255 result = {0};
    int length = s[0];
    for (int i = 1; i <= length; ++i) {
        UInt8 c = s[i];
        bool hasNext = i < length;
        if (c == '^' && hasNext && s[i + 1] >= '0' && s[i + 1] <= '3') {
            if (ConstStr255Param p = params[s[i + 1] - '0'])
                AppendBytes(result, p + 1, p[0], kMaxPStrLength);
            ++i;
        } else if (c == '^' && hasNext) {
            // Both characters are taken together, so in "^^1" the second caret does not start a
            // placeholder and the text stays "^^1".
            AppendBytes(result, &s[i], 2, kMaxPStrLength);
            ++i;
        } else {
            if (result[0] == kMaxPStrLength)
                break;
            AppendBytes(result, &c, 1, kMaxPStrLength);
        }
    }
    PStrCopy(result, s);
}

void PLowerText(char* text, long len) {
    for (long i = 0; i < len; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = char(text[i] + ('a' - 'A'));
}

short CStrLength(const char* s) { return s ? short(strnlen(s, kMaxPStrLength)) : 0; }

char* PStrToCStr(Str255 s) {
    if (!s)
        return nullptr;
    // The length is saved first because the shift overwrites byte 0. With 255 characters the
    // terminator lands in the last byte of the Str255.
    UInt8 length = s[0];
    std::memmove(s, s + 1, length);
    s[length] = 0;
    return reinterpret_cast<char*>(s);
}

StringPtr CStrToPStr(char* s) {
    if (!s)
        return nullptr;
    size_t length = strnlen(s, kMaxPStrLength);
    // The text moves up over its terminator to make room for the length byte, so no extra space is
    // needed.
    std::memmove(s + 1, s, length);
    s[0] = char(length);
    return reinterpret_cast<StringPtr>(s);
}

void TCLctopstrcpy(Str255 dst, const char* src) {
    size_t length = src ? strnlen(src, kMaxPStrLength) : 0;
    if (length > 0)
        std::memmove(dst + 1, src, length);
    dst[0] = UInt8(length);
}

void TCLptocstrcpy(char* dst, ConstStr255Param src) {
    std::memmove(dst, src + 1, src[0]);
    dst[src[0]] = 0;
}

StringPtr PStrExtractSuffix(Str255 name, Str255 suffix) {
    constexpr int kSuffixSearch = 6;
    int length = name[0];
    // For "file.txt" the search covers positions 8 down to 3 and finds the dot at 5: suffix gets
    // ".txt" and name keeps 4 characters.
    int lowest = std::max(1, length - kSuffixSearch + 1);
    suffix[0] = 0;
    for (int dot = length; dot >= lowest; --dot) {
        if (name[dot] == '.') {
            suffix[0] = UInt8(length - dot + 1);
            std::memmove(suffix + 1, name + dot, suffix[0]);
            name[0] = UInt8(dot - 1);
            break;
        }
    }
    return name;
}

short InterruptSafeCharacterByteType(const char* text, short offset, short script) {
    // The table is reused while the same script code is passed, so the fill is paid for only on a
    // change.
    if (script != sParseTableScript) {
        FillParseTable(sParseTable, script);
        sParseTableScript = script;
    }
    return CharacterByteTypeInTable(sParseTable, text, offset);
}

short CharacterByteTypeInTable(const char table[256], const char* text, short offset) {
    if (offset < 0)
        return kSingleByteType;
    short type = kSingleByteType;
    for (short i = 0; i <= offset; ++i) {
        // The byte after a first byte is a second byte whatever its value and is not looked up, so
        // the walk must begin at the start of the text.
        if (type == kFirstByteType)
            type = kSecondByteType;
        else
            type = table[UInt8(text[i])] ? kFirstByteType : kSingleByteType;
    }
    return type;
}

double PStr2Double(ConstStr255Param s) {
    char text[256];
    TCLptocstrcpy(text, s);
    double value = 0;
    if (std::sscanf(text, "%lf", &value) != 1)
        return 0;
    return value;
}

char* CStrEscape(char* dst, size_t capacity, const char* src) {
    if (!dst || capacity == 0)
        return dst;
    size_t used = 0;
    for (const char* p = src; p && *p; ++p) {
        bool escaped = *p == '"' || *p == '\\';
        size_t needed = escaped ? 2 : 1;
        // One byte is kept for the terminator. With capacity 4, a"b gives a\" and the b is
        // dropped.
        if (used + needed > capacity - 1)
            break;
        if (escaped)
            dst[used++] = '\\';
        dst[used++] = *p;
    }
    dst[used] = 0;
    return dst;
}

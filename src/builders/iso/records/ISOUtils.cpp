/*
 * Converts, checks, shortens and compares 8-bit ISO names, and moves text and numbers in and out
 * of fixed-width fields. Names are length-prefixed: byte 0 is the length and the characters start
 * at 1, so an edit must keep that byte in step. The ISO character checks are built on the
 * converters, while the field functions work on bare bytes that carry neither a length nor a
 * terminator.
 */
#include "src/builders/iso/records/ISOUtils.h"

#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UInt8 kMacRomanAcute = 0xAB;

bool IsUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
char Upper(unsigned char c) {
    return char(c - 'a' + 'A');
}

bool IsAPunctuation(unsigned char c) {
    // strchr also finds the terminating zero, so a zero byte has to be ruled out first.
    return c != 0 && std::strchr(" !\"%&'()*+,-./:;<=>?_", c) != nullptr;
}

bool IsNameChar(unsigned char c, unsigned char dos) {
    return dos ? IsDOSChar(char(c)) : IsISODChar(char(c));
}

// Position (1-based) of the last "__" pair's first "_", 0 when none.
int LastDoubleUnderscore(const unsigned char* name) {
    // Starting one before the end keeps name[i + 1] inside the name. "A___B" gives 3, and an empty
    // name skips the loop.
    for (int i = name[0] - 1; i >= 1; --i)
        if (name[i] == '_' && name[i + 1] == '_') return i;
    return 0;
}

int LastUnderscore(const unsigned char* name) {
    for (int i = name[0]; i >= 1; --i)
        if (name[i] == '_') return i;
    return 0;
}

// The name's length without a trailing ";1", which only names longer than two
// characters are taken to carry.
int LengthWithoutVersion(const unsigned char* name) {
    int length = name[0];
    if (length > 2 && name[length - 1] == ';' && name[length] == '1') length -= 2;
    return length;
}

} // namespace

char ConvertToDChar(char c) {
    auto u = static_cast<unsigned char>(c);
    if (IsDigit(u) || IsUpper(u)) return c;
    if (IsLower(u)) return Upper(u);
    return '_';
}

bool IsISODChar(char c) {
    // A character belongs to the set exactly when conversion leaves it alone, so check and
    // converter cannot drift apart; "a" fails because it becomes "A".
    return ConvertToDChar(c) == c;
}

void ConvertToDString(unsigned char* name) {
    for (int i = 1; i <= name[0]; ++i)
        name[i] = static_cast<unsigned char>(ConvertToDChar(char(name[i])));
}

char ConvertToAChar(char c) {
    auto u = static_cast<unsigned char>(c);
    if (IsDigit(u) || IsUpper(u) || IsAPunctuation(u)) return c;
    if (IsLower(u)) return Upper(u);
    return '_';
}

bool IsISOAChar(char c) {
    return ConvertToAChar(c) == c;
}

bool IsDOSChar(char c) {
    auto u = static_cast<unsigned char>(c);
    if (IsDigit(u) || IsUpper(u) || u == kMacRomanAcute) return true;
    return u != 0 && std::strchr("_^$~!#%&-{}()@`", u) != nullptr;
}

bool IsISODFileName(const unsigned char* name, unsigned char dos) {
    int base = 0;
    int extension = 0;
    int version = 0;
    bool sawDot = false;
    bool sawSemicolon = false;
    // The two flags tell which part a character belongs to. "READ.ME;1" counts 4, 2 and 1 and
    // passes. In "README;1" the ";" comes before any dot, is tested as a name character and fails,
    // as does a second dot.
    for (int i = 1; i <= name[0]; ++i) {
        unsigned char c = name[i];
        if (c == '.' && !sawDot && !sawSemicolon) {
            sawDot = true;
        } else if (c == ';' && sawDot && !sawSemicolon) {
            sawSemicolon = true;
        } else if (sawSemicolon) {
            if (!IsDigit(c) || ++version > 1) return false;
        } else if (!IsNameChar(c, dos)) {
            return false;
        } else if (sawDot) {
            if (++extension > 3) return false;
        } else if (++base > 8) {
            return false;
        }
    }
    return name[0] > 0;
}

void KillChar(unsigned char* name, short position) {
    if (position < 1 || position > name[0]) return;
    // The ranges overlap, hence memmove. At the last position nothing moves and only the length
    // drops.
    std::memmove(name + position, name + position + 1, name[0] - position);
    --name[0];
}

void RemoveOneChar(unsigned char* name) {
    if (name[0] == 0) return;
    // Repeated calls turn "A__B" into "A_B", "AB" and then "A", so underscores go before other
    // characters.
    int position = LastDoubleUnderscore(name);
    if (position == 0) position = LastUnderscore(name);
    if (position == 0) position = name[0];
    KillChar(name, short(position));
}

int ISOCompare(const unsigned char* a, const unsigned char* b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    int shorter = std::min(a[0], b[0]);
    for (int i = 1; i <= shorter; ++i)
        if (a[i] != b[i]) return int(a[i]) - int(b[i]);
    return int(a[0]) - int(b[0]);
}

bool EqualISOName(const unsigned char* a, const unsigned char* b) {
    int lengthA = LengthWithoutVersion(a);
    int lengthB = LengthWithoutVersion(b);
    if (lengthA != lengthB) return false;
    // A cut name needs a new length byte, so the cut is made in copies and the caller's names stay
    // unchanged. "FILE.TXT;1" shrinks from 10 to 8.
    unsigned char cutA[256] = {UInt8(lengthA)};
    unsigned char cutB[256] = {UInt8(lengthB)};
    std::memcpy(cutA + 1, a + 1, lengthA);
    std::memcpy(cutB + 1, b + 1, lengthB);
    return TCFString(cutA, kTextEncodingMacRoman)
        .EqualString(TCFString(cutB, kTextEncodingMacRoman), false, true);
}

bool EqualISOName(const TCFString& a, const TCFString& b) {
    static const TCFString kVersion(";1", kTextEncodingMacRoman);
    auto withoutVersion = [](const TCFString& name) {
        if (name.Length() > 2 && name.HasSuffix(kVersion)) return name.Substring(0, name.Length() - 2);
        return name;
    };
    return withoutVersion(a).EqualString(withoutVersion(b), false, false);
}

void SpaceCopy(const unsigned char* source, char* field, short width) {
    // The width must not be negative, since it also sizes the copy and the padding.
    int length = std::min<int>(source[0], width);
    std::memcpy(field, source + 1, length);
    std::memset(field + length, ' ', width - length);
}

void CopyISOToPString(const char* field, unsigned char* out, short width) {
    // The clamp keeps the length within one byte. Trimming runs from the end, so spaces inside the
    // text stay and a blank field gives an empty string. The output needs room for the length byte
    // and width characters.
    int length = std::clamp<int>(width, 0, 255);
    while (length > 0 && (field[length - 1] == ' ' || field[length - 1] == 0))
        --length;
    std::memcpy(out + 1, field, length);
    out[0] = UInt8(length);
}

void NumToFilledString(long value, char* field, short width) {
    unsigned long rest = value > 0 ? static_cast<unsigned long>(value) : 0;
    // Digits are written from the right: 1904 in width 4 places 4, 0, 9 and 1, and 7 in width 2
    // gives "07".
    for (int i = width - 1; i >= 0; --i) {
        field[i] = char('0' + rest % 10);
        rest /= 10;
    }
}

long CharsToNum(const char* field, short width) {
    long value = 0;
    // A field that starts with a space or a zero byte gives 0, which lets GetISODateTime treat
    // such a month as unset.
    for (int i = 0; i < width && IsDigit(static_cast<unsigned char>(field[i])); ++i)
        value = value * 10 + (field[i] - '0');
    return value;
}

#include "src/builders/names/ISONames.h"

#include "src/builders/iso/records/ISOUtils.h"
#include "src/foundation/text/UMacRomanText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxBase = 8;
constexpr int kMaxExtension = 3;
constexpr int kMaxWhole = kMaxBase + kMaxExtension;
constexpr int kMaxExtensionNumber = 998;

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// The Mac name as 8-bit text in the default encoding (Mac Roman), at most 255
// characters; characters it lacks become "_", as any other replaced
// character. Gives whether none had to.
bool DefaultEncodingName(const TCFString& name, unsigned char* out) {
    std::vector<UniChar> units(name.Length());
    name.Unicode(long(units.size()), units.data());
    return !UnicodeToMacRomanName(units.data(), units.size(), out, 255);
}

// Letters upper-cased, other characters outside the set replaced; "." and
// ";" are dealt with later.
bool MapCharacters(unsigned char* name, unsigned char dos) {
    bool exact = true;
    for (int i = 1; i <= name[0]; ++i) {
        unsigned char c = name[i];
        if (c == '.' || c == ';' || IsISODChar(char(c))) continue;
        if (c >= 'a' && c <= 'z')
            name[i] = static_cast<unsigned char>(ConvertToDChar(char(c)));
        else if (!(dos && IsDOSChar(char(c)))) {
            name[i] = '_';
            exact = false;
        }
    }
    return exact;
}

// A version: ";" and digits at the end, unless the ";" is one of the first two
// characters.
void DropVersion(unsigned char* name) {
    int position = name[0];
    while (position > 2 && IsDigit(name[position]))
        --position;
    if (position > 2 && name[position] == ';') name[0] = UInt8(position - 1);
}

bool ReplaceAll(unsigned char* name, unsigned char what) {
    bool exact = true;
    for (int i = 1; i <= name[0]; ++i) {
        if (name[i] == what) {
            name[i] = '_';
            exact = false;
        }
    }
    return exact;
}

bool ShortenTo(unsigned char* name, int length) {
    bool exact = true;
    while (name[0] > length) {
        RemoveOneChar(name);
        exact = false;
    }
    return exact;
}

void SetPString(unsigned char* out, const unsigned char* from, int length) {
    std::memmove(out + 1, from, length);
    out[0] = UInt8(length);
}

// The last "." splits the name; false when there is none.
bool SplitAtLastDot(unsigned char* whole, unsigned char* base, unsigned char* extension) {
    for (int i = whole[0]; i >= 1; --i) {
        if (whole[i] != '.') continue;
        SetPString(extension, whole + i + 1, whole[0] - i);
        SetPString(base, whole + 1, i - 1);
        return true;
    }
    return false;
}

// The lengths of a name that gets an extension: 8 + 3, or a name without a
// dot cut to 11 and split after its 8th character.
bool FitWithExtension(unsigned char* base, unsigned char* extension, bool hadDot) {
    if (hadDot && extension[0] > 0) {
        bool exact = ShortenTo(base, kMaxBase);
        exact &= ShortenTo(extension, kMaxExtension);
        return exact;
    }
    bool exact = ShortenTo(base, kMaxWhole);
    if (base[0] > kMaxBase) {
        SetPString(extension, base + 1 + kMaxBase, base[0] - kMaxBase);
        base[0] = kMaxBase;
        exact = false;
    }
    return exact;
}

// The digits at the end of the name as a number (0 when none), removed.
long TakeTrailingNumber(unsigned char* name) {
    int first = name[0] + 1;
    while (first > 1 && IsDigit(name[first - 1]))
        --first;
    long number = 0;
    for (int i = first; i <= name[0] && number < 100000000; ++i)
        number = number * 10 + (name[i] - '0');
    name[0] = UInt8(first - 1);
    return number;
}

bool AllDigits(const unsigned char* name) {
    for (int i = 1; i <= name[0]; ++i)
        if (!IsDigit(name[i])) return false;
    return true;
}

void SetNumber(unsigned char* name, long number) {
    std::string digits = std::to_string(number);
    SetPString(name, reinterpret_cast<const unsigned char*>(digits.data()), int(digits.size()));
}

} // namespace

bool CreateISOName(const TCFString& name, unsigned char* outBase, unsigned char* outExtension, unsigned char dos) {
    // The parts are cut to size in buffers of a whole name's length: the
    // caller's fields hold only the finished 8 and 3 characters.
    unsigned char base[256], extensionBuffer[256];
    unsigned char* extension = outExtension ? extensionBuffer : nullptr;
    unsigned char whole[256];
    bool exact = DefaultEncodingName(name, whole);
    exact &= MapCharacters(whole, dos);
    DropVersion(whole);
    exact &= ReplaceAll(whole, ';');
    bool hadDot = false;
    if (extension) {
        extension[0] = 0;
        hadDot = SplitAtLastDot(whole, base, extension);
    }
    if (!hadDot) SetPString(base, whole + 1, whole[0]);
    exact &= ReplaceAll(base, '.');
    if (extension)
        exact &= FitWithExtension(base, extension, hadDot);
    else
        exact &= ShortenTo(base, kMaxBase);
    // A name of nothing but "." would leave no identifier at all.
    if (base[0] == 0 && (!extension || extension[0] == 0)) {
        SetPString(base, reinterpret_cast<const unsigned char*>("_"), 1);
        exact = false;
    }
    SetPString(outBase, base + 1, base[0]);
    if (outExtension) SetPString(outExtension, extension + 1, extension[0]);
    return exact;
}

void CreateUniqueISOName(unsigned char* base, unsigned char* extension) {
    if (extension) {
        if (extension[0] == 0) {
            SetNumber(extension, 1);
            return;
        }
        if (AllDigits(extension)) {
            long value = CharsToNum(reinterpret_cast<const char*>(extension + 1), extension[0]);
            if (value < kMaxExtensionNumber) {
                SetNumber(extension, value + 1);
                return;
            }
        }
    }
    std::string number = std::to_string(TakeTrailingNumber(base) + 1);
    // Only a base of eight nines overflows; its last eight digits go on counting.
    if (number.size() > size_t(kMaxBase)) number.erase(0, number.size() - kMaxBase);
    int keep = std::max(0, kMaxBase - int(number.size()));
    if (base[0] > keep) base[0] = UInt8(keep);
    std::memcpy(base + 1 + base[0], number.data(), number.size());
    base[0] = UInt8(base[0] + number.size());
}

TCFString CreateISONameText(const TCFString& name, bool dos) {
    unsigned char base[256] = {}, extension[256] = {};
    CreateISOName(name, base, extension, dos);
    TCFString text(base);
    if (extension[0] > 0) text += TCFString(".") + TCFString(extension);
    return text;
}

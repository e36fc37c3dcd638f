#include "src/hiview/inline/UCNameChars.h"

namespace {

// The DOS punctuation as the byte table of the 8-bit class, which also
// holds Mac Roman's acute accent (0xAB). Each byte is widened as a signed
// value, so that byte never matches a code point and only the 8-bit class
// takes the accent.
constexpr char kDOSPunctuation[] = "_^$~!#%&-{}()@\xAB`";

bool IsDigit(UInt32 ch) { return ch >= '0' && ch <= '9'; }
bool IsUpper(UInt32 ch) { return ch >= 'A' && ch <= 'Z'; }
bool IsLower(UInt32 ch) { return ch >= 'a' && ch <= 'z'; }

} // namespace

UInt32 UCConvertToDChar(UInt32 ch) {
    if (IsDigit(ch) || IsUpper(ch)) return ch;
    if (IsLower(ch)) return ch - ('a' - 'A');
    return '_';
}

bool UCIsISODChar(UInt32 ch) { return UCConvertToDChar(ch) == ch; }

bool UCIsDOSChar(UInt32 ch) {
    if (IsUpper(ch) || IsDigit(ch)) return true;
    for (const char* p = kDOSPunctuation; *p; ++p)
        if (UInt32(SInt32(static_cast<signed char>(*p))) == ch) return true;
    return false;
}

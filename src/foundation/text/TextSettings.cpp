/*
 * Finds font family numbers by name and keeps the system font and highlight mode in low memory.
 * The name lookup asks the Font Manager first and compares names itself only when the answer is 0.
 * The setters write globals, so their effect reaches later drawing and measuring elsewhere.
 */
#include "src/foundation/text/TextSettings.h"

#include "carbon/drawing/Fonts.h"
#include "carbon/processes/LowMem.h"

namespace {

struct Unaccented {
    UInt8 accented;
    UInt8 plain;
};

// The accented letters of Mac Roman and their plain letters.
constexpr Unaccented kMacRomanLetters[] = {
    {0x80, 'A'}, {0x81, 'A'}, {0x82, 'C'}, {0x83, 'E'}, {0x84, 'N'}, {0x85, 'O'}, {0x86, 'U'}, {0x87, 'a'},
    {0x88, 'a'}, {0x89, 'a'}, {0x8A, 'a'}, {0x8B, 'a'}, {0x8C, 'a'}, {0x8D, 'c'}, {0x8E, 'e'}, {0x8F, 'e'},
    {0x90, 'e'}, {0x91, 'e'}, {0x92, 'i'}, {0x93, 'i'}, {0x94, 'i'}, {0x95, 'i'}, {0x96, 'n'}, {0x97, 'o'},
    {0x98, 'o'}, {0x99, 'o'}, {0x9A, 'o'}, {0x9B, 'o'}, {0x9C, 'u'}, {0x9D, 'u'}, {0x9E, 'u'}, {0x9F, 'u'},
    {0xAF, 'O'}, {0xBF, 'o'}, {0xCB, 'A'}, {0xCC, 'A'}, {0xCD, 'O'}, {0xD8, 'y'}, {0xD9, 'Y'}, {0xE5, 'A'},
    {0xE6, 'E'}, {0xE7, 'A'}, {0xE8, 'E'}, {0xE9, 'E'}, {0xEA, 'I'}, {0xEB, 'I'}, {0xEC, 'I'}, {0xED, 'I'},
    {0xEE, 'O'}, {0xEF, 'O'}, {0xF1, 'O'}, {0xF2, 'U'}, {0xF3, 'U'}, {0xF4, 'U'},
};

// A character with its accent and letter case taken away.
UInt8 Folded(UInt8 c) {
    // Running on after a match is harmless, since plain letters lie below every accented code:
    // 0x8E becomes 'e', then 'E' below.
    for (const Unaccented& u : kMacRomanLetters)
        if (u.accented == c)
            c = u.plain;
    return c >= 'a' && c <= 'z' ? UInt8(c - ('a' - 'A')) : c;
}

bool SameIgnoringCaseAndDiacritics(ConstStr255Param a, ConstStr255Param b) {
    if (a[0] != b[0])
        return false;
    for (int i = 1; i <= a[0]; ++i)
        if (Folded(a[i]) != Folded(b[i]))
            return false;
    return true;
}

} // namespace

void GetFontNumber(ConstStr255Param name, short* number) {
    GetFNum(name, number);
    // GetFNum gives 0 both for the system font and for an unknown name, so only 0 needs the name
    // check.
    if (*number != 0)
        return;
    Str255 systemFontName;
    GetFontName(systemFont, systemFontName);
    if (!SameIgnoringCaseAndDiacritics(name, systemFontName))
        *number = -1;
}

void TCLSetSystemFont(short family, short size) {
    if (LMGetSysFontFam() == family && LMGetSysFontSize() == size)
        return;
    LMSetSysFontFam(family);
    LMSetSysFontSize(size);
    // Invalidates the cached text measurements, which could otherwise still describe the old font.
    LMSetLastSPExtra(-1);
}

void TCLGetSystemFont(short* family, short* size) {
    *family = LMGetSysFontFam();
    *size = LMGetSysFontSize();
}

void TCLResetSystemFont() {}

// A clear top bit selects the highlight colour; the mask keeps the other seven bits.
void TCLSetHiliteMode() { LMSetHiliteMode(UInt8(LMGetHiliteMode() & ~0x80)); }

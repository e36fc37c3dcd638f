/*
 * Looks font families up in one fixed table, by name or by number. Names passed in and out are
 * Pascal strings: a length byte, then the characters, with no terminator.
 */
#include "carbon/drawing/Fonts.h"

#include <cstring>

namespace {

struct FontFamily {
    short number;
    const char* name;
};

constexpr FontFamily kFamilies[] = {
    {systemFont, "Lucida Grande"},  {kFontIDNewYork, "New York"},   {kFontIDGeneva, "Geneva"},
    {kFontIDMonaco, "Monaco"},      {kFontIDTimes, "Times"},         {kFontIDHelvetica, "Helvetica"},
    {kFontIDCourier, "Courier"},    {kFontIDSymbol, "Symbol"},
};

// Only A to Z are folded; other bytes must match exactly.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool SameName(ConstStr255Param name, const char* familyName) {
    size_t length = std::strlen(familyName);
    if (name[0] != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (Lower(name[i + 1]) != Lower(static_cast<unsigned char>(familyName[i])))
            return false;
    return true;
}

} // namespace

void GetFNum(ConstStr255Param name, short* familyID) {
    *familyID = 0;
    if (!name)
        return;
    for (const FontFamily& f : kFamilies)
        if (SameName(name, f.name))
            *familyID = f.number;
}

void GetFontName(short familyID, Str255 name) {
    // The table has no row for applFont, so 1 is looked up as 3 and gives "Geneva"; GetFNum turns
    // that name into 3, not back into 1.
    if (familyID == applFont)
        familyID = kFontIDGeneva;
    name[0] = 0;
    for (const FontFamily& f : kFamilies) {
        if (f.number == familyID) {
            size_t length = std::strlen(f.name);
            name[0] = static_cast<unsigned char>(length);
            std::memcpy(name + 1, f.name, length);
        }
    }
}

// Shift-JIS, the double-byte text of Japanese CD-Text, and the one
// transliteration it needs: half-width characters to their full-width forms.
#pragma once

#include "base/MacTypes.h"

#include <string>

// UTF-16 to Shift-JIS; a character with no Shift-JIS form becomes
// replacement (an ASCII byte). False when the converter cannot be had.
bool UTF16ToShiftJIS(const UniChar* units, size_t count, std::string& out, char replacement = ' ');
// Shift-JIS to UTF-16; malformed bytes become U+FFFD. False when the
// converter cannot be had.
bool ShiftJISToUTF16(const UInt8* bytes, size_t count, std::u16string& out);
// A byte that stands for a whole character in Shift-JIS: ASCII and the
// half-width katakana 0xA1-0xDF.
bool IsSingleByteShiftJISChar(UInt8 byte);
// The full-width (double-byte) Shift-JIS form of a single-byte character,
// high byte first; false when it has none.
bool ShiftJISFullWidth(UInt8 byte, UInt8 out[2]);

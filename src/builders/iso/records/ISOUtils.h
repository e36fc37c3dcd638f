// The ISO 9660 name and field utilities: character sets, the checks and
// conversions of 8-bit ISO names, comparisons, fixed-width fields and digit
// fields. The chief header of the naming code: it also brings in the ISO
// names, dates, Joliet names and final names.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

// d-characters: "A" to "Z", "0" to "9" and "_". Lower-case letters become
// upper case, every other byte "_".
char ConvertToDChar(char c);
bool IsISODChar(char c);
// Every character of the length-prefixed string, in place.
void ConvertToDString(unsigned char* name);

// a-characters: the d-characters, space and !"%&'()*+,-./:;<=>? Lower-case
// letters become upper case, every other byte "_".
char ConvertToAChar(char c);
bool IsISOAChar(char c);

// The characters that DOS names allow besides letters and digits:
// _^$~!#%&-{}()@, the Mac Roman acute accent (0xAB) and the grave accent.
// Lower-case letters are not among them.
bool IsDOSChar(char c);

// A valid ISO file name: d-characters (DOS characters with dos set), at most
// 8 before an optional ".", at most 3 after it, then an optional ";" with at
// most one digit. A ";" before any "." makes it invalid, as does an empty name.
bool IsISODFileName(const unsigned char* name, unsigned char dos);

// Removes the character at the 1-based position (nothing outside the name).
void KillChar(unsigned char* name, short position);
// Shortens the name by one character, preferring characters that stand for
// something replaced: the first "_" of the last "__", else the last "_",
// else the last character.
void RemoveOneChar(unsigned char* name);

// Length-prefixed strings byte by byte (unsigned, case-sensitive) over the
// shorter length: the first difference a[i] - b[i], else the difference of the
// lengths. The same pointer gives 0, a missing a -1, a missing b 1.
int ISOCompare(const unsigned char* a, const unsigned char* b);

// The two names, each without a trailing ";1" when longer than 2 characters,
// are equal ignoring case but not diacritics.
bool EqualISOName(const unsigned char* a, const unsigned char* b);
bool EqualISOName(const TCFString& a, const TCFString& b);

// A length-prefixed string into a fixed field of width bytes, cut to the width
// and padded with spaces; and back, without trailing spaces and zero bytes.
void SpaceCopy(const unsigned char* source, char* field, short width);
void CopyISOToPString(const char* field, unsigned char* out, short width);

// The value's last width decimal digits, padded with leading zeros (no
// terminator); a negative value gives zeros.
void NumToFilledString(long value, char* field, short width);
// The value of the digits at the start of a field of width bytes; the number
// ends at the first byte that is not a digit.
long CharsToNum(const char* field, short width);

#include "src/builders/iso/records/ISODates.h"
#include "src/builders/names/ISOFinalNames.h"
#include "src/builders/names/ISONames.h"
#include "src/builders/names/JolietNames.h"

// Length-prefixed strings (Str255: a length byte, then at most 255 characters
// of the Mac text encoding), C strings and raw memory.
//
// No function here ever writes a length-prefixed string longer than 255
// characters: whatever would overflow is cut off.
#pragma once

#include "base/MacTypes.h"

#include <cstddef>

// Memory.
Boolean PMemEqual(const void* a, const void* b, long n);
Boolean EqualMem(const void* a, const void* b, long n);
void ClearMem(void* p, long n);

// Comparison, byte for byte (case counts).
Boolean PStrEqual(ConstStr255Param a, ConstStr255Param b);
// Both have at least n characters and the first n are equal.
Boolean PStrNEqual(ConstStr255Param a, ConstStr255Param b, unsigned char n);
// An empty part is always contained.
Boolean PStrContains(ConstStr255Param s, ConstStr255Param part);

// Copies (mind the argument order of each).
void PStrCopy(ConstStr255Param src, Str255 dst);
void CopyPString(ConstStr255Param src, Str255 dst);
void TCLpstrcpy(void* dst, const void* src);
// At most n characters, never ending on the first byte of a two-byte
// character; src and dst may be the same string.
void PStrNCopy(ConstStr255Param src, Str255 dst, short n);
// Drops leading spaces, but never the last character.
void PStrStripLeadingBlanks(ConstStr255Param src, Str255 dst);

// Appending, as much as fits.
void PStrCat(Str255 dst, ConstStr255Param src);
void ConcatPStrings(Str255 dst, ConstStr255Param src);
// The result holds at most max characters (never more than 255).
void TCLpstrncat(void* dst, const void* src, short max);
void TCLpstrcat(void* dst, const void* src);
void PAddChar(Str255 s, char c);
void PAddBlank(Str255 s);
void PAddNum(Str255 s, long n);
// Item index of 'STR#' listID.
void PAddIndString(Str255 s, short listID, short index);

// Replaces ^0..^3 in s by p0..p3 (a null parameter inserts nothing); a ^
// before any other character, or at the end, stays.
void PPlugParams(Str255 s, ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2,
                 ConstStr255Param p3);

// ASCII capitals to small letters, in place.
void PLowerText(char* text, long len);

// C strings. CStrLength counts at most 255 characters (0 for null).
short CStrLength(const char* s);
// In-place conversions; null comes back unchanged. A C string longer than
// 255 characters is cut to 255.
char* PStrToCStr(Str255 s);
StringPtr CStrToPStr(char* s);
// dst of TCLptocstrcpy has room for 256 bytes.
void TCLctopstrcpy(Str255 dst, const char* src);
void TCLptocstrcpy(char* dst, ConstStr255Param src);

// Splits a short extension off a name: the last dot among its last six
// characters starts the suffix (dot included), and the name keeps what is
// before the dot. Without one, suffix is empty and name unchanged. Returns name.
StringPtr PStrExtractSuffix(Str255 name, Str255 suffix);

// Character byte types: 0 a one-byte character, -1 the first byte of a
// two-byte character, 1 its second byte.
enum : short { kFirstByteType = -1, kSingleByteType = 0, kSecondByteType = 1 };

// The byte type of text[offset] in the script (-2: the current one). Walks
// from the start of the text; allocates nothing, so it may run where memory
// may not move. The table it keeps is shared without a lock: one thread at a
// time.
short InterruptSafeCharacterByteType(const char* text, short offset, short script);
// The walk itself, over a table that marks the first bytes (1) of two-byte
// characters.
short CharacterByteTypeInTable(const char table[256], const char* text, short offset);

// The number read from the characters as "%lf" reads it; 0 when none.
double PStr2Double(ConstStr255Param s);

// Copies src into dst (capacity bytes, terminator included) with a backslash
// before every double quote and every backslash, so the result can stand
// between double quotes. Always terminated within capacity; an escaped pair
// that does not fit whole is left out with everything after it. dst becomes
// empty for a null src. Returns dst (null when dst is null).
char* CStrEscape(char* dst, size_t capacity, const char* src);

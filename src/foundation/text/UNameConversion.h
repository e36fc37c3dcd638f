// Names between their Unicode form (HFS Plus, Joliet, UDF) and their 8-bit Mac
// form (HFS, the Mac names of ISO trees): the name transformer, which writes a
// Unicode name as a Mac name of limited length and marks a name it had to
// shorten or change with "#" and a checksum while keeping its extension, and
// the way back from Mac text to Unicode.
//
// The platform runs the Roman script only, so names convert through the
// built-in Mac Roman tables. Conversions share no state between calls.
#pragma once

#include "base/MacTypes.h"

// Sets the transformer up once and tells whether it is usable: a Roman
// system with no other script asked for (a mask of 0) has nothing to set up
// and answers false. The application calls it at start-up with every bit set.
bool InitNameTransformer(unsigned long scriptMask);
// Forgets the set-up; the next InitNameTransformer starts over.
void UnInitNameTransformer();

// The Mac form of a Unicode name as a length-prefixed string of at most
// maxLength bytes (255 at most). A name that converts whole and fits is
// written as it is; any other name is written as its converted base (each run
// of characters that cannot be written as one "_"), the four-character mark of
// MakeCRC and its extension (FindExtension), cut to fit. exact, when given,
// tells whether the name was written whole. False when the conversion fails;
// out is then unspecified.
bool UDFToGenericName(unsigned char* out, unsigned long maxLength, const UniChar* name,
                      unsigned long nameLength, unsigned char* exact);

// "#" and three upper-case hexadecimal digits: bits 11-0 of UDFChecksum over
// the name's units as big-endian bytes, as a length-prefixed string (5 bytes).
void MakeCRC(const UniChar* name, unsigned long nameLength, unsigned char* out);
// The CRC16 of the bytes from 0 (the CRC of ECMA-167 descriptor tags).
UInt16 UDFChecksum(const unsigned char* bytes, unsigned long length);

// A "." within the last min(nameLength - 2, 6) characters, searched from the
// end, starts the extension, so an extension is "." and one to five
// characters and never starts in the first two characters. A name ending with
// "." has none. Gives the index of the "." in dotIndex.
bool FindExtension(const UniChar* name, unsigned long nameLength, unsigned long* dotIndex);

// The characters before the first ":", the one character a Mac name cannot
// hold; count when there is none.
unsigned long CountLegalChars(const UniChar* name, unsigned long count);
// CountLegalChars, also telling whether every one of those characters is
// simple (below U+0080, or U+2122, which is the byte 0xAA) and writing the
// simple ones, up to maxLength, to out as bytes.
unsigned long CountLegalCharsAndConvert(const UniChar* name, unsigned long count, unsigned char* allSimple,
                                        unsigned long maxLength, unsigned char* out);

// Mac text to UTF-16. byteCount holds the capacity of out in bytes on entry
// and the bytes written on return; text that does not fit is cut. Always true.
bool ConvertMacToUnicode(const char* text, unsigned long length, UniChar* out, UInt16* byteCount);

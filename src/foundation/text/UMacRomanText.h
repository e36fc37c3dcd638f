// Conversions between UTF-16 and Mac Roman text over the built-in Mac Roman
// tables, one character at a time, in the shape of the Text Encoding
// Converter's calls: they report what they read and wrote and stop with the
// converter's statuses. Decomposed sequences whose composed character has a
// Mac Roman byte (e + U+0301) convert to that byte.
#pragma once

#include "base/MacTypes.h"

// Mac Roman bytes to UTF-16 units: as many bytes as fit in outUnits units.
// Every byte has a character, so the result is noErr or, when the output
// ends first, kTECOutputBufferFullStatus.
OSStatus simpleFromTextToUnicode(const UInt8* text, ByteCount length, UniChar* out, ByteCount outUnits,
                                 ByteCount* readBytes, ByteCount* writtenUnits);

// UTF-16 units to Mac Roman bytes, character by character, into at most
// outBytes bytes. Stops with kTECUsedFallbacksStatus at the first character
// that Mac Roman lacks, with kTECOutputBufferFullStatus when the room ends;
// noErr when every unit was converted. readUnits and writtenBytes tell how
// far it got.
OSStatus simpleUnicodeToText(const UniChar* units, ByteCount count, UInt8* out, ByteCount outBytes,
                             ByteCount* readUnits, ByteCount* writtenBytes);

// The units as a length-prefixed Mac Roman string of at most maxBytes bytes
// (255 at most), every character that Mac Roman lacks written as replacement.
// Gives whether any character was replaced.
bool UnicodeToMacRomanName(const UniChar* units, ByteCount count, unsigned char* out, ByteCount maxBytes,
                           UInt8 replacement = '_');

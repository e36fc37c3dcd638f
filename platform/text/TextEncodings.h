// Text encodings as the Text Encoding Converter names them, the application's
// encoding, and Mac Roman conversion.
//
// The platform poses as the Roman script only: Mac Roman is the one 8-bit Mac
// encoding, and it is the application text encoding.
#pragma once

#include "base/MacTypes.h"

#include <cstddef>
#include <string>

using TextEncodingBase = UInt32;
using TextEncodingVariant = UInt32;
using TextEncodingFormat = UInt32;
using BytePtr = UInt8*;

enum : TextEncodingBase {
    kTextEncodingMacRoman = 0,
    kTextEncodingMacHFS = 0xFF,
    kTextEncodingUnicodeDefault = 0x100,
    kTextEncodingUnicodeV2_0 = 0x103,
    kTextEncodingUnicodeV3_0 = 0x104,
    kTextEncodingISOLatin1 = 0x201,
    kTextEncodingWindowsLatin1 = 0x500,
    kTextEncodingUS_ASCII = 0x600,
    kTextEncodingUnknown = 0xFFFF,
};

enum : TextEncodingVariant {
    kTextEncodingDefaultVariant = 0,
};

enum : TextEncodingFormat {
    kTextEncodingDefaultFormat = 0,
    kUnicode16BitFormat = 0,
    kUnicodeUTF7Format = 1,
    kUnicodeUTF8Format = 2,
    kUnicode32BitFormat = 3,
};

// Status codes of the Text Encoding Converter.
inline constexpr OSStatus kTextUnsupportedEncodingErr = -8738;
inline constexpr OSStatus kTextMalformedInputErr = -8739;
inline constexpr OSStatus kTextUndefinedElementErr = -8740;
inline constexpr OSStatus kTECNoConversionPathErr = -8749;
inline constexpr OSStatus kTECPartialCharErr = -8753;
inline constexpr OSStatus kTECUnmappableElementErr = -8754;
inline constexpr OSStatus kTECUsedFallbacksStatus = -8783;
inline constexpr OSStatus kTECOutputBufferFullStatus = -8785;

// Bits 0-15 the base, 16-25 the variant, 26-31 the format (so UTF-8 is 0x08000100,
// the same number CFString uses).
TextEncoding CreateTextEncoding(TextEncodingBase encodingBase, TextEncodingVariant encodingVariant,
                                TextEncodingFormat encodingFormat);
TextEncodingBase GetTextEncodingBase(TextEncoding encoding);
TextEncodingVariant GetTextEncodingVariant(TextEncoding encoding);
TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding);

// Mac Roman, always.
TextEncoding GetApplicationTextEncoding();

// One Mac Roman byte as a Unicode character (every byte maps).
UniChar MacRomanToUnicode(UInt8 byte);
// The Mac Roman byte of a Unicode character; false when it has none.
bool UnicodeToMacRoman(UniChar ch, UInt8& byte);

// The Mac Roman byte for the character at the start of units, composing it
// with a following combining mark when the precomposed character has a byte
// (e + U+0301 gives 0x8E). Returns the number of units used (1 or 2), 0 when
// the character has no byte.
size_t UnicodeToMacRomanPrefix(const UniChar* units, size_t count, UInt8& byte);

// Mac Roman bytes to UTF-16; always succeeds (every byte has a character).
bool MacRomanToUTF16(const UInt8* bytes, size_t count, std::u16string& out);
// UTF-16 to Mac Roman. Decomposed sequences that have a precomposed Mac Roman
// form are composed first. A character with no Mac Roman byte becomes
// replacement when that is non-zero; with no replacement the conversion stops
// there and returns false (out holds what converted before it).
bool UTF16ToMacRoman(const UniChar* units, size_t count, std::string& out, char replacement = 0);
// Whether every character converts without loss.
bool FitsMacRoman(const UniChar* units, size_t count);

// The Text Utilities call: the string's text as Mac Roman when it fits, else as
// UTF-16 in host byte order (kTextEncodingUnicodeDefault). Returns
// kTECOutputBufferFullStatus (and the length needed in *outTextLength) when
// inTextMaxLength is too small, paramErr for null arguments. It takes a
// CFString, so it is defined by the corefoundation module.
using CFStringRef = const struct __CFString*;
OSStatus GetTextAndEncodingFromCFString(CFStringRef inString, BytePtr outText, ByteCount inTextMaxLength,
                                        ByteCount* outTextLength, TextEncoding* outEncoding);

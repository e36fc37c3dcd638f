/*
 * Turns the raw bytes of tag text into strings. FetchString settles the encoding from the first
 * bytes, trims the padding if asked, and hands the rest to the converter for that encoding.
 * Missing or empty text gives an empty string.
 */
#include "src/audio/mp3/TMP3_TagInformation.h"

#include <string>

TMP3_StringList* TMP3_TagInformation::sV1GenreStringList = nullptr;

namespace {

enum class TagEncoding { Latin1, UTF16, UTF8 };

TCFString FromBytes(const UInt8* bytes, long length, CFStringEncoding encoding) {
    if (length <= 0) return TCFString();
    return TCFString::Adopt(CFStringCreateWithBytes(nullptr, bytes, length, encoding, false));
}

// UTF-16 with an optional byte-order mark; big-endian without one.
TCFString FromUTF16(const UInt8* bytes, long length) {
    bool big = true;
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        big = false;
        bytes += 2;
        length -= 2;
    } else if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        bytes += 2;
        length -= 2;
    }
    // Units are put together byte by byte, so neither the alignment of the text nor the machine's
    // byte order matters. An odd last byte is dropped.
    std::u16string units;
    for (long i = 0; i + 1 < length; i += 2)
        units.push_back(char16_t(big ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]));
    if (units.empty()) return TCFString();
    return TCFString(units.size(), reinterpret_cast<const unsigned short*>(units.data()));
}

void TrimRun(const UInt8* bytes, long& length, UInt8 byte) {
    while (length > 0 && bytes[length - 1] == byte) --length;
}

} // namespace

void TMP3_TagInformation::SetDurationHint(double seconds) {
    mDurationHint = seconds;
    mHasDurationHint = true;
}

TCFString TMP3_TagInformation::FetchString(const char* text, int length, bool trim) const {
    if (!text || length <= 0) return TCFString();
    const auto* bytes = reinterpret_cast<const UInt8*>(text);
    long count = length;
    TagEncoding encoding = TagEncoding::Latin1;
    // A byte-order mark is left in place here, since FromUTF16 needs it to choose the order.
    if (count >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        encoding = TagEncoding::UTF16;
    } else if (bytes[0] <= 3) {
        encoding = bytes[0] == 0 ? TagEncoding::Latin1 : bytes[0] == 3 ? TagEncoding::UTF8 : TagEncoding::UTF16;
        ++bytes;
        --count;
    }
    if (trim && encoding == TagEncoding::UTF16) {
        long whole = count;
        TrimRun(bytes, count, 0);
        // Trimming by bytes can take the zero half of the last character. Little-endian 41 00 00
        // 00 shrinks to one byte, and adding one back restores 41 00.
        if (count % 2 != 0 && count < whole) ++count;
    } else if (trim) {
        // Zeros go first because they may hide the spaces in a padded field.
        TrimRun(bytes, count, 0);
        TrimRun(bytes, count, ' ');
        TrimRun(bytes, count, '\r');
    }
    switch (encoding) {
    case TagEncoding::UTF16: return FromUTF16(bytes, count);
    case TagEncoding::UTF8: return FromBytes(bytes, count, kCFStringEncodingUTF8);
    case TagEncoding::Latin1: break;
    }
    return FromBytes(bytes, count, kCFStringEncodingISOLatin1);
}

// Here the first byte is ordinary text and names no encoding.
TCFString TMP3_TagInformation::DupString(const char* text) const {
    if (!text || !*text) return TCFString();
    return TCFString(text, kCFStringEncodingISOLatin1);
}

/*
 * Checks and converts UTF-8, and parses numbers. IsValidUTF8 and FromUTF8 walk the bytes with the
 * same SequenceLength, so they agree on what is well formed, save that FromUTF8 also replaces zero
 * bytes.
 */
#include "src/network/protocol/USizzlevoireText.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// The length of the UTF-8 sequence at i, or 0 when it is not one.
size_t SequenceLength(const std::string& bytes, size_t i) {
    const auto byte = [&](size_t at) { return UInt8(bytes[at]); };
    UInt8 first = byte(i);
    if (first < 0x80) return 1;
    // Lead bytes 0xF5 and up fall into the three-byte case here; the next line refuses them.
    size_t length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 && first < 0xE0 ? 2 : 0;
    if (length == 0 || first > 0xF4 || i + length > bytes.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    UInt8 second = byte(i + 1);
    // Refuses overlong forms, surrogates and values above U+10FFFF: ED A0 80 would be U+D800.
    if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second >= 0xA0) || (first == 0xF0 && second < 0x90) ||
        (first == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

} // namespace

std::string USizzlevoireText::ToUTF8(const TCFString& text) {
    // Three bytes per UTF-16 unit are enough: a surrogate pair needs four for its two.
    std::vector<char> buffer(size_t(text.Length()) * 3 + 1, '\0');
    text.UTF8(long(buffer.size()) - 1, buffer.data());
    return std::string(buffer.data());
}

bool USizzlevoireText::IsValidUTF8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        size_t length = SequenceLength(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

TCFString USizzlevoireText::FromUTF8(const std::string& bytes) {
    std::string clean;
    clean.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t length = SequenceLength(bytes, i);
        // Only one byte is skipped, so a good sequence right after a bad byte survives. ED A0 80
        // becomes three U+FFFD.
        if (length == 0 || bytes[i] == '\0') {
            clean += "\xEF\xBF\xBD";
            ++i;
        } else {
            clean.append(bytes, i, length);
            i += length;
        }
    }
    return TCFString(clean.c_str(), kCFStringEncodingUTF8);
}

SInt64 USizzlevoireText::ToLong(const std::string& text, bool* whole) {
    constexpr size_t kLongestNumber = 64;
    // An embedded zero would stop strtoll early and pass for the end of the text.
    if (text.size() > kLongestNumber || text.find('\0') != std::string::npos) {
        if (whole) *whole = false;
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 0);
    // An overflow sets errno, which strtoll never clears itself. "0x10" gives 16 and whole; "12x"
    // gives 12 but not whole.
    if (whole) *whole = *end == '\0' && errno == 0;
    return SInt64(value);
}

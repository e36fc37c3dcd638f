#include "MacRomanEncoder.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenMacRoman() {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open("macintosh", &status));
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

bool Convert(UConverter* converter, const icu::UnicodeString& text, std::string& out) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    // Mac Roman is one byte per character.
    out.assign(std::size_t(text.length()) + 1, '\0');
    int32_t length =
        ucnv_fromUChars(converter, out.data(), int32_t(out.size()), text.getBuffer(), text.length(), &status);
    if (U_FAILURE(status))
        return false;
    out.resize(std::size_t(length));
    return true;
}

std::string Describe(UChar32 c, const icu::UnicodeString& text, int32_t at) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    std::string shown;
    text.tempSubString(at, U16_LENGTH(c)).toUTF8String(shown);
    return std::string(code) + " '" + shown + "' has no Mac Roman form";
}

} // namespace

bool MacRomanEncoder::Encode(const std::string& utf8, std::string& macRoman, std::string& problem) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString decoded = icu::UnicodeString::fromUTF8(utf8);
    std::string check;
    if (decoded.toUTF8String(check) != utf8) {
        problem = "text is not valid UTF-8";
        return false;
    }
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString composed = U_SUCCESS(status) ? nfc->normalize(decoded, status) : decoded;
    Converter converter = OpenMacRoman();
    if (U_FAILURE(status) || !converter) {
        problem = "ICU has no Mac Roman converter";
        return false;
    }
    if (Convert(converter.get(), composed, macRoman))
        return true;
    // Find the first character that does not convert on its own.
    for (int32_t at = 0; at < composed.length();) {
        UChar32 c = composed.char32At(at);
        std::string ignored;
        if (!Convert(converter.get(), icu::UnicodeString(c), ignored)) {
            problem = Describe(c, composed, at);
            return false;
        }
        at += U16_LENGTH(c);
    }
    problem = "text cannot be converted to Mac Roman";
    return false;
}

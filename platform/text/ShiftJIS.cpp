#include "text/ShiftJIS.h"

#include <unicode/ucnv.h>
#include <unicode/utrans.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter per call: ICU converters keep state and are not shared
// between threads.
Converter OpenShiftJIS() {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open("Shift_JIS", &status));
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

} // namespace

bool UTF16ToShiftJIS(const UniChar* units, size_t count, std::string& out, char replacement) {
    out.clear();
    Converter converter = OpenShiftJIS();
    if (!converter) return false;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), &replacement, 1, &status);
    status = U_ZERO_ERROR;
    std::vector<char> bytes(count * 2 + 2);
    int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()),
                                     reinterpret_cast<const UChar*>(units), int32_t(count), &status);
    if (U_FAILURE(status)) return false;
    out.assign(bytes.data(), size_t(length));
    return true;
}

bool ShiftJISToUTF16(const UInt8* bytes, size_t count, std::u16string& out) {
    out.clear();
    Converter converter = OpenShiftJIS();
    if (!converter) return false;
    UErrorCode status = U_ZERO_ERROR;
    std::vector<UChar> units(count + 1);
    int32_t length = ucnv_toUChars(converter.get(), units.data(), int32_t(units.size()),
                                   reinterpret_cast<const char*>(bytes), int32_t(count), &status);
    if (U_FAILURE(status)) return false;
    out.assign(units.begin(), units.begin() + length);
    return true;
}

bool IsSingleByteShiftJISChar(UInt8 byte) { return byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF); }

bool ShiftJISFullWidth(UInt8 byte, UInt8 out[2]) {
    std::u16string text;
    if (!IsSingleByteShiftJISChar(byte) || !ShiftJISToUTF16(&byte, 1, text) || text.size() != 1) return false;
    // The transliterator widens ASCII and half-width katakana; a space
    // becomes the ideographic space.
    UErrorCode status = U_ZERO_ERROR;
    static const UChar kID[] = u"Halfwidth-Fullwidth";
    UTransliterator* widen = utrans_openU(kID, -1, UTRANS_FORWARD, nullptr, 0, nullptr, &status);
    if (U_FAILURE(status)) return false;
    UChar wide[4] = {UChar(text[0]), 0, 0, 0};
    int32_t length = 1, limit = 1;
    utrans_transUChars(widen, wide, &length, 4, 0, &limit, &status);
    utrans_close(widen);
    if (U_FAILURE(status)) return false;
    std::string bytes;
    if (!UTF16ToShiftJIS(reinterpret_cast<const UniChar*>(wide), size_t(length), bytes, '\0') || bytes.size() != 2)
        return false;
    out[0] = UInt8(bytes[0]);
    out[1] = UInt8(bytes[1]);
    return true;
}

// The built-in coercions of plain values. Numbers and four-character codes
// are kept in host order, text as Mac Roman ('TEXT'), UTF-8 ('utf8'), UTF-16
// in host order ('utxt') or Mac Roman after a script and language code
// ('itxt'). A value that does not fit its target fails the coercion.
#include "appleevents/AEInternal.h"
#include "text/TextEncodings.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

enum class Family { kInteger, kFloat, kText, kCode, kBoolean };

struct Value {
    explicit Value(Family kind) : family(kind) {}
    Family family;
    SInt64 integer = 0;
    double real = 0;
    std::u16string text;
    FourCharCode code = 0;
    bool boolean = false;
};

Value IntegerValue(SInt64 integer) {
    Value value(Family::kInteger);
    value.integer = integer;
    return value;
}

Value RealValue(double real) {
    Value value(Family::kFloat);
    value.real = real;
    return value;
}

Value BooleanValue(bool flag) {
    Value value(Family::kBoolean);
    value.boolean = flag;
    return value;
}

Value CodeValue(FourCharCode code) {
    Value value(Family::kCode);
    value.code = code;
    return value;
}

template <typename T> T Read(const UInt8* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

bool IsCodeType(DescType type) {
    return type == typeEnumerated || type == typeType || type == typeKeyword || type == typeProperty;
}

bool IsTextType(DescType type) {
    return type == typeChar || type == typeUTF8Text || type == typeUnicodeText || type == typeIntlText;
}

// UTF-8 to UTF-16; false on a malformed sequence.
bool DecodeUTF8(const UInt8* data, size_t size, std::u16string& out) {
    size_t i = 0;
    while (i < size) {
        UInt32 c = data[i];
        size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (extra == 4 || i + extra >= size + (extra ? 0 : 1)) return false;
        if (extra) c &= 0x3F >> extra;
        for (size_t k = 1; k <= extra; ++k) {
            if ((data[i + k] & 0xC0) != 0x80) return false;
            c = (c << 6) | (data[i + k] & 0x3F);
        }
        static constexpr UInt32 kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
        i += extra + 1;
    }
    return true;
}

std::string EncodeUTF8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        UInt32 c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string Latin(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

OSErr DecodeText(DescType type, const UInt8* data, Size size, Value& value) {
    value.family = Family::kText;
    switch (type) {
    case typeChar:
        MacRomanToUTF16(data, size_t(size), value.text);
        return noErr;
    case typeIntlText:
        // A script code and a language code lead the Mac Roman text.
        if (size < 4) return errAECorruptData;
        MacRomanToUTF16(data + 4, size_t(size - 4), value.text);
        return noErr;
    case typeUTF8Text:
        return DecodeUTF8(data, size_t(size), value.text) ? noErr : errAECoercionFail;
    default: // typeUnicodeText
        if (size % 2) return errAECorruptData;
        value.text.resize(size_t(size / 2));
        if (size) std::memcpy(value.text.data(), data, size_t(size));
        return noErr;
    }
}

// Decodes a fixed-size value; errAECorruptData when the size is wrong.
OSErr Decode(DescType type, const UInt8* data, Size size, Value& value) {
    auto need = [size](Size wanted) { return size == wanted ? noErr : errAECorruptData; };
    OSErr err = noErr;
    switch (type) {
    case typeSInt16:
        if ((err = need(2)) == noErr) value = IntegerValue(Read<SInt16>(data));
        return err;
    case typeSInt32:
        if ((err = need(4)) == noErr) value = IntegerValue(Read<SInt32>(data));
        return err;
    case typeUInt32:
        if ((err = need(4)) == noErr) value = IntegerValue(Read<UInt32>(data));
        return err;
    case typeSInt64:
        if ((err = need(8)) == noErr) value = IntegerValue(Read<SInt64>(data));
        return err;
    case typeIEEE32BitFloatingPoint:
        if ((err = need(4)) == noErr) value = RealValue(Read<float>(data));
        return err;
    case typeIEEE64BitFloatingPoint:
        if ((err = need(8)) == noErr) value = RealValue(Read<double>(data));
        return err;
    case typeBoolean:
        if ((err = need(1)) == noErr) value = BooleanValue(data[0] != 0);
        return err;
    case typeTrue:
    case typeFalse:
        value = BooleanValue(type == typeTrue);
        return noErr;
    default:
        break;
    }
    if (IsCodeType(type)) {
        if ((err = need(4)) == noErr) value = CodeValue(Read<FourCharCode>(data));
        return err;
    }
    if (IsTextType(type)) return DecodeText(type, data, size, value);
    return errAECoercionFail;
}

std::string Trimmed(const std::u16string& text) {
    size_t first = text.find_first_not_of(u" \t");
    size_t last = text.find_last_not_of(u" \t");
    if (first == std::u16string::npos) return {};
    std::string ascii;
    for (size_t i = first; i <= last; ++i) {
        if (text[i] > 0x7F) return {};
        ascii.push_back(char(text[i]));
    }
    return ascii;
}

// A number written out in full, nothing else around it but blanks.
std::optional<Value> ParseNumber(const std::u16string& text) {
    std::string ascii = Trimmed(text);
    if (ascii.empty()) return std::nullopt;
    const char* begin = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    const char* end = ascii.data() + ascii.size();
    SInt64 integer = 0;
    auto [intEnd, intErr] = std::from_chars(begin, end, integer);
    if (intErr == std::errc() && intEnd == end) return IntegerValue(integer);
    double real = 0;
    auto [realEnd, realErr] = std::from_chars(begin, end, real);
    if (realErr == std::errc() && realEnd == end && std::isfinite(real)) return RealValue(real);
    return std::nullopt;
}

// The value as a whole number, when it is one or rounds to one.
std::optional<SInt64> AsInteger(const Value& value) {
    switch (value.family) {
    case Family::kInteger:
        return value.integer;
    case Family::kBoolean:
        return value.boolean ? 1 : 0;
    case Family::kFloat:
        if (!std::isfinite(value.real) || std::fabs(value.real) > 9.2e18) return std::nullopt;
        return SInt64(std::llround(value.real));
    case Family::kText:
        if (auto number = ParseNumber(value.text)) return AsInteger(*number);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<double> AsReal(const Value& value) {
    switch (value.family) {
    case Family::kInteger:
        return double(value.integer);
    case Family::kFloat:
        return value.real;
    case Family::kText:
        if (auto number = ParseNumber(value.text)) return AsReal(*number);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<std::u16string> AsText(const Value& value) {
    switch (value.family) {
    case Family::kText:
        return value.text;
    case Family::kInteger:
        return Latin(std::to_string(value.integer));
    case Family::kFloat: {
        char buffer[64];
        auto [end, err] = std::to_chars(buffer, buffer + sizeof buffer, value.real);
        if (err != std::errc()) return std::nullopt;
        return Latin(std::string(buffer, end));
    }
    case Family::kBoolean:
        return Latin(value.boolean ? "true" : "false");
    case Family::kCode: {
        UInt8 bytes[4] = {UInt8(value.code >> 24), UInt8(value.code >> 16), UInt8(value.code >> 8),
                          UInt8(value.code)};
        std::u16string text;
        MacRomanToUTF16(bytes, 4, text);
        return text;
    }
    }
    return std::nullopt;
}

std::optional<FourCharCode> AsCode(const Value& value) {
    if (value.family == Family::kCode) return value.code;
    if (value.family != Family::kText || value.text.size() != 4) return std::nullopt;
    std::string roman;
    if (!UTF16ToMacRoman(reinterpret_cast<const UniChar*>(value.text.data()), 4, roman) || roman.size() != 4)
        return std::nullopt;
    return (FourCharCode(UInt8(roman[0])) << 24) | (FourCharCode(UInt8(roman[1])) << 16) |
           (FourCharCode(UInt8(roman[2])) << 8) | FourCharCode(UInt8(roman[3]));
}

std::optional<bool> AsBoolean(const Value& value) {
    switch (value.family) {
    case Family::kBoolean:
        return value.boolean;
    case Family::kInteger:
        if (value.integer == 0 || value.integer == 1) return value.integer == 1;
        return std::nullopt;
    case Family::kText: {
        std::string word = Trimmed(value.text);
        for (char& c : word) c = char(std::tolower(UInt8(c)));
        if (word == "true") return true;
        if (word == "false") return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

template <typename T> OSErr Make(DescType type, T value, AEDesc* result) {
    return AECreateDesc(type, &value, sizeof value, result);
}

template <typename T> OSErr MakeInteger(DescType type, SInt64 value, AEDesc* result) {
    if (value < SInt64(std::numeric_limits<T>::min()) || value > SInt64(std::numeric_limits<T>::max()))
        return errAECoercionFail;
    return Make<T>(type, T(value), result);
}

OSErr MakeText(DescType type, const std::u16string& text, AEDesc* result) {
    if (type == typeUnicodeText) return AECreateDesc(type, text.data(), Size(text.size() * 2), result);
    if (type == typeUTF8Text) {
        std::string utf8 = EncodeUTF8(text);
        return AECreateDesc(type, utf8.data(), Size(utf8.size()), result);
    }
    std::string roman;
    UTF16ToMacRoman(reinterpret_cast<const UniChar*>(text.data()), text.size(), roman, '?');
    if (type == typeIntlText) roman.insert(0, 4, '\0'); // Roman script, English.
    return AECreateDesc(type, roman.data(), Size(roman.size()), result);
}

OSErr Encode(const Value& value, DescType toType, AEDesc* result) {
    if (toType == typeSInt16 || toType == typeSInt32 || toType == typeUInt32 || toType == typeSInt64) {
        std::optional<SInt64> number = AsInteger(value);
        if (!number) return errAECoercionFail;
        if (toType == typeSInt16) return MakeInteger<SInt16>(toType, *number, result);
        if (toType == typeSInt32) return MakeInteger<SInt32>(toType, *number, result);
        if (toType == typeUInt32) return MakeInteger<UInt32>(toType, *number, result);
        return Make<SInt64>(toType, *number, result);
    }
    if (toType == typeIEEE32BitFloatingPoint || toType == typeIEEE64BitFloatingPoint) {
        std::optional<double> number = AsReal(value);
        if (!number) return errAECoercionFail;
        if (toType == typeIEEE64BitFloatingPoint) return Make<double>(toType, *number, result);
        if (std::fabs(*number) > double(std::numeric_limits<float>::max())) return errAECoercionFail;
        return Make<float>(toType, float(*number), result);
    }
    if (IsTextType(toType)) {
        std::optional<std::u16string> text = AsText(value);
        return text ? MakeText(toType, *text, result) : errAECoercionFail;
    }
    if (IsCodeType(toType)) {
        std::optional<FourCharCode> code = AsCode(value);
        return code ? Make<FourCharCode>(toType, *code, result) : errAECoercionFail;
    }
    if (toType == typeBoolean) {
        std::optional<bool> flag = AsBoolean(value);
        return flag ? Make<Boolean>(toType, Boolean(*flag), result) : errAECoercionFail;
    }
    return errAECoercionFail;
}

} // namespace

namespace ae_internal {

OSErr CoerceValue(DescType fromType, const UInt8* data, Size size, DescType toType, AEDesc* result) {
    Value value = IntegerValue(0);
    OSErr err = Decode(fromType, data, size, value);
    if (err != noErr) return err;
    return Encode(value, toType, result);
}

} // namespace ae_internal

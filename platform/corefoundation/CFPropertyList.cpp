// XML property lists: a bounded reader that rejects malformed input, and the
// writer of the standard document.
#include "corefoundation/CFArray.h"
#include "corefoundation/CFDate.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFError.h"
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxDepth = 256;

// Owns one reference until released or handed on.
class Owned {
public:
    Owned() = default;
    explicit Owned(CFTypeRef object) : object_(object) {}
    ~Owned() {
        if (object_)
            CFRelease(object_);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    CFTypeRef get() const { return object_; }
    CFTypeRef release() {
        CFTypeRef object = object_;
        object_ = nullptr;
        return object;
    }
    void reset(CFTypeRef object) {
        if (object_)
            CFRelease(object_);
        object_ = object;
    }
    explicit operator bool() const { return object_ != nullptr; }

private:
    CFTypeRef object_ = nullptr;
};

// --- Base 64

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool DecodeBase64(std::string_view text, std::vector<UInt8>& out) {
    UInt32 accumulator = 0;
    int bits = 0;
    int padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int value = Base64Value(c);
        if (value < 0 || padding > 0)
            return false;
        accumulator = (accumulator << 6) | UInt32(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(UInt8(accumulator >> bits));
            accumulator &= (1u << bits) - 1;
        }
    }
    return padding <= 2 && bits < 6;
}

std::string EncodeBase64(const UInt8* bytes, size_t length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < length; i += 3) {
        UInt32 chunk = UInt32(bytes[i]) << 16;
        if (i + 1 < length)
            chunk |= UInt32(bytes[i + 1]) << 8;
        if (i + 2 < length)
            chunk |= bytes[i + 2];
        out.push_back(alphabet[(chunk >> 18) & 63]);
        out.push_back(alphabet[(chunk >> 12) & 63]);
        out.push_back(i + 1 < length ? alphabet[(chunk >> 6) & 63] : '=');
        out.push_back(i + 2 < length ? alphabet[chunk & 63] : '=');
    }
    return out;
}

// --- Dates: days from 1970-01-01 in the proleptic Gregorian calendar.

long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + long(doe) - 719468;
}

void CivilFromDays(long z, long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = long(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool ParseDate(std::string_view text, CFAbsoluteTime& out) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return false;
    auto number = [&](size_t at, size_t count, int& value) {
        value = 0;
        for (size_t k = at; k < at + count; ++k) {
            if (text[k] < '0' || text[k] > '9')
                return false;
            value = value * 10 + (text[k] - '0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || !number(11, 2, hour) ||
        !number(14, 2, minute) || !number(17, 2, second))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    long days = DaysFromCivil(year, unsigned(month), unsigned(day));
    double seconds = double(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
    out = seconds - kCFAbsoluteTimeIntervalSince1970;
    return true;
}

std::string FormatDate(CFAbsoluteTime time) {
    double seconds = std::floor(time + kCFAbsoluteTimeIntervalSince1970);
    long days = long(std::floor(seconds / 86400.0));
    long rest = long(seconds - double(days) * 86400.0);
    long y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char text[96];
    std::snprintf(text, sizeof text, "%04ld-%02u-%02uT%02ld:%02ld:%02ldZ", y, m, d, rest / 3600, (rest / 60) % 60,
                  rest % 60);
    return text;
}

// --- Reading

class Reader {
public:
    Reader(const char* data, size_t length, CFOptionFlags mutability)
        : p_(data), end_(data + length), mutability_(mutability) {}

    CFPropertyListRef Read() {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0)
            p_ += 3;
        if (!SkipProlog())
            return nullptr;
        std::string name;
        bool empty = false;
        if (!ReadOpenTag(name, empty))
            return Fail("no root element");
        Owned result;
        if (name == "plist") {
            if (empty)
                return Fail("empty plist");
            SkipMisc();
            std::string inner;
            bool innerEmpty = false;
            if (!ReadOpenTag(inner, innerEmpty))
                return Fail("no value in plist");
            result.reset(ReadValue(inner, innerEmpty, 0));
            if (!result)
                return nullptr;
            SkipMisc();
            if (!ReadCloseTag("plist"))
                return Fail("plist not closed");
        } else {
            result.reset(ReadValue(name, empty, 0));
            if (!result)
                return nullptr;
        }
        SkipMisc();
        if (p_ != end_)
            return Fail("text after the root element");
        return result.release();
    }

    const std::string& Error() const { return error_; }

private:
    const char* p_;
    const char* end_;
    CFOptionFlags mutability_;
    std::string error_;

    std::nullptr_t Fail(const char* why) {
        if (error_.empty())
            error_ = why;
        return nullptr;
    }

    bool StartsWith(std::string_view text) const {
        return size_t(end_ - p_) >= text.size() && std::memcmp(p_, text.data(), text.size()) == 0;
    }

    void SkipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }

    bool SkipPast(std::string_view terminator) {
        std::string_view rest(p_, size_t(end_ - p_));
        size_t at = rest.find(terminator);
        if (at == std::string_view::npos)
            return false;
        p_ += at + terminator.size();
        return true;
    }

    // White space and comments between elements. False on an unterminated comment.
    bool SkipMisc() {
        while (true) {
            SkipSpace();
            if (StartsWith("<!--")) {
                p_ += 4;
                if (!SkipPast("-->"))
                    return false;
                continue;
            }
            return true;
        }
    }

    bool SkipProlog() {
        while (true) {
            if (!SkipMisc())
                return Fail("unterminated comment"), false;
            if (StartsWith("<?")) {
                const char* start = p_;
                if (!SkipPast("?>"))
                    return Fail("unterminated declaration"), false;
                std::string declaration(start, p_);
                size_t at = declaration.find("encoding");
                if (at != std::string::npos) {
                    std::string rest = declaration.substr(at);
                    for (char& c : rest)
                        c = char(std::tolower(UInt8(c)));
                    if (rest.find("utf-8") == std::string::npos && rest.find("us-ascii") == std::string::npos)
                        return Fail("unsupported encoding"), false;
                }
                continue;
            }
            if (StartsWith("<!DOCTYPE")) {
                // Up to the matching ">", past any internal subset in brackets.
                int brackets = 0;
                while (p_ < end_) {
                    char c = *p_++;
                    if (c == '[')
                        ++brackets;
                    else if (c == ']')
                        --brackets;
                    else if (c == '>' && brackets <= 0)
                        break;
                }
                continue;
            }
            return true;
        }
    }

    static bool IsNameChar(char c) {
        return std::isalnum(UInt8(c)) || c == '_' || c == ':' || c == '-' || c == '.';
    }

    // "<name attributes>" or "<name attributes/>".
    bool ReadOpenTag(std::string& name, bool& empty) {
        if (p_ >= end_ || *p_ != '<' || (p_ + 1 < end_ && (p_[1] == '/' || p_[1] == '!' || p_[1] == '?')))
            return false;
        ++p_;
        const char* start = p_;
        while (p_ < end_ && IsNameChar(*p_))
            ++p_;
        name.assign(start, p_);
        if (name.empty())
            return false;
        while (true) {
            SkipSpace();
            if (p_ >= end_)
                return false;
            if (*p_ == '>') {
                ++p_;
                empty = false;
                return true;
            }
            if (StartsWith("/>")) {
                p_ += 2;
                empty = true;
                return true;
            }
            // An attribute: name = "value" or 'value'.
            const char* attribute = p_;
            while (p_ < end_ && IsNameChar(*p_))
                ++p_;
            if (p_ == attribute)
                return false;
            SkipSpace();
            if (p_ >= end_ || *p_ != '=')
                return false;
            ++p_;
            SkipSpace();
            if (p_ >= end_ || (*p_ != '"' && *p_ != '\''))
                return false;
            char quote = *p_++;
            while (p_ < end_ && *p_ != quote)
                ++p_;
            if (p_ >= end_)
                return false;
            ++p_;
        }
    }

    bool ReadCloseTag(std::string_view name) {
        if (!StartsWith("</"))
            return false;
        p_ += 2;
        if (!StartsWith(name))
            return false;
        p_ += name.size();
        SkipSpace();
        if (p_ >= end_ || *p_ != '>')
            return false;
        ++p_;
        return true;
    }

    bool ReadEntity(std::string& out) {
        // p_ is at '&'.
        const char* semicolon = static_cast<const char*>(std::memchr(p_, ';', size_t(std::min<ptrdiff_t>(end_ - p_, 12))));
        if (semicolon == nullptr)
            return false;
        std::string_view entity(p_ + 1, size_t(semicolon - p_ - 1));
        p_ = semicolon + 1;
        if (entity == "lt")
            out.push_back('<');
        else if (entity == "gt")
            out.push_back('>');
        else if (entity == "amp")
            out.push_back('&');
        else if (entity == "quot")
            out.push_back('"');
        else if (entity == "apos")
            out.push_back('\'');
        else if (entity.size() >= 2 && entity[0] == '#') {
            bool hex = entity[1] == 'x' || entity[1] == 'X';
            std::string_view digits = entity.substr(hex ? 2 : 1);
            if (digits.empty())
                return false;
            UInt32 cp = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (error != std::errc() || end != digits.data() + digits.size())
                return false;
            // Any character a string may hold, control characters included (the
            // writer escapes them this way); never a surrogate.
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            std::u16string ch;
            if (cp < 0x10000) {
                ch.push_back(char16_t(cp));
            } else {
                ch.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
                ch.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            }
            out += UTF16ToUTF8(ch);
        } else {
            return false;
        }
        return true;
    }

    // The text of an element up to its end tag, entities and CDATA resolved.
    bool ReadText(std::string_view name, std::string& out) {
        out.clear();
        while (p_ < end_) {
            char c = *p_;
            if (c == '&') {
                if (!ReadEntity(out))
                    return false;
            } else if (c == '<') {
                if (StartsWith("<![CDATA[")) {
                    p_ += 9;
                    const char* start = p_;
                    if (!SkipPast("]]>"))
                        return false;
                    out.append(start, p_ - 3);
                } else if (StartsWith("<!--")) {
                    p_ += 4;
                    if (!SkipPast("-->"))
                        return false;
                } else {
                    return ReadCloseTag(name);
                }
            } else if (UInt8(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                return false;  // control characters appear only as character references
            } else {
                out.push_back(c);
                ++p_;
            }
        }
        return false;
    }

    static std::string_view Trim(std::string_view text) {
        while (!text.empty() && std::strchr(" \t\r\n", text.front()))
            text.remove_prefix(1);
        while (!text.empty() && std::strchr(" \t\r\n", text.back()))
            text.remove_suffix(1);
        return text;
    }

    CFTypeRef MakeString(const std::string& utf8, bool isKey) {
        std::u16string chars;
        if (!UTF8ToUTF16(utf8.data(), utf8.size(), chars))
            return Fail("text is not UTF-8");
        if (!isKey && mutability_ == kCFPropertyListMutableContainersAndLeaves)
            return CFStringMakeMutable(std::move(chars));
        return CFStringMakeOwned(std::move(chars));
    }

    CFTypeRef ReadValue(const std::string& name, bool empty, int depth) {
        if (depth > kMaxDepth)
            return Fail("nested too deeply");
        if (name == "dict")
            return ReadDictionary(empty, depth);
        if (name == "array")
            return ReadArray(empty, depth);
        if (name == "true" || name == "false") {
            if (!empty && !ReadCloseTag(name))
                return Fail("boolean with content");
            return name == "true" ? kCFBooleanTrue : kCFBooleanFalse;
        }
        std::string text;
        if (!empty && !ReadText(name, text))
            return Fail("malformed element text");
        if (name == "string")
            return MakeString(text, false);
        if (name == "integer")
            return ReadInteger(Trim(text));
        if (name == "real")
            return ReadReal(Trim(text));
        if (name == "data") {
            std::vector<UInt8> bytes;
            if (!DecodeBase64(text, bytes))
                return Fail("malformed data");
            if (mutability_ == kCFPropertyListMutableContainersAndLeaves) {
                CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
                CFDataAppendBytes(data, bytes.data(), CFIndex(bytes.size()));
                return data;
            }
            return CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
        }
        if (name == "date") {
            CFAbsoluteTime time;
            if (!ParseDate(Trim(text), time))
                return Fail("malformed date");
            return CFDateCreate(nullptr, time);
        }
        return Fail("unknown element");
    }

    CFTypeRef ReadInteger(std::string_view text) {
        bool negative = false;
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            negative = text[0] == '-';
            text.remove_prefix(1);
        }
        int base = 10;
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        }
        UInt64 magnitude = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return Fail("malformed integer");
        SInt64 value;
        if (negative) {
            if (magnitude > UInt64(std::numeric_limits<SInt64>::max()) + 1)
                return Fail("integer out of range");
            value = magnitude == UInt64(std::numeric_limits<SInt64>::max()) + 1 ? std::numeric_limits<SInt64>::min()
                                                                                  : -SInt64(magnitude);
        } else {
            if (magnitude > UInt64(std::numeric_limits<SInt64>::max()))
                return Fail("integer out of range");
            value = SInt64(magnitude);
        }
        return CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
    }

    CFTypeRef ReadReal(std::string_view text) {
        std::string lower(text);
        for (char& c : lower)
            c = char(std::tolower(UInt8(c)));
        double value;
        if (lower == "nan") {
            value = std::numeric_limits<double>::quiet_NaN();
        } else if (lower == "+infinity" || lower == "infinity" || lower == "inf" || lower == "+inf") {
            value = std::numeric_limits<double>::infinity();
        } else if (lower == "-infinity" || lower == "-inf") {
            value = -std::numeric_limits<double>::infinity();
        } else {
            std::string_view digits = lower;
            if (!digits.empty() && digits[0] == '+')
                digits.remove_prefix(1);
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
                return Fail("malformed real");
        }
        return CFNumberCreate(nullptr, kCFNumberFloat64Type, &value);
    }

    CFTypeRef ReadArray(bool empty, int depth) {
        Owned array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        CFMutableArrayRef items = static_cast<CFMutableArrayRef>(const_cast<void*>(array.get()));
        if (!empty) {
            while (true) {
                if (!SkipMisc())
                    return Fail("unterminated comment");
                if (ReadCloseTag("array"))
                    break;
                std::string name;
                bool itemEmpty = false;
                if (!ReadOpenTag(name, itemEmpty))
                    return Fail("malformed array");
                Owned item(ReadValue(name, itemEmpty, depth + 1));
                if (!item)
                    return nullptr;
                CFArrayAppendValue(items, item.get());
            }
        }
        if (mutability_ != kCFPropertyListImmutable)
            return array.release();
        return CFArrayCreateCopy(nullptr, items);
    }

    CFTypeRef ReadDictionary(bool empty, int depth) {
        Owned dictionary(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                   &kCFTypeDictionaryValueCallBacks));
        CFMutableDictionaryRef entries = static_cast<CFMutableDictionaryRef>(const_cast<void*>(dictionary.get()));
        if (!empty) {
            while (true) {
                if (!SkipMisc())
                    return Fail("unterminated comment");
                if (ReadCloseTag("dict"))
                    break;
                std::string name;
                bool keyEmpty = false;
                if (!ReadOpenTag(name, keyEmpty) || name != "key")
                    return Fail("dictionary entry without a key");
                std::string keyText;
                if (!keyEmpty && !ReadText("key", keyText))
                    return Fail("malformed key");
                Owned key(MakeString(keyText, true));
                if (!key)
                    return nullptr;
                if (!SkipMisc())
                    return Fail("unterminated comment");
                bool valueEmpty = false;
                if (!ReadOpenTag(name, valueEmpty))
                    return Fail("key without a value");
                Owned value(ReadValue(name, valueEmpty, depth + 1));
                if (!value)
                    return nullptr;
                CFDictionarySetValue(entries, key.get(), value.get());
            }
        }
        if (mutability_ != kCFPropertyListImmutable)
            return dictionary.release();
        return CFDictionaryCreateCopy(nullptr, entries);
    }
};

// --- Writing

class Writer {
public:
    bool Write(CFPropertyListRef plist) {
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n";
        if (!WriteValue(plist, 0))
            return false;
        out_ += "</plist>\n";
        return true;
    }
    const std::string& Text() const { return out_; }

private:
    std::string out_;

    void Indent(int depth) { out_.append(size_t(depth), '\t'); }

    void Escaped(const std::u16string& chars) {
        std::string text = UTF16ToUTF8(chars);
        for (char c : text) {
            switch (c) {
            case '&': out_ += "&amp;"; break;
            case '<': out_ += "&lt;"; break;
            case '>': out_ += "&gt;"; break;
            default:
                if (UInt8(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                    char ref[8];
                    std::snprintf(ref, sizeof ref, "&#%d;", int(c));
                    out_ += ref;
                } else {
                    out_.push_back(c);
                }
            }
        }
    }

    bool WriteValue(CFTypeRef value, int depth) {
        if (depth > kMaxDepth || value == nullptr)
            return false;
        CFTypeID type = CFGetTypeID(value);
        Indent(depth);
        if (type == CFStringGetTypeID()) {
            out_ += "<string>";
            Escaped(CFStringChars(static_cast<CFStringRef>(value)));
            out_ += "</string>\n";
        } else if (type == CFBooleanGetTypeID()) {
            out_ += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "<true/>\n" : "<false/>\n";
        } else if (type == CFNumberGetTypeID()) {
            CFNumberRef number = static_cast<CFNumberRef>(value);
            char text[64];
            if (CFNumberIsFloatType(number)) {
                double d = 0;
                CFNumberGetValue(number, kCFNumberFloat64Type, &d);
                if (std::isnan(d)) {
                    std::strcpy(text, "nan");
                } else if (std::isinf(d)) {
                    std::strcpy(text, d > 0 ? "+infinity" : "-infinity");
                } else {
                    auto r = std::to_chars(text, text + sizeof text - 1, d);
                    *r.ptr = 0;
                }
                out_ += "<real>" + std::string(text) + "</real>\n";
            } else {
                SInt64 n = 0;
                CFNumberGetValue(number, kCFNumberSInt64Type, &n);
                auto r = std::to_chars(text, text + sizeof text - 1, n);
                *r.ptr = 0;
                out_ += "<integer>" + std::string(text) + "</integer>\n";
            }
        } else if (type == CFDateGetTypeID()) {
            out_ += "<date>" + FormatDate(CFDateGetAbsoluteTime(static_cast<CFDateRef>(value))) + "</date>\n";
        } else if (type == CFDataGetTypeID()) {
            CFDataRef data = static_cast<CFDataRef>(value);
            std::string text = EncodeBase64(CFDataGetBytePtr(data), size_t(CFDataGetLength(data)));
            out_ += "<data>\n";
            for (size_t at = 0; at < text.size(); at += 68) {
                Indent(depth);
                out_ += text.substr(at, 68) + "\n";
            }
            Indent(depth);
            out_ += "</data>\n";
        } else if (type == CFArrayGetTypeID()) {
            CFArrayRef array = static_cast<CFArrayRef>(value);
            CFIndex count = CFArrayGetCount(array);
            if (count == 0) {
                out_ += "<array/>\n";
                return true;
            }
            out_ += "<array>\n";
            for (CFIndex i = 0; i < count; ++i)
                if (!WriteValue(CFArrayGetValueAtIndex(array, i), depth + 1))
                    return false;
            Indent(depth);
            out_ += "</array>\n";
        } else if (type == CFDictionaryGetTypeID()) {
            CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(value);
            CFIndex count = CFDictionaryGetCount(dictionary);
            if (count == 0) {
                out_ += "<dict/>\n";
                return true;
            }
            std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
            CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
            std::vector<size_t> order(static_cast<size_t>(count));
            for (size_t k = 0; k < order.size(); ++k) {
                order[k] = k;
                if (CFGetTypeID(keys[k]) != CFStringGetTypeID())
                    return false;
            }
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return CFStringChars(static_cast<CFStringRef>(keys[a])) <
                       CFStringChars(static_cast<CFStringRef>(keys[b]));
            });
            out_ += "<dict>\n";
            for (size_t k : order) {
                Indent(depth + 1);
                out_ += "<key>";
                Escaped(CFStringChars(static_cast<CFStringRef>(keys[k])));
                out_ += "</key>\n";
                if (!WriteValue(values[k], depth + 1))
                    return false;
            }
            Indent(depth);
            out_ += "</dict>\n";
        } else {
            return false;
        }
        return true;
    }
};

CFErrorRef MakeError(CFIndex code, const std::string& why) {
    CFStringRef text = CFStringCreateWithCString(nullptr, why.c_str(), kCFStringEncodingUTF8);
    const void* keys[] = {kCFErrorLocalizedDescriptionKey};
    const void* values[] = {text};
    CFDictionaryRef info = CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks);
    CFErrorRef error = CFErrorCreate(nullptr, kCFErrorDomainCocoa, code, info);
    CFRelease(info);
    CFRelease(text);
    return error;
}

bool IsValid(CFTypeRef value, int depth) {
    if (value == nullptr || depth > kMaxDepth)
        return false;
    CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID() || type == CFNumberGetTypeID() || type == CFBooleanGetTypeID() ||
        type == CFDataGetTypeID() || type == CFDateGetTypeID())
        return true;
    if (type == CFArrayGetTypeID()) {
        CFArrayRef array = static_cast<CFArrayRef>(value);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
            if (!IsValid(CFArrayGetValueAtIndex(array, i), depth + 1))
                return false;
        return true;
    }
    if (type == CFDictionaryGetTypeID()) {
        CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(value);
        CFIndex count = CFDictionaryGetCount(dictionary);
        std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        for (size_t k = 0; k < keys.size(); ++k)
            if (CFGetTypeID(keys[k]) != CFStringGetTypeID() || !IsValid(values[k], depth + 1))
                return false;
        return true;
    }
    return false;
}

CFTypeRef DeepCopy(CFTypeRef value, CFOptionFlags mutability, int depth) {
    if (value == nullptr || depth > kMaxDepth)
        return nullptr;
    CFTypeID type = CFGetTypeID(value);
    bool leaves = mutability == kCFPropertyListMutableContainersAndLeaves;
    if (type == CFStringGetTypeID())
        return leaves ? CFStringCreateMutableCopy(nullptr, 0, static_cast<CFStringRef>(value))
                      : CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
    if (type == CFDataGetTypeID())
        return leaves ? CFDataCreateMutableCopy(nullptr, 0, static_cast<CFDataRef>(value))
                      : CFDataCreateCopy(nullptr, static_cast<CFDataRef>(value));
    if (type == CFNumberGetTypeID() || type == CFBooleanGetTypeID() || type == CFDateGetTypeID())
        return CFRetain(value);
    if (type == CFArrayGetTypeID()) {
        CFArrayRef array = static_cast<CFArrayRef>(value);
        CFMutableArrayRef copy = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            CFTypeRef item = DeepCopy(CFArrayGetValueAtIndex(array, i), mutability, depth + 1);
            if (item == nullptr) {
                CFRelease(copy);
                return nullptr;
            }
            CFArrayAppendValue(copy, item);
            CFRelease(item);
        }
        if (mutability != kCFPropertyListImmutable)
            return copy;
        CFArrayRef result = CFArrayCreateCopy(nullptr, copy);
        CFRelease(copy);
        return result;
    }
    if (type == CFDictionaryGetTypeID()) {
        CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(value);
        CFIndex count = CFDictionaryGetCount(dictionary);
        std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        CFMutableDictionaryRef copy = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                &kCFTypeDictionaryValueCallBacks);
        for (size_t k = 0; k < keys.size(); ++k) {
            CFTypeRef item = DeepCopy(values[k], mutability, depth + 1);
            CFTypeRef key = CFGetTypeID(keys[k]) == CFStringGetTypeID()
                                ? CFStringCreateCopy(nullptr, static_cast<CFStringRef>(keys[k]))
                                : nullptr;
            if (item == nullptr || key == nullptr) {
                if (item)
                    CFRelease(item);
                if (key)
                    CFRelease(key);
                CFRelease(copy);
                return nullptr;
            }
            CFDictionarySetValue(copy, key, item);
            CFRelease(key);
            CFRelease(item);
        }
        if (mutability != kCFPropertyListImmutable)
            return copy;
        CFDictionaryRef result = CFDictionaryCreateCopy(nullptr, copy);
        CFRelease(copy);
        return result;
    }
    return nullptr;
}

}  // namespace

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error) {
    if (error)
        *error = nullptr;
    if (data == nullptr) {
        if (error)
            *error = MakeError(kCFPropertyListReadCorruptError, "no data");
        return nullptr;
    }
    Reader reader(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)), options);
    CFPropertyListRef result = reader.Read();
    if (result == nullptr) {
        if (error)
            *error = MakeError(kCFPropertyListReadCorruptError, reader.Error().empty() ? "malformed property list"
                                                                                        : reader.Error());
        return nullptr;
    }
    if (format)
        *format = kCFPropertyListXMLFormat_v1_0;
    return result;
}

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption, CFStringRef* errorString) {
    if (errorString)
        *errorString = nullptr;
    CFErrorRef error = nullptr;
    CFPropertyListRef result =
        CFPropertyListCreateWithData(allocator, xmlData, mutabilityOption, nullptr, errorString ? &error : nullptr);
    if (error) {
        *errorString = CFErrorCopyDescription(error);
        CFRelease(error);
    }
    return result;
}

CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList, CFPropertyListFormat format,
                                   CFOptionFlags, CFErrorRef* error) {
    if (error)
        *error = nullptr;
    Writer writer;
    if (format != kCFPropertyListXMLFormat_v1_0 || !writer.Write(propertyList)) {
        if (error)
            *error = MakeError(kCFPropertyListWriteStreamError, "the value cannot be written as a property list");
        return nullptr;
    }
    const std::string& text = writer.Text();
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
}

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef propertyList) {
    return CFPropertyListCreateData(allocator, propertyList, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
}

CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption) {
    return DeepCopy(propertyList, mutabilityOption, 0);
}

Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
    return format == kCFPropertyListXMLFormat_v1_0 && IsValid(plist, 0);
}

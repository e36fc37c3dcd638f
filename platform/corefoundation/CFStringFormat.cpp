// CFStringCreateWithFormat and friends: printf conversions, %@ for CF
// objects, and positional arguments ("%2$@").
//
// The format is read in three passes: the conversions and the type each
// argument has, then the arguments in order from the va_list, then the text.
// Numbers are formatted by the C library under the "C" locale, so the decimal
// point is always ".".
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFString.h"
#include "text/TextEncodings.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace {

constexpr int kMaxArguments = 256;

enum class ArgType { None, Int, Long, LongLong, SizeT, IntMax, PtrDiff, Double, LongDouble, Pointer };

enum class Length { None, HH, H, L, LL, Q, Z, J, T, BigL };

struct Spec {
    bool literal = false;
    std::u16string text;        // literal text
    std::string flags;          // "-+ #0"
    int width = -1;             // -1: none
    int widthArg = 0;           // >0: the width comes from this argument (1-based)
    int precision = -1;         // -1: none
    int precisionArg = 0;
    Length length = Length::None;
    char16_t conversion = 0;
    int arg = 0;                // 1-based argument of the value; 0 for %%
};

union Arg {
    long long i;
    unsigned long long u;
    double d;
    long double ld;
    const void* p;
};

ArgType TypeFor(const Spec& spec) {
    switch (spec.conversion) {
    case u'd': case u'i': case u'u': case u'x': case u'X': case u'o': case u'c': case u'C':
    case u'D': case u'U': case u'O':
        switch (spec.length) {
        case Length::L: return ArgType::Long;
        case Length::LL: case Length::Q: return ArgType::LongLong;
        case Length::Z: return ArgType::SizeT;
        case Length::J: return ArgType::IntMax;
        case Length::T: return ArgType::PtrDiff;
        default: return ArgType::Int;
        }
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
        return spec.length == Length::BigL ? ArgType::LongDouble : ArgType::Double;
    case u'p': case u's': case u'S': case u'@': case u'n':
        return ArgType::Pointer;
    default:
        return ArgType::None;
    }
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Reads a decimal number; stops before it would overflow the limits we accept.
int ReadNumber(const std::u16string& f, size_t& i) {
    int value = 0;
    while (i < f.size() && IsDigit(f[i])) {
        if (value < 100000)
            value = value * 10 + (f[i] - u'0');
        ++i;
    }
    return value;
}

// Parses "*" or "*n$" for a width or precision; returns the argument number.
int ReadStarArgument(const std::u16string& f, size_t& i, int& nextArg) {
    size_t save = i;
    if (i < f.size() && IsDigit(f[i])) {
        int n = ReadNumber(f, i);
        if (i < f.size() && f[i] == u'$' && n > 0) {
            ++i;
            return n;
        }
        i = save;
    }
    return nextArg++;
}

std::vector<Spec> Parse(const std::u16string& f) {
    std::vector<Spec> specs;
    int nextArg = 1;
    size_t i = 0;
    std::u16string literal;
    auto flushLiteral = [&] {
        if (!literal.empty()) {
            Spec s;
            s.literal = true;
            s.text = std::move(literal);
            specs.push_back(std::move(s));
            literal.clear();
        }
    };
    while (i < f.size()) {
        if (f[i] != u'%') {
            literal.push_back(f[i++]);
            continue;
        }
        size_t start = i++;
        if (i < f.size() && f[i] == u'%') {
            literal.push_back(u'%');
            ++i;
            continue;
        }
        Spec spec;
        // Positional argument "n$".
        int position = 0;
        {
            size_t save = i;
            if (i < f.size() && IsDigit(f[i]) && f[i] != u'0') {
                int n = ReadNumber(f, i);
                if (i < f.size() && f[i] == u'$')
                    position = n, ++i;
                else
                    i = save;
            }
        }
        while (i < f.size() && (f[i] == u'-' || f[i] == u'+' || f[i] == u' ' || f[i] == u'#' || f[i] == u'0' ||
                                f[i] == u'\'')) {
            if (f[i] != u'\'' && spec.flags.find(char(f[i])) == std::string::npos)
                spec.flags.push_back(char(f[i]));
            ++i;
        }
        if (i < f.size() && f[i] == u'*') {
            ++i;
            spec.widthArg = ReadStarArgument(f, i, nextArg);
        } else if (i < f.size() && IsDigit(f[i])) {
            spec.width = ReadNumber(f, i);
        }
        if (i < f.size() && f[i] == u'.') {
            ++i;
            if (i < f.size() && f[i] == u'*') {
                ++i;
                spec.precisionArg = ReadStarArgument(f, i, nextArg);
            } else {
                spec.precision = ReadNumber(f, i);
            }
        }
        if (i < f.size()) {
            switch (f[i]) {
            case u'h':
                ++i;
                spec.length = Length::H;
                if (i < f.size() && f[i] == u'h')
                    ++i, spec.length = Length::HH;
                break;
            case u'l':
                ++i;
                spec.length = Length::L;
                if (i < f.size() && f[i] == u'l')
                    ++i, spec.length = Length::LL;
                break;
            case u'q': ++i; spec.length = Length::Q; break;
            case u'z': ++i; spec.length = Length::Z; break;
            case u'j': ++i; spec.length = Length::J; break;
            case u't': ++i; spec.length = Length::T; break;
            case u'L': ++i; spec.length = Length::BigL; break;
            default: break;
            }
        }
        if (i >= f.size()) {
            // A lone "%" at the end: keep the text as it is.
            literal += f.substr(start);
            break;
        }
        spec.conversion = f[i++];
        if (TypeFor(spec) == ArgType::None) {
            literal += f.substr(start, i - start);
            continue;
        }
        spec.arg = position > 0 ? position : nextArg++;
        flushLiteral();
        specs.push_back(std::move(spec));
    }
    flushLiteral();
    return specs;
}

std::u16string Widen(const char* text) {
    return ASCIIToUTF16(text);
}

std::u16string Pad(std::u16string text, const Spec& spec, int width) {
    if (width > 0 && size_t(width) > text.size()) {
        std::u16string padding(size_t(width) - text.size(), u' ');
        if (spec.flags.find('-') != std::string::npos)
            text += padding;
        else
            text = padding + text;
    }
    return text;
}

// "%<flags><width>.<precision><length><conversion>" for snprintf.
std::string NarrowFormat(const Spec& spec, int width, int precision, const char* length, char conversion) {
    std::string format = "%" + spec.flags;
    if (width >= 0)
        format += std::to_string(width);
    if (precision >= 0)
        format += "." + std::to_string(precision);
    format += length;
    format.push_back(conversion);
    return format;
}

template <typename... Values>
std::u16string Print(const std::string& format, Values... values) {
    char small[128];
    int n = std::snprintf(small, sizeof small, format.c_str(), values...);
    if (n < 0)
        return std::u16string();
    if (size_t(n) < sizeof small)
        return Widen(small);
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format.c_str(), values...);
    return Widen(big.c_str());
}

long long SignedValue(const Spec& spec, const Arg& arg) {
    switch (spec.length) {
    case Length::HH: return static_cast<signed char>(arg.i);
    case Length::H: return static_cast<short>(arg.i);
    case Length::None: return static_cast<int>(arg.i);
    default: return arg.i;
    }
}

unsigned long long UnsignedValue(const Spec& spec, const Arg& arg) {
    switch (spec.length) {
    case Length::HH: return static_cast<unsigned char>(arg.u);
    case Length::H: return static_cast<unsigned short>(arg.u);
    case Length::None: return static_cast<unsigned int>(arg.u);
    case Length::L: return static_cast<unsigned long>(arg.u);
    default: return arg.u;
    }
}

std::u16string Convert(const Spec& spec, const Arg& arg, int width, int precision) {
    switch (spec.conversion) {
    case u'd': case u'i': case u'D':
        return Print(NarrowFormat(spec, width, precision, "ll", 'd'), SignedValue(spec, arg));
    case u'u': case u'x': case u'X': case u'o': case u'U': case u'O': {
        char c = spec.conversion == u'U' ? 'u' : spec.conversion == u'O' ? 'o' : char(spec.conversion);
        return Print(NarrowFormat(spec, width, precision, "ll", c), UnsignedValue(spec, arg));
    }
    case u'c': {
        std::u16string text(1, char16_t(MacRomanToUnicode(UInt8(arg.i))));
        return Pad(text, spec, width);
    }
    case u'C':
        return Pad(std::u16string(1, char16_t(UInt16(arg.i))), spec, width);
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
        if (spec.length == Length::BigL)
            return Print(NarrowFormat(spec, width, precision, "L", char(spec.conversion)), arg.ld);
        return Print(NarrowFormat(spec, width, precision, "", char(spec.conversion)), arg.d);
    case u'p': {
        Spec hex = spec;
        hex.flags += '#';
        if (arg.p == nullptr)
            return Pad(u"0x0", spec, width);
        return Print(NarrowFormat(hex, width, -1, "ll", 'x'),
                     static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(arg.p)));
    }
    case u's': {
        if (arg.p == nullptr)
            return Pad(u"(null)", spec, width);
        const UInt8* bytes = static_cast<const UInt8*>(arg.p);
        size_t length = 0;
        while ((precision < 0 || length < size_t(precision)) && bytes[length] != 0)
            ++length;
        std::u16string text;
        MacRomanToUTF16(bytes, length, text);
        return Pad(text, spec, width);
    }
    case u'S': {
        if (arg.p == nullptr)
            return Pad(u"(null)", spec, width);
        const UniChar* units = static_cast<const UniChar*>(arg.p);
        std::u16string text;
        for (size_t k = 0; (precision < 0 || k < size_t(precision)) && units[k] != 0; ++k)
            text.push_back(char16_t(units[k]));
        return Pad(text, spec, width);
    }
    case u'@': {
        std::u16string text = CFDescribe(arg.p);
        if (precision >= 0 && text.size() > size_t(precision))
            text.resize(size_t(precision));
        return Pad(text, spec, width);
    }
    default:
        return std::u16string();
    }
}

// Formats under the "C" locale, whatever the program's locale is.
class CNumericLocale {
public:
    CNumericLocale() {
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (cLocale != static_cast<locale_t>(0))
            previous_ = uselocale(cLocale);
    }
    ~CNumericLocale() {
        if (previous_ != static_cast<locale_t>(0))
            uselocale(previous_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(0);
};

std::u16string Format(const std::u16string& format, va_list arguments) {
    std::vector<Spec> specs = Parse(format);
    std::vector<ArgType> types;
    auto need = [&](int index, ArgType type) {
        if (index <= 0 || index > kMaxArguments)
            return;
        if (types.size() < size_t(index))
            types.resize(size_t(index), ArgType::None);
        if (types[size_t(index) - 1] == ArgType::None)
            types[size_t(index) - 1] = type;
    };
    for (const Spec& spec : specs) {
        if (spec.literal)
            continue;
        need(spec.widthArg, ArgType::Int);
        need(spec.precisionArg, ArgType::Int);
        need(spec.arg, TypeFor(spec));
    }
    std::vector<Arg> values(types.size());
    va_list args;
    va_copy(args, arguments);
    for (size_t k = 0; k < types.size(); ++k) {
        Arg& value = values[k];
        value.u = 0;
        switch (types[k]) {
        case ArgType::None:  // an argument the format skips: assume an int
        case ArgType::Int: value.i = va_arg(args, int); break;
        case ArgType::Long: value.i = va_arg(args, long); break;
        case ArgType::LongLong: value.i = va_arg(args, long long); break;
        case ArgType::SizeT: value.i = static_cast<long long>(va_arg(args, size_t)); break;
        case ArgType::IntMax: value.i = static_cast<long long>(va_arg(args, intmax_t)); break;
        case ArgType::PtrDiff: value.i = static_cast<long long>(va_arg(args, ptrdiff_t)); break;
        case ArgType::Double: value.d = va_arg(args, double); break;
        case ArgType::LongDouble: value.ld = va_arg(args, long double); break;
        case ArgType::Pointer: value.p = va_arg(args, const void*); break;
        }
    }
    va_end(args);

    CNumericLocale cLocale;
    std::u16string out;
    auto valueAt = [&](int index) -> const Arg* {
        if (index <= 0 || size_t(index) > values.size())
            return nullptr;
        return &values[size_t(index) - 1];
    };
    for (const Spec& spec : specs) {
        if (spec.literal) {
            out += spec.text;
            continue;
        }
        Spec effective = spec;
        int width = spec.width;
        if (spec.widthArg > 0) {
            const Arg* w = valueAt(spec.widthArg);
            width = w ? static_cast<int>(w->i) : -1;
            if (width < 0 && w) {
                effective.flags += '-';
                width = -width;
            }
        }
        int precision = spec.precision;
        if (spec.precisionArg > 0) {
            const Arg* p = valueAt(spec.precisionArg);
            precision = p ? static_cast<int>(p->i) : -1;
            if (precision < 0)
                precision = -1;
        }
        if (width > 100000)
            width = 100000;
        if (precision > 100000)
            precision = 100000;
        const Arg* value = valueAt(spec.arg);
        if (value == nullptr)
            continue;  // more arguments than we accept
        if (spec.conversion == u'n')
            continue;  // never writes through a pointer
        out += Convert(effective, *value, width, precision);
    }
    return out;
}

}  // namespace

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef, CFStringRef format,
                                                 va_list arguments) {
    if (format == nullptr)
        return nullptr;
    return CFStringMakeOwned(Format(format->chars, arguments));
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CFStringRef result = CFStringCreateWithFormatAndArguments(alloc, formatOptions, format, arguments);
    va_end(arguments);
    return result;
}

void CFStringAppendFormatAndArguments(CFMutableStringRef theString, CFDictionaryRef, CFStringRef format,
                                      va_list arguments) {
    if (theString == nullptr || !theString->isMutable || format == nullptr)
        return;
    std::u16string text = Format(format->chars, arguments);
    theString->chars += text;
}

void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, ...) {
    va_list arguments;
    va_start(arguments, format);
    CFStringAppendFormatAndArguments(theString, formatOptions, format, arguments);
    va_end(arguments);
}

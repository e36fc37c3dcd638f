// The one string type passed between the parts of the program: an immutable
// Unicode value holding one retained CFString, never null. Copies share the
// string (one retain, one release); every operation that yields other text
// returns a new value. Lengths and indices count UTF-16 units.
#pragma once

#include "base/MacTypes.h"
#include "corefoundation/CFString.h"
#include "src/foundation/core/Int64.h"

#include <type_traits>

struct HFSUniStr255;

class TCFString {
public:
    // The shared empty value; the emptiness tests compare with its reference
    // before comparing texts.
    static const TCFString Empty;
    // The text shown where a string cannot be expressed in 8-bit form.
    static constexpr unsigned char kCannotDisplayString[] = "\x10<CANNOT DISPLAY>";
    static constexpr char kCannotDisplayCString[] = "<CANNOT DISPLAY>";
    static const TCFString kCannotDisplayCFString;

    // The string every empty value holds: made once, never released.
    static CFStringRef EmptyCFString();
    // The encoding of 8-bit text whenever none is named: the application's.
    static TextEncoding DefaultEncoding();

    TCFString();
    TCFString(const TCFString& other);
    TCFString(TCFString&& other) noexcept;
    // Retains the string; null gives the empty string.
    TCFString(CFStringRef string);
    // A zero-terminated 8-bit string in the given encoding.
    TCFString(const char* text, unsigned long encoding = DefaultEncoding());
    // A length-prefixed 8-bit string in the given encoding.
    TCFString(const unsigned char* pascal, unsigned long encoding = DefaultEncoding());
    TCFString(unsigned long count, const unsigned short* units);
    // The units of an HFS Plus name.
    TCFString(const HFSUniStr255& name);
    // index >= 0: item index of 'STR#' listID (empty when missing);
    // index < 0: the whole 'STR ' listID, LException 'nilP' when missing.
    TCFString(short listID, short index);
    ~TCFString();

    TCFString& operator=(const TCFString& other);
    TCFString& operator=(TCFString&& other) noexcept;

    // Takes over a reference the caller owns (a Create or Copy result).
    static TCFString Adopt(CFStringRef owned);

    // --- Numbers to text: plain decimal, "-" when negative.
    static TCFString Int(const unsigned char& value);
    static TCFString Int(const short& value);
    static TCFString Int(const unsigned short& value);
    static TCFString Int(const int& value);
    static TCFString Int(const long& value);
    static TCFString Int(const unsigned long& value);
    static TCFString Int(const Int64& value);
    // A printf format; "%f" when format is null.
    static TCFString Double(const double& value, const char* format = nullptr);
    // printf conversions plus "%@" for CoreFoundation objects; a TCFString
    // argument is passed as its CFString.
    template <typename... Args> static TCFString CFPrintf(const TCFString& format, const Args&... args) {
        return CFPrintfV(format.StringRef(), PrintfArgument(args)...);
    }

    // --- Conversions out; the caller supplies the buffer.
    // At most max text bytes: the best-fitting Mac encoding, then the system
    // encoding, then "<CANNOT DISPLAY>".
    unsigned char* PString(unsigned char* out, long max) const;
    // At most max bytes plus the terminator: the default encoding, then the
    // system encoding, then "<CANNOT DISPLAY>".
    char* CString(long max, char* out) const;
    // At most max bytes plus the terminator; whole characters only.
    char* UTF8(long max, char* out) const;
    // The first count units; count must not exceed Length().
    void Unicode(long count, unsigned short* out) const;
    // As an HFS Plus name: the first 255 units at most.
    void HFSUniStr(HFSUniStr255& out) const;

    CFStringRef StringRef() const { return fString; }
    // The string with one more retain count, for a caller that takes it.
    CFStringRef Retain() const;
    long Length() const;
    bool IsEmpty() const;

    // Parses with strtol in base 0 ("0x" hexadecimal, leading "0" octal);
    // complete is set when the whole text was a number.
    long ToLong(unsigned char* complete = nullptr) const;
    Int64 ToLongLong(unsigned char* complete = nullptr) const;

    // --- Comparison
    friend bool operator==(const TCFString& a, const TCFString& b);
    // -1, 0 or 1 under CFStringCompare with the given options.
    long CompareTo(const TCFString& other, unsigned long options) const;
    bool EqualString(const TCFString& other, bool caseSensitive, bool literal) const;
    bool HasPrefix(const TCFString& prefix, bool ignoreCase) const;
    // Case-insensitive.
    bool HasSuffix(const TCFString& suffix) const;
    // The Finder's order of names, case-insensitive: -1, 0 or 1. Unless
    // strict, names the collation finds only barely different count as equal.
    long FinderCompareTo(const TCFString& other, unsigned char strict) const;
    // Collation order of two UTF-16 texts; a null text sorts first. The value
    // is the collation's own, not limited to -1..1.
    static long FinderCompare(unsigned long len1, const unsigned short* text1, unsigned long len2,
                              const unsigned short* text2, unsigned char caseSensitive,
                              unsigned char wantEquivalence);

    // --- Search and editing; the receiver never changes.
    // {-1, 0} when absent.
    CFRange Find(const TCFString& what, unsigned long options = 0) const;
    // {-1, -1} when absent.
    CFRange FindInRange(CFRange range, const TCFString& what, unsigned long options = 0) const;
    TCFString Replace(const CFRange& range, const TCFString& with) const;
    TCFString ReplaceSubstring(const TCFString& what, const TCFString& with, unsigned long options = 0) const;
    TCFString Substring(long start, long length) const;
    // From the last "." to the end; empty without a period.
    TCFString Suffix() const;
    // Before the last "."; whole when there is no period or a space follows it.
    TCFString RemoveSuffix() const;
    TCFString Capitalize() const;
    TCFString Lowercase() const;
    TCFString& operator+=(const TCFString& other);
    friend TCFString operator+(const TCFString& a, const TCFString& b);

    // Replaces the first "^0", then "^1", "^2", "^3" of the text as changed so
    // far by the parameter; an empty parameter leaves its placeholder.
    TCFString PlugParams(const TCFString& p0, const TCFString& p1 = TCFString(),
                         const TCFString& p2 = TCFString(), const TCFString& p3 = TCFString()) const;

private:
    struct AdoptTag {};
    TCFString(CFStringRef owned, AdoptTag);

    template <typename T> static auto PrintfArgument(const T& value) {
        if constexpr (std::is_same_v<T, TCFString>)
            return value.StringRef();
        else
            return value;
    }
    static TCFString CFPrintfV(CFStringRef format, ...);
    static TCFString FormatInt(const char* format, ...);

    CFStringRef fString;
};

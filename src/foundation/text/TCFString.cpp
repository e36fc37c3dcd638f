/*
 * Wraps a CFString in a value type that holds one reference to it. Constructors replace a null or
 * failed string with a shared empty one, so the other methods can use the reference without
 * testing it. Editing methods leave the object alone: they build a new Core Foundation string and
 * adopt it into the result. Conversions out write into the caller's buffer, and the Pascal and C
 * forms fall back to a second encoding and then to a fixed text when the string cannot be
 * expressed.
 */
#include "src/foundation/text/TCFString.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "text/TextEncodings.h"
#include "text/UnicodeUtilities.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// The collation of Finder order: composed and decomposed forms alike, widths
// alike, punctuation counts, digit runs compare as numbers.
constexpr UInt32 kFinderCollateOptions = kUCCollateComposeInsensitiveMask | kUCCollateWidthInsensitiveMask |
                                         kUCCollatePunctuationSignificantMask | kUCCollateDigitsOverrideMask |
                                         kUCCollateDigitsAsNumberMask;

// Comparison results are brought down to -1, 0 or 1, so callers need not know the range of the
// underlying call.
long Sign(long value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

void CopyCannotDisplay(unsigned char* out, long max) {
    // The length byte is written from the clipped count, so a small buffer gets a shorter but
    // well-formed Pascal string.
    long count = std::min<long>(TCFString::kCannotDisplayString[0], max);
    out[0] = static_cast<unsigned char>(count);
    std::memcpy(out + 1, TCFString::kCannotDisplayString + 1, count);
}

} // namespace

const TCFString TCFString::Empty;
const TCFString TCFString::kCannotDisplayCFString(TCFString::kCannotDisplayCString,
                                                  TCFString::DefaultEncoding());

// The static sits inside the function so that it is set on first use, even when that comes from
// the constructor of a static object in another module.
CFStringRef TCFString::EmptyCFString() {
    static const CFStringRef sEmpty = CFSTR("");
    return sEmpty;
}

TextEncoding TCFString::DefaultEncoding() {
    return GetApplicationTextEncoding();
}

// --- Construction

TCFString::TCFString() : fString(EmptyCFString()) {
    // The shared empty string is retained like any other, to balance the release in the
    // destructor.
    CFRetain(fString);
}

// A constant of another module may be copied from this one's statics before
// they are made; such a source still reads as null, and stands for empty.
TCFString::TCFString(const TCFString& other) : fString(other.fString ? other.fString : EmptyCFString()) {
    CFRetain(fString);
}

// Takes over the source's reference without changing its count. The source is left on the empty
// string rather than null, so it can still be read or assigned to. A null source has no reference
// to give, so this object retains the empty string for itself.
TCFString::TCFString(TCFString&& other) noexcept : fString(other.fString ? other.fString : EmptyCFString()) {
    if (other.fString)
        other.fString = EmptyCFString();
    else
        CFRetain(fString);
}

// For a borrowed string: the caller keeps its own reference and must still release it if it owns
// one.
TCFString::TCFString(CFStringRef string) : fString(string ? string : EmptyCFString()) {
    CFRetain(fString);
}

// For a string the caller owns, as from a Create or Copy call: its reference passes to this object
// and is not retained again. The tag keeps this apart from the retaining constructor. A null, such
// as a failed creation, becomes the empty string, which does need a retain.
TCFString::TCFString(CFStringRef owned, AdoptTag) : fString(owned ? owned : EmptyCFString()) {
    if (!owned) CFRetain(fString);
}

TCFString TCFString::Adopt(CFStringRef owned) {
    return TCFString(owned, AdoptTag{});
}

// Text that is not valid in the encoding makes the creation return null, so the result is empty
// and no error is raised.
TCFString::TCFString(const char* text, unsigned long encoding)
    : TCFString(text ? CFStringCreateWithCString(nullptr, text, static_cast<CFStringEncoding>(encoding))
                     : nullptr,
                AdoptTag{}) {}

TCFString::TCFString(const unsigned char* pascal, unsigned long encoding)
    : TCFString(pascal
                    ? CFStringCreateWithPascalString(nullptr, pascal, static_cast<CFStringEncoding>(encoding))
                    : nullptr,
                AdoptTag{}) {}

// Null units are accepted with a count of 0; with any other count they give the empty string.
TCFString::TCFString(unsigned long count, const unsigned short* units)
    : TCFString(units || count == 0
                    ? CFStringCreateWithCharacters(nullptr, units, static_cast<CFIndex>(count))
                    : nullptr,
                AdoptTag{}) {}

// The length field is limited to the size of the array, so a bad length cannot cause a read past
// its end.
TCFString::TCFString(const HFSUniStr255& name)
    : TCFString(std::min<unsigned long>(name.length, std::size(name.unicode)), name.unicode) {}

// Reads text from resources in two ways. An index of 0 or more takes that entry of the string list
// listID, and text starts out empty for the case that nothing is found. A negative index takes the
// single string resource listID instead, and a missing one throws.
TCFString::TCFString(short listID, short index) : TCFString() {
    if (index >= 0) {
        Str255 text = {0};
        GetIndString(text, listID, index);
        *this = TCFString(text, DefaultEncoding());
        return;
    }
    StringHandle resource = GetString(listID);
    // The delegated constructor has already completed, so a throw here still runs the destructor
    // and releases the reference it took.
    if (!resource || !*resource) LException::Throw(kNilObjectErr);
    *this = TCFString(*resource, DefaultEncoding());
}

TCFString::~TCFString() {
    if (fString) CFRelease(fString);
}

// The copy retains the new string before the swap, and its destructor then releases the old one.
// Objects that share a string, an object assigned to itself included, are left as they are.
TCFString& TCFString::operator=(const TCFString& other) {
    if (fString != other.fString) {
        TCFString copy(other);
        std::swap(fString, copy.fString);
    }
    return *this;
}

// The old string goes to the source and is released when the source is destroyed or assigned
// again.
TCFString& TCFString::operator=(TCFString&& other) noexcept {
    std::swap(fString, other.fString);
    return *this;
}

// --- Numbers to text

TCFString TCFString::FormatInt(const char* format, ...) {
    // Room enough for a 64-bit integer, whose longest decimal form is 20 characters with its sign.
    // Longer output would be cut.
    char text[32];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return TCFString(text, kCFStringEncodingASCII);
}

TCFString TCFString::Int(const unsigned char& value) {
    return FormatInt("%d", int(value));
}
TCFString TCFString::Int(const short& value) {
    return FormatInt("%d", int(value));
}
TCFString TCFString::Int(const unsigned short& value) {
    return FormatInt("%d", int(value));
}
TCFString TCFString::Int(const int& value) {
    return FormatInt("%d", value);
}
TCFString TCFString::Int(const long& value) {
    return FormatInt("%ld", value);
}
TCFString TCFString::Int(const unsigned long& value) {
    return FormatInt("%lu", value);
}
TCFString TCFString::Int(const Int64& value) {
    return FormatInt("%lld", static_cast<long long>(value.Value()));
}

TCFString TCFString::Double(const double& value, const char* format) {
    if (!format) format = "%f";
    // The first pass only measures, since the length depends on the value: 1e300 with "%f" takes
    // over 300 characters. The count leaves out the terminator, hence the extra byte below.
    int needed = std::snprintf(nullptr, 0, format, value);
    if (needed < 0) return TCFString();
    std::vector<char> text(needed + 1);
    std::snprintf(text.data(), text.size(), format, value);
    return TCFString(text.data(), kCFStringEncodingASCII);
}

TCFString TCFString::CFPrintfV(CFStringRef format, ...) {
    va_list args;
    va_start(args, format);
    CFStringRef result = CFStringCreateWithFormatAndArguments(nullptr, nullptr, format, args);
    va_end(args);
    return Adopt(result);
}

// --- Conversions out

unsigned char* TCFString::PString(unsigned char* out, long max) const {
    // max counts characters without the length byte, so out must hold max + 1 bytes. The
    // conversions are tried in order, and a later one overwrites whatever a failed one left
    // behind.
    max = std::clamp<long>(max, 0, 255);
    out[0] = 0;
    if (IsEmpty()) return out;
    ByteCount length = 0;
    TextEncoding encoding = 0;
    // The Roman script is the only 8-bit one: an answer in Unicode means the
    // text has no 8-bit form.
    OSStatus status =
        GetTextAndEncodingFromCFString(fString, out + 1, static_cast<ByteCount>(max), &length, &encoding);
    if (status == noErr && GetTextEncodingBase(encoding) != kTextEncodingUnicodeDefault) {
        out[0] = static_cast<unsigned char>(length);
        return out;
    }
    // This call takes the size of the whole buffer, length byte included.
    if (CFStringGetPascalString(fString, out, max + 1, CFStringGetSystemEncoding())) return out;
    CopyCannotDisplay(out, max);
    return out;
}

// max leaves out the terminator, so out must hold max + 1 bytes. The application's encoding is
// tried first, then the system's. Text too long for the buffer fails both and ends in the fixed
// text; it is not cut.
char* TCFString::CString(long max, char* out) const {
    max = std::max<long>(max, 0);
    out[0] = '\0';
    if (IsEmpty()) return out;
    if (CFStringGetCString(fString, out, max + 1, static_cast<CFStringEncoding>(DefaultEncoding())))
        return out;
    if (CFStringGetCString(fString, out, max + 1, CFStringGetSystemEncoding())) return out;
    long count = std::min<long>(std::strlen(kCannotDisplayCString), max);
    std::memcpy(out, kCannotDisplayCString, count);
    out[count] = '\0';
    return out;
}

// Text that is too long is cut here, between characters: with max 3, two letters of two bytes each
// give one letter and used is 2. out must hold max + 1 bytes for the terminator.
char* TCFString::UTF8(long max, char* out) const {
    max = std::max<long>(max, 0);
    CFIndex used = 0;
    CFStringGetBytes(fString, CFRangeMake(0, Length()), kCFStringEncodingUTF8, 0, false,
                     reinterpret_cast<UInt8*>(out), max, &used);
    out[used] = '\0';
    return out;
}

// Copies at most Length() units and adds no terminator; the rest of out is left untouched.
void TCFString::Unicode(long count, unsigned short* out) const {
    count = std::clamp<long>(count, 0, Length());
    if (count > 0) CFStringGetCharacters(fString, CFRangeMake(0, count), out);
}

void TCFString::HFSUniStr(HFSUniStr255& out) const {
    long count = std::min<long>(Length(), std::size(out.unicode));
    out.length = static_cast<UInt16>(count);
    Unicode(count, out.unicode);
}

// The caller owns the returned reference and must release it.
CFStringRef TCFString::Retain() const {
    return static_cast<CFStringRef>(CFRetain(fString));
}

long TCFString::Length() const {
    return CFStringGetLength(fString);
}

bool TCFString::IsEmpty() const {
    return fString == EmptyCFString() || Length() == 0;
}

// Base 0 lets the prefix choose the base: "0x1F" gives 31 and "010" gives 8. complete tells
// whether the whole text was used, so "12ab" gives 12 and false, while an empty string gives 0 and
// true. A number out of range is held at the limit of long.
long TCFString::ToLong(unsigned char* complete) const {
    char text[256];
    CString(255, text);
    char* end = text;
    long value = std::strtol(text, &end, 0);
    if (complete) *complete = *end == '\0';
    return value;
}

Int64 TCFString::ToLongLong(unsigned char* complete) const {
    char text[256];
    CString(255, text);
    char* end = text;
    long long value = std::strtoll(text, &end, 0);
    if (complete) *complete = *end == '\0';
    return Int64(value);
}

// --- Comparison

bool operator==(const TCFString& a, const TCFString& b) {
    return a.fString == b.fString || CFStringCompare(a.fString, b.fString, 0) == kCFCompareEqualTo;
}

long TCFString::CompareTo(const TCFString& other, unsigned long options) const {
    return Sign(CFStringCompare(fString, other.fString, options));
}

// Without literal, composed and decomposed forms of the same accented letter count as equal.
bool TCFString::EqualString(const TCFString& other, bool caseSensitive, bool literal) const {
    CFStringCompareFlags options = 0;
    if (!caseSensitive) options |= kCFCompareCaseInsensitive;
    if (!literal) options |= kCFCompareNonliteral;
    return CFStringCompare(fString, other.fString, options) == kCFCompareEqualTo;
}

bool TCFString::HasPrefix(const TCFString& prefix, bool ignoreCase) const {
    long length = prefix.Length();
    // The range passed below must lie inside this string, so a longer prefix has to be turned away
    // first.
    if (Length() < length) return false;
    return CFStringCompareWithOptions(fString, prefix.fString, CFRangeMake(0, length),
                                      ignoreCase ? CFStringCompareFlags(kCFCompareCaseInsensitive) : 0) ==
           kCFCompareEqualTo;
}

// Searching backwards and anchored allows a match only at the very end. Case is ignored, so
// "Song.MP3" has the suffix ".mp3".
bool TCFString::HasSuffix(const TCFString& suffix) const {
    return CFStringFindWithOptions(fString, suffix.fString, CFRangeMake(0, Length()),
                                   kCFCompareCaseInsensitive | kCFCompareBackwards | kCFCompareAnchored,
                                   nullptr);
}

// A null text sorts before any other, and two nulls are equal. A failed comparison answers 0,
// which a caller cannot tell from equality.
long TCFString::FinderCompare(unsigned long len1, const unsigned short* text1, unsigned long len2,
                              const unsigned short* text2, unsigned char caseSensitive,
                              unsigned char wantEquivalence) {
    if (!text1 || !text2) return (text1 ? 1 : 0) - (text2 ? 1 : 0);
    UCCollateOptions options = kFinderCollateOptions;
    if (!caseSensitive) options |= kUCCollateCaseInsensitiveMask;
    Boolean equivalent = false;
    SInt32 order = 0;
    if (UCCompareTextDefault(options, text1, len1, text2, len2, &equivalent, &order) != noErr) return 0;
    if (wantEquivalence && equivalent) return 0;
    return order;
}

long TCFString::FinderCompareTo(const TCFString& other, unsigned char strict) const {
    // Both strings are cut to the capacity of an HFS name, so differences beyond that do not
    // count.
    HFSUniStr255 mine, theirs;
    HFSUniStr(mine);
    other.HFSUniStr(theirs);
    long order = FinderCompare(mine.length, mine.unicode, theirs.length, theirs.unicode, false, true);
    // Unless strict, an order of exactly 1 or -1 is treated as equal; only a stronger difference
    // such as -2 is reported, as -1.
    if (!strict && (order == 1 || order == -1)) return 0;
    return Sign(order);
}

// --- Search and editing

CFRange TCFString::Find(const TCFString& what, unsigned long options) const {
    CFRange found = CFStringFind(fString, what.fString, options);
    // A miss has length 0 here but kCFNotFound in FindInRange, so callers should test the
    // location.
    if (found.location == kCFNotFound) return CFRangeMake(kCFNotFound, 0);
    return found;
}

CFRange TCFString::FindInRange(CFRange range, const TCFString& what, unsigned long options) const {
    CFRange found;
    // The range is checked first because Core Foundation requires it to lie inside the string.
    // found is set only by a successful search, and every other path returns the miss.
    if (range.location < 0 || range.length < 0 || range.location + range.length > Length() ||
        !CFStringFindWithOptions(fString, what.fString, range, options, &found))
        return CFRangeMake(kCFNotFound, kCFNotFound);
    return found;
}

TCFString TCFString::Replace(const CFRange& range, const TCFString& with) const {
    // A range outside the string changes nothing; this also covers the negative location of a
    // failed Find.
    if (range.location < 0 || range.length < 0 || range.location + range.length > Length()) return *this;
    // The 0 sets no limit on the length, so the text may grow: replacing one character at 1 in
    // "abc" with "xy" gives "axyc".
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, fString);
    if (!text) return *this;
    CFStringReplace(text, range, with.fString);
    return Adopt(text);
}

// Replaces one match only: the first, or the last when options ask for a backwards search.
TCFString TCFString::ReplaceSubstring(const TCFString& what, const TCFString& with,
                                      unsigned long options) const {
    CFRange found = Find(what, options);
    if (found.location == kCFNotFound) return *this;
    return Replace(found, with);
}

TCFString TCFString::Substring(long start, long length) const {
    long total = Length();
    // start is clamped before length, which depends on it: from "hello", start 3 and length 10
    // give "lo".
    start = std::clamp<long>(start, 0, total);
    length = std::clamp<long>(length, 0, total - start);
    return Adopt(CFStringCreateWithSubstring(nullptr, fString, CFRangeMake(start, length)));
}

// The period belongs to the suffix, and only the last one counts: "a.tar.gz" gives ".gz".
TCFString TCFString::Suffix() const {
    CFRange period = Find(TCFString(CFSTR(".")), kCFCompareBackwards);
    if (period.location == kCFNotFound) return TCFString();
    return Substring(period.location, Length() - period.location);
}

TCFString TCFString::RemoveSuffix() const {
    CFRange period = Find(TCFString(CFSTR(".")), kCFCompareBackwards);
    if (period.location == kCFNotFound) return *this;
    // A space after the last period means that the period is part of the name: "Mr. Smith" stays
    // whole, while "My song.mp3" becomes "My song". Suffix makes no such test and answers ".
    // Smith" for the first.
    CFRange space = Find(TCFString(CFSTR(" ")), kCFCompareBackwards);
    if (space.location != kCFNotFound && space.location > period.location) return *this;
    return Substring(0, period.location);
}

// Every letter is put in upper case, not just the first: "abc" gives "ABC".
TCFString TCFString::Capitalize() const {
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, fString);
    if (!text) return *this;
    CFStringUppercase(text, nullptr);
    return Adopt(text);
}

TCFString TCFString::Lowercase() const {
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, fString);
    if (!text) return *this;
    CFStringLowercase(text, nullptr);
    return Adopt(text);
}

TCFString operator+(const TCFString& a, const TCFString& b) {
    CFStringRef joined = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@%@"), a.fString, b.fString);
    // Throws where the editing methods would return the unchanged string, so a failed join does
    // not pass for a result.
    if (!joined) LException::Throw(memFullErr);
    return TCFString::Adopt(joined);
}

// The joined string is complete before the assignment, so appending a string to itself works.
TCFString& TCFString::operator+=(const TCFString& other) {
    return *this = *this + other;
}

TCFString TCFString::PlugParams(const TCFString& p0, const TCFString& p1, const TCFString& p2,
                                const TCFString& p3) const {
    const TCFString* params[] = {&p0, &p1, &p2, &p3};
    static const CFStringRef kPlaceholders[] = {CFSTR("^0"), CFSTR("^1"), CFSTR("^2"), CFSTR("^3")};
    TCFString text(*this);
    // Placeholders are filled in order, one occurrence each: "^0 of ^1" with "3" and "10" gives "3
    // of 10". An empty parameter leaves its placeholder in the text. A parameter that itself
    // contains "^1" can have that replaced in a later round.
    for (int i = 0; i < 4; ++i) {
        if (!params[i]->IsEmpty()) text = text.ReplaceSubstring(TCFString(kPlaceholders[i]), *params[i], 0);
    }
    return text;
}

// Comparing and searching CFStrings, and the Unicode transformations behind
// them (case mapping, normalization, folding), over ICU.
//
// The options that ignore differences (case, diacritics, width, canonical
// equivalence) work on a key: the string cut into composed character
// sequences, each transformed alone, so a match found in the key maps back to
// whole sequences of the original. Without kCFCompareLocalized, keys compare
// by UTF-16 unit; kCFCompareNumerically compares runs of digits by value.
// kCFCompareLocalized uses an ICU collator.
#include "corefoundation/CFArray.h"
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFString.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr CFStringCompareFlags kKeyOptions = kCFCompareCaseInsensitive | kCFCompareNonliteral |
                                             kCFCompareDiacriticInsensitive | kCFCompareWidthInsensitive;

const UNormalizer2* Normalizer(CFStringNormalizationForm form) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = nullptr;
    switch (form) {
    case kCFStringNormalizationFormD: n = unorm2_getNFDInstance(&status); break;
    case kCFStringNormalizationFormKD: n = unorm2_getNFKDInstance(&status); break;
    case kCFStringNormalizationFormC: n = unorm2_getNFCInstance(&status); break;
    case kCFStringNormalizationFormKC: n = unorm2_getNFKCInstance(&status); break;
    }
    return U_SUCCESS(status) ? n : nullptr;
}

// Runs an ICU call of the usual "fill this buffer, or say how much you need" kind.
template <typename Call>
std::u16string IcuString(const std::u16string& source, Call call) {
    std::u16string out(source.size() + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = call(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(size_t(n), u'\0');
        status = U_ZERO_ERROR;
        n = call(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
    }
    if (U_FAILURE(status))
        return source;
    out.resize(size_t(n));
    return out;
}

std::u16string Normalize(const std::u16string& text, CFStringNormalizationForm form) {
    const UNormalizer2* n = Normalizer(form);
    if (n == nullptr || text.empty())
        return text;
    return IcuString(text, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return unorm2_normalize(n, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), dest, capacity,
                                status);
    });
}

std::u16string FoldCase(const std::u16string& text) {
    if (text.empty())
        return text;
    return IcuString(text, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strFoldCase(dest, capacity, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()),
                             U_FOLD_CASE_DEFAULT, status);
    });
}

bool IsMark(UChar32 c) {
    int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
           u_getCombiningClass(c) != 0;
}

bool IsWide(UChar32 c) {
    return (c >= 0xFF00 && c <= 0xFFEF) || c == 0x3000;
}

// The transformed text of one piece (a composed character sequence).
std::u16string TransformPiece(const std::u16string& piece, CFStringCompareFlags flags) {
    std::u16string text = piece;
    if (flags & kCFCompareWidthInsensitive) {
        std::u16string narrowed;
        for (size_t i = 0; i < text.size();) {
            UChar32 c;
            U16_NEXT(text.data(), i, text.size(), c);
            std::u16string one;
            if (c > 0xFFFF) {
                one.push_back(char16_t(U16_LEAD(c)));
                one.push_back(char16_t(U16_TRAIL(c)));
            } else {
                one.push_back(char16_t(c));
            }
            narrowed += IsWide(c) ? Normalize(one, kCFStringNormalizationFormKC) : one;
        }
        text = std::move(narrowed);
    }
    if (flags & (kCFCompareNonliteral | kCFCompareDiacriticInsensitive))
        text = Normalize(text, kCFStringNormalizationFormD);
    if (flags & kCFCompareDiacriticInsensitive) {
        std::u16string bare;
        for (size_t i = 0; i < text.size();) {
            size_t start = i;
            UChar32 c;
            U16_NEXT(text.data(), i, text.size(), c);
            if (!(start > 0 && u_charType(c) == U_NON_SPACING_MARK))
                bare.append(text, start, i - start);
        }
        text = std::move(bare);
    }
    if (flags & kCFCompareCaseInsensitive)
        text = FoldCase(text);
    return text;
}

// Where each composed character sequence starts: pieceStarts has one entry per
// sequence plus the end of the text.
std::vector<size_t> PieceStarts(const char16_t* text, size_t length, bool composed) {
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < length) {
        starts.push_back(i);
        UChar32 c;
        U16_NEXT(text, i, length, c);
        if (composed) {
            while (i < length) {
                size_t next = i;
                UChar32 m;
                U16_NEXT(text, next, length, m);
                if (!IsMark(m))
                    break;
                i = next;
            }
        }
    }
    starts.push_back(length);
    return starts;
}

struct Key {
    std::u16string text;
    std::vector<size_t> keyStarts;   // per piece, plus the end
    std::vector<size_t> origStarts;  // per piece, plus the end
};

Key MakeKey(const char16_t* text, size_t length, CFStringCompareFlags flags) {
    Key key;
    bool composed = (flags & (kCFCompareNonliteral | kCFCompareDiacriticInsensitive)) != 0;
    key.origStarts = PieceStarts(text, length, composed);
    for (size_t p = 0; p + 1 < key.origStarts.size(); ++p) {
        key.keyStarts.push_back(key.text.size());
        std::u16string piece(text + key.origStarts[p], key.origStarts[p + 1] - key.origStarts[p]);
        key.text += (flags & kKeyOptions) ? TransformPiece(piece, flags) : piece;
    }
    key.keyStarts.push_back(key.text.size());
    return key;
}

int DigitValue(char16_t c) {
    if (c < 0x30)
        return -1;
    int32_t v = u_charDigitValue(c);
    return v >= 0 && v <= 9 ? int(v) : -1;
}

CFComparisonResult CompareUnits(const std::u16string& a, const std::u16string& b, bool numerically) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (numerically && DigitValue(a[i]) >= 0 && DigitValue(b[j]) >= 0) {
            // Skip leading zeros, then the longer run is larger, then digit by digit.
            while (i < a.size() && DigitValue(a[i]) == 0)
                ++i;
            while (j < b.size() && DigitValue(b[j]) == 0)
                ++j;
            size_t ei = i, ej = j;
            while (ei < a.size() && DigitValue(a[ei]) >= 0)
                ++ei;
            while (ej < b.size() && DigitValue(b[ej]) >= 0)
                ++ej;
            if (ei - i != ej - j)
                return ei - i < ej - j ? kCFCompareLessThan : kCFCompareGreaterThan;
            for (; i < ei; ++i, ++j) {
                int da = DigitValue(a[i]), db = DigitValue(b[j]);
                if (da != db)
                    return da < db ? kCFCompareLessThan : kCFCompareGreaterThan;
            }
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? kCFCompareLessThan : kCFCompareGreaterThan;
        ++i, ++j;
    }
    if (i < a.size())
        return kCFCompareGreaterThan;
    if (j < b.size())
        return kCFCompareLessThan;
    return kCFCompareEqualTo;
}

// Collators for the localized comparisons, one per combination of options;
// ucol_strcoll on a shared collator is safe from any thread.
UCollator* Collator(CFStringCompareFlags flags) {
    static std::mutex mutex;
    static UCollator* collators[8] = {};
    int index = ((flags & kCFCompareCaseInsensitive) ? 1 : 0) | ((flags & kCFCompareDiacriticInsensitive) ? 2 : 0) |
                ((flags & kCFCompareNumerically) ? 4 : 0);
    std::lock_guard<std::mutex> lock(mutex);
    if (collators[index] == nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("en_US", &status);
        if (U_FAILURE(status))
            return nullptr;
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        UColAttributeValue strength = UCOL_TERTIARY;
        if (flags & kCFCompareDiacriticInsensitive)
            strength = UCOL_PRIMARY;
        else if (flags & kCFCompareCaseInsensitive)
            strength = UCOL_SECONDARY;
        ucol_setStrength(c, strength);
        if ((flags & kCFCompareDiacriticInsensitive) && !(flags & kCFCompareCaseInsensitive))
            ucol_setAttribute(c, UCOL_CASE_LEVEL, UCOL_ON, &status);
        if (flags & kCFCompareNumerically)
            ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        collators[index] = c;
    }
    return collators[index];
}

bool IsASCII(const char16_t* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (text[i] >= 0x80)
            return false;
    return true;
}

// ASCII text is its own key, but for its capitals when case is ignored: the
// common case needs neither ICU nor copies. No transformation changes an
// ASCII unit or moves one, so when every unit up to the first difference is
// ASCII, that difference decides; false when a non-ASCII unit comes first,
// and the whole texts must be transformed.
bool CompareASCII(const char16_t* a, size_t aLength, const char16_t* b, size_t bLength, bool ignoringCase,
                  CFComparisonResult& result) {
    auto unit = [ignoringCase](char16_t c) { return ignoringCase && c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    const size_t common = std::min(aLength, bLength);
    for (size_t i = 0; i < common; ++i) {
        if (a[i] >= 0x80 || b[i] >= 0x80)
            return false;
        char16_t ca = unit(a[i]), cb = unit(b[i]);
        if (ca != cb) {
            result = ca < cb ? kCFCompareLessThan : kCFCompareGreaterThan;
            return true;
        }
    }
    // One is the other's start: the rest counts only if it is plain ASCII,
    // as marks and ignorable characters may transform to nothing.
    if (!IsASCII(a + common, aLength - common) || !IsASCII(b + common, bLength - common))
        return false;
    result = aLength == bLength ? kCFCompareEqualTo : aLength < bLength ? kCFCompareLessThan : kCFCompareGreaterThan;
    return true;
}

// The texts' order under the options, each transformed whole.
CFComparisonResult CompareTransformed(const char16_t* a, size_t aLength, const char16_t* b, size_t bLength,
                                      CFStringCompareFlags flags) {
    if (flags & kCFCompareLocalized) {
        UCollator* collator = Collator(flags);
        if (collator == nullptr)
            return CompareUnits(std::u16string(a, aLength), std::u16string(b, bLength), false);
        UCollationResult r = ucol_strcoll(collator, reinterpret_cast<const UChar*>(a), int32_t(aLength),
                                          reinterpret_cast<const UChar*>(b), int32_t(bLength));
        return r == UCOL_LESS ? kCFCompareLessThan : r == UCOL_GREATER ? kCFCompareGreaterThan : kCFCompareEqualTo;
    }
    // Whole strings transform as their pieces would, without the bookkeeping.
    std::u16string ka(a, aLength), kb(b, bLength);
    if (flags & kKeyOptions) {
        ka = TransformPiece(ka, flags);
        kb = TransformPiece(kb, flags);
    }
    return CompareUnits(ka, kb, (flags & kCFCompareNumerically) != 0);
}

CFComparisonResult CompareText(const char16_t* a, size_t aLength, const char16_t* b, size_t bLength,
                               CFStringCompareFlags flags) {
    CFComparisonResult result = kCFCompareEqualTo;
    const bool plain = !(flags & (kCFCompareLocalized | kCFCompareNumerically));
    if (!plain || !CompareASCII(a, aLength, b, bLength, (flags & kCFCompareCaseInsensitive) != 0, result))
        result = CompareTransformed(a, aLength, b, bLength, flags);
    if (result == kCFCompareEqualTo && (flags & kCFCompareForcedOrdering))
        result = CompareUnits(std::u16string(a, aLength), std::u16string(b, bLength), false);
    return result;
}


bool FindIn(const std::u16string& chars, const std::u16string& needle, CFRange range, CFStringCompareFlags flags,
            CFRange* result) {
    if (needle.empty() || !CFRangeWithin(range, chars.size()) || range.length == 0)
        return false;
    const bool backwards = flags & kCFCompareBackwards;
    const bool anchored = flags & kCFCompareAnchored;
    const char16_t* text = chars.data() + range.location;
    const size_t length = size_t(range.length);
    if (!(flags & kKeyOptions)) {
        std::u16string_view hay(text, length);
        size_t at;
        if (anchored) {
            if (needle.size() > length)
                return false;
            at = backwards ? length - needle.size() : 0;
            if (hay.compare(at, needle.size(), needle) != 0)
                return false;
        } else {
            at = backwards ? hay.rfind(needle) : hay.find(needle);
            if (at == std::u16string_view::npos)
                return false;
        }
        if (result)
            *result = CFRangeMake(range.location + CFIndex(at), CFIndex(needle.size()));
        return true;
    }
    Key key = MakeKey(text, length, flags);
    std::u16string target = MakeKey(needle.data(), needle.size(), flags).text;
    if (target.empty())
        return false;
    const size_t pieces = key.origStarts.size() - 1;
    // A match starts and ends on piece boundaries of the key.
    auto matchAt = [&](size_t piece) {
        size_t start = key.keyStarts[piece];
        if (key.text.size() - start < target.size() || key.text.compare(start, target.size(), target) != 0)
            return false;
        auto it = std::lower_bound(key.keyStarts.begin(), key.keyStarts.end(), start + target.size());
        if (it == key.keyStarts.end() || *it != start + target.size())
            return false;
        if (result) {
            size_t endPiece = size_t(it - key.keyStarts.begin());
            *result = CFRangeMake(range.location + CFIndex(key.origStarts[piece]),
                                  CFIndex(key.origStarts[endPiece] - key.origStarts[piece]));
        }
        return true;
    };
    if (anchored) {
        if (!backwards)
            return matchAt(0);
        if (key.text.size() < target.size())
            return false;
        auto it = std::lower_bound(key.keyStarts.begin(), key.keyStarts.end() - 1, key.text.size() - target.size());
        if (it == key.keyStarts.end() - 1 || *it != key.text.size() - target.size())
            return false;
        return matchAt(size_t(it - key.keyStarts.begin()));
    }
    for (size_t step = 0; step < pieces; ++step) {
        if (matchAt(backwards ? pieces - 1 - step : step))
            return true;
    }
    return false;
}

}  // namespace

// --- Comparing

CFComparisonResult CFStringCompareWithOptionsAndLocale(CFStringRef theString1, CFStringRef theString2,
                                                       CFRange rangeToCompare, CFStringCompareFlags compareOptions,
                                                       CFLocaleRef) {
    const std::u16string& a = CFStringChars(theString1);
    const std::u16string& b = CFStringChars(theString2);
    if (!CFRangeWithin(rangeToCompare, a.size()))
        rangeToCompare = CFRangeMake(0, CFIndex(a.size()));
    return CompareText(a.data() + rangeToCompare.location, size_t(rangeToCompare.length), b.data(), b.size(),
                       compareOptions);
}

CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2,
                                              CFRange rangeToCompare, CFStringCompareFlags compareOptions) {
    return CFStringCompareWithOptionsAndLocale(theString1, theString2, rangeToCompare, compareOptions, nullptr);
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions) {
    return CFStringCompareWithOptionsAndLocale(theString1, theString2, CFRangeMake(0, CFStringGetLength(theString1)),
                                               compareOptions, nullptr);
}

// --- Searching

Boolean CFStringFindWithOptionsAndLocale(CFStringRef theString, CFStringRef stringToFind, CFRange rangeToSearch,
                                         CFStringCompareFlags searchOptions, CFLocaleRef, CFRange* result) {
    if (theString == nullptr || stringToFind == nullptr)
        return false;
    return FindIn(theString->chars, stringToFind->chars, rangeToSearch, searchOptions, result);
}

Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind, CFRange rangeToSearch,
                                CFStringCompareFlags searchOptions, CFRange* result) {
    return CFStringFindWithOptionsAndLocale(theString, stringToFind, rangeToSearch, searchOptions, nullptr, result);
}

CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFStringCompareFlags compareOptions) {
    CFRange result = CFRangeMake(kCFNotFound, 0);
    if (!CFStringFindWithOptions(theString, stringToFind, CFRangeMake(0, CFStringGetLength(theString)),
                                 compareOptions, &result))
        return CFRangeMake(kCFNotFound, 0);
    return result;
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix) {
    return CFStringFindWithOptions(theString, prefix, CFRangeMake(0, CFStringGetLength(theString)),
                                   kCFCompareAnchored, nullptr);
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix) {
    return CFStringFindWithOptions(theString, suffix, CFRangeMake(0, CFStringGetLength(theString)),
                                   kCFCompareAnchored | kCFCompareBackwards, nullptr);
}

namespace {
// Every non-overlapping match in the range, in order from the start.
std::vector<CFRange> AllMatches(CFStringRef theString, CFStringRef stringToFind, CFRange range,
                                CFStringCompareFlags flags) {
    std::vector<CFRange> matches;
    const std::u16string& chars = CFStringChars(theString);
    if (!CFRangeWithin(range, chars.size()) || stringToFind == nullptr)
        return matches;
    flags &= ~CFStringCompareFlags(kCFCompareBackwards);
    const bool anchored = flags & kCFCompareAnchored;
    CFRange rest = range;
    CFRange found;
    while (rest.length > 0 && FindIn(chars, stringToFind->chars, rest, flags, &found)) {
        matches.push_back(found);
        if (anchored || found.length == 0)
            break;
        CFIndex end = found.location + found.length;
        rest = CFRangeMake(end, range.location + range.length - end);
    }
    return matches;
}
}  // namespace

CFArrayRef CFStringCreateArrayWithFindResults(CFAllocatorRef, CFStringRef theString, CFStringRef stringToFind,
                                              CFRange rangeToSearch, CFStringCompareFlags compareOptions) {
    std::vector<CFRange> matches = AllMatches(theString, stringToFind, rangeToSearch, compareOptions);
    if (matches.empty())
        return nullptr;
    if (compareOptions & kCFCompareBackwards)
        std::reverse(matches.begin(), matches.end());
    // The values are pointers to CFRange records that the array owns.
    static const CFArrayCallBacks kRangeCallBacks = {
        0,
        [](CFAllocatorRef, const void* value) -> const void* { return new CFRange(*static_cast<const CFRange*>(value)); },
        [](CFAllocatorRef, const void* value) { delete static_cast<const CFRange*>(value); },
        nullptr,
        [](const void* a, const void* b) -> Boolean {
            const CFRange* x = static_cast<const CFRange*>(a);
            const CFRange* y = static_cast<const CFRange*>(b);
            return x->location == y->location && x->length == y->length;
        },
    };
    std::vector<const void*> values;
    for (const CFRange& r : matches)
        values.push_back(&r);
    return CFArrayCreate(nullptr, values.data(), CFIndex(values.size()), &kRangeCallBacks);
}

CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind, CFStringRef replacementString,
                               CFRange rangeToSearch, CFStringCompareFlags compareOptions) {
    if (theString == nullptr || !theString->isMutable)
        return 0;
    std::vector<CFRange> matches = AllMatches(theString, stringToFind, rangeToSearch, compareOptions);
    if ((compareOptions & kCFCompareAnchored) && (compareOptions & kCFCompareBackwards)) {
        matches.clear();
        CFRange found;
        if (FindIn(theString->chars, CFStringChars(stringToFind), rangeToSearch, compareOptions, &found))
            matches.push_back(found);
    }
    std::u16string with = CFStringChars(replacementString);
    // From the end, so earlier ranges stay valid.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it)
        theString->chars.replace(size_t(it->location), size_t(it->length), with);
    return CFIndex(matches.size());
}

CFRange CFStringGetRangeOfComposedCharactersAtIndex(CFStringRef theString, CFIndex theIndex) {
    const std::u16string& chars = CFStringChars(theString);
    if (theIndex < 0 || size_t(theIndex) >= chars.size())
        return CFRangeMake(kCFNotFound, 0);
    std::vector<size_t> starts = PieceStarts(chars.data(), chars.size(), true);
    auto it = std::upper_bound(starts.begin(), starts.end(), size_t(theIndex));
    size_t end = *it;
    size_t start = *(it - 1);
    return CFRangeMake(CFIndex(start), CFIndex(end - start));
}

// --- Case, normalization, folding

void CFStringLowercase(CFMutableStringRef theString, CFLocaleRef) {
    if (theString == nullptr || !theString->isMutable || theString->chars.empty())
        return;
    const std::u16string source = theString->chars;
    theString->chars = IcuString(source, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strToLower(dest, capacity, reinterpret_cast<const UChar*>(source.data()), int32_t(source.size()), "",
                            status);
    });
}

void CFStringUppercase(CFMutableStringRef theString, CFLocaleRef) {
    if (theString == nullptr || !theString->isMutable || theString->chars.empty())
        return;
    const std::u16string source = theString->chars;
    theString->chars = IcuString(source, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strToUpper(dest, capacity, reinterpret_cast<const UChar*>(source.data()), int32_t(source.size()), "",
                            status);
    });
}

void CFStringCapitalize(CFMutableStringRef theString, CFLocaleRef) {
    if (theString == nullptr || !theString->isMutable || theString->chars.empty())
        return;
    const std::u16string source = theString->chars;
    theString->chars = IcuString(source, [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_strToTitle(dest, capacity, reinterpret_cast<const UChar*>(source.data()), int32_t(source.size()),
                            nullptr, "", status);
    });
}

void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm) {
    if (theString == nullptr || !theString->isMutable)
        return;
    theString->chars = Normalize(theString->chars, theForm);
}

void CFStringFold(CFMutableStringRef theString, CFOptionFlags theFlags, CFLocaleRef) {
    if (theString == nullptr || !theString->isMutable)
        return;
    CFStringCompareFlags flags = theFlags & (kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive |
                                             kCFCompareWidthInsensitive);
    if (flags == 0)
        return;
    std::u16string folded = MakeKey(theString->chars.data(), theString->chars.size(), flags).text;
    // Diacritic folding decomposes; give the rest back in composed form.
    theString->chars = Normalize(folded, kCFStringNormalizationFormC);
}

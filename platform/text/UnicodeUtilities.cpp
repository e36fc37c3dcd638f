#include "text/UnicodeUtilities.h"

#include "base/MacErrors.h"
#include "text/UCCollatorCache.h"

#include <unicode/normalizer2.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <climits>

namespace {

bool IsWidthVariant(char16_t c) { return c == 0x3000 || (c >= 0xFF00 && c <= 0xFFEF); }

// Half-width and full-width forms (and the ideographic space) become their
// ordinary forms; nothing else is touched.
const icu::Normalizer2* WidthFolder(UErrorCode& status) {
    static UErrorCode made = U_ZERO_ERROR;
    static const icu::Normalizer2* folder = [] {
        const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(made);
        static icu::UnicodeSet widthForms(u"[\\u3000\\uFF00-\\uFFEF]", made);
        if (U_FAILURE(made))
            return static_cast<const icu::Normalizer2*>(nullptr);
        widthForms.freeze();
        return static_cast<const icu::Normalizer2*>(new icu::FilteredNormalizer2(*nfkc, widthForms));
    }();
    if (U_FAILURE(made))
        status = made;
    return folder;
}

icu::UnicodeString Text(const UniChar* units, UniCharCount count) {
    icu::UnicodeString text;
    if (count == 0)
        return text;
    char16_t* buffer = text.getBuffer(int32_t(count));
    for (UniCharCount i = 0; i < count; ++i)
        buffer[i] = char16_t(units[i]);
    text.releaseBuffer(int32_t(count));
    return text;
}

icu::UnicodeString FoldWidth(const icu::UnicodeString& text, UErrorCode& status) {
    bool any = false;
    for (int32_t i = 0; i < text.length() && !any; ++i)
        any = IsWidthVariant(text.charAt(i));
    if (!any)
        return text;
    const icu::Normalizer2* folder = WidthFolder(status);
    return folder ? folder->normalize(text, status) : text;
}

// Texts that collate the same but are spelled with different compositions of
// the same letters: a minor difference in code-unit order.
SInt32 CompositionOrder(const icu::UnicodeString& a, const icu::UnicodeString& b, UErrorCode& status) {
    if (a == b)
        return 0;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || nfd->normalize(a, status) != nfd->normalize(b, status))
        return 0;
    return a.compareCodePointOrder(b) < 0 ? -1 : 1;
}

SInt32 Compare(const UCCollatorSet& set, const icu::UnicodeString& a, const icu::UnicodeString& b,
               UErrorCode& status) {
    UCollationResult full = ucol_strcoll(set.full, a.getBuffer(), a.length(), b.getBuffer(), b.length());
    if (full == UCOL_EQUAL)
        return set.composeSensitive ? CompositionOrder(a, b, status) : 0;
    UCollationResult major = ucol_strcoll(set.major, a.getBuffer(), a.length(), b.getBuffer(), b.length());
    SInt32 magnitude = major == UCOL_EQUAL ? 1 : 2;
    return full == UCOL_LESS ? -magnitude : magnitude;
}

OSStatus StatusFor(UErrorCode status) { return status == U_MEMORY_ALLOCATION_ERROR ? memFullErr : paramErr; }

} // namespace

OSStatus UCCompareTextDefault(UCCollateOptions options, const UniChar* text1, UniCharCount len1,
                              const UniChar* text2, UniCharCount len2, Boolean* equivalent, SInt32* order) {
    if ((!text1 && len1 > 0) || (!text2 && len2 > 0) || len1 > INT32_MAX || len2 > INT32_MAX)
        return paramErr;
    UErrorCode status = U_ZERO_ERROR;
    const UCCollatorSet* set = UCCollatorCache::Shared().Get(options, status);
    if (!set)
        return StatusFor(status);
    icu::UnicodeString a = Text(text1, len1);
    icu::UnicodeString b = Text(text2, len2);
    if (set->foldWidth) {
        a = FoldWidth(a, status);
        b = FoldWidth(b, status);
    }
    SInt32 result = U_SUCCESS(status) ? Compare(*set, a, b, status) : 0;
    if (U_FAILURE(status))
        return StatusFor(status);
    if (equivalent)
        *equivalent = result == 0;
    if (order)
        *order = result;
    return noErr;
}

#include "text/UCCollatorCache.h"

namespace {

constexpr UCCollateOptions kKnownOptions =
    kUCCollateComposeInsensitiveMask | kUCCollateWidthInsensitiveMask | kUCCollateCaseInsensitiveMask |
    kUCCollateDiacritInsensitiveMask | kUCCollatePunctuationSignificantMask | kUCCollateDigitsOverrideMask |
    kUCCollateDigitsAsNumberMask;

bool Has(UCCollateOptions options, UCCollateOptions mask) { return (options & mask) == mask; }

UColAttributeValue StrengthFor(UCCollateOptions options) {
    if (Has(options, kUCCollateDiacritInsensitiveMask))
        return UCOL_PRIMARY;
    if (Has(options, kUCCollateCaseInsensitiveMask))
        return UCOL_SECONDARY;
    return UCOL_TERTIARY;
}

} // namespace

UCCollatorSet::~UCCollatorSet() {
    if (full)
        ucol_close(full);
    if (major)
        ucol_close(major);
}

UCCollatorCache& UCCollatorCache::Shared() {
    static UCCollatorCache cache;
    return cache;
}

const UCCollatorSet* UCCollatorCache::Get(UCCollateOptions options, UErrorCode& status) {
    options &= kKnownOptions;
    std::lock_guard<std::mutex> hold(fLock);
    auto found = fSets.find(options);
    if (found != fSets.end())
        return found->second.get();
    std::unique_ptr<UCCollatorSet> made = Make(options, status);
    if (!made)
        return nullptr;
    return fSets.emplace(options, std::move(made)).first->second.get();
}

std::unique_ptr<UCCollatorSet> UCCollatorCache::Make(UCCollateOptions options, UErrorCode& status) {
    auto set = std::make_unique<UCCollatorSet>();
    set->full = OpenCollator(options, false, status);
    set->major = OpenCollator(options, true, status);
    if (U_FAILURE(status))
        return nullptr;
    set->foldWidth = Has(options, kUCCollateWidthInsensitiveMask) && StrengthFor(options) == UCOL_TERTIARY;
    set->composeSensitive = !Has(options, kUCCollateComposeInsensitiveMask);
    return set;
}

UCollator* UCCollatorCache::OpenCollator(UCCollateOptions options, bool majorOnly, UErrorCode& status) {
    if (U_FAILURE(status))
        return nullptr;
    UCollator* collator = ucol_open("", &status);
    if (U_FAILURE(status))
        return nullptr;
    UColAttributeValue strength = StrengthFor(options);
    bool caseLevel = strength == UCOL_PRIMARY && !Has(options, kUCCollateCaseInsensitiveMask);
    if (majorOnly) {
        strength = strength == UCOL_PRIMARY ? UCOL_PRIMARY : UCOL_SECONDARY;
        caseLevel = false;
    }
    bool numeric = Has(options, kUCCollateDigitsOverrideMask | kUCCollateDigitsAsNumberMask);
    bool punctuation = Has(options, kUCCollatePunctuationSignificantMask);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, strength, &status);
    ucol_setAttribute(collator, UCOL_CASE_LEVEL, caseLevel ? UCOL_ON : UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, punctuation ? UCOL_NON_IGNORABLE : UCOL_SHIFTED,
                      &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

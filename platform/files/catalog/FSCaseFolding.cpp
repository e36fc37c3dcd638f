/*
 * Decides whether two names are the same on a volume that ignores case. Each name is decoded to
 * UTF-16, decomposed and then case-folded; U+00C9 and e followed by U+0301 thus both end as e and
 * U+0301.
 */
#include "files/catalog/FSCaseFolding.h"

#include "files/catalog/FSNameCodec.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

namespace {

std::u16string Folded(const std::string& name) {
    std::u16string units = FSNameCodec::Decode(name);
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status)) return units;
    // One unit can decompose into four, as U+1F82 does, so four times the length is enough.
    std::u16string decomposed(units.size() * 4 + 4, u'\0');
    int32_t n = unorm2_normalize(nfd, units.data(), int32_t(units.size()), decomposed.data(),
                                 int32_t(decomposed.size()), &status);
    if (U_FAILURE(status)) return units;
    decomposed.resize(size_t(n));
    std::u16string folded(decomposed.size() * 3 + 4, u'\0');
    status = U_ZERO_ERROR;
    n = u_strFoldCase(folded.data(), int32_t(folded.size()), decomposed.data(), int32_t(decomposed.size()),
                      U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) return decomposed;
    folded.resize(size_t(n));
    return folded;
}

} // namespace

bool FSCaseFolding::SameName(const std::string& a, const std::string& b) {
    return a == b || Folded(a) == Folded(b);
}

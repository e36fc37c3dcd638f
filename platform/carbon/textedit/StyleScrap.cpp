/*
 * Converts between style runs and the 'styl' record, a count followed by a table of elements. Read
 * checks the whole record and answers either all its runs or nothing, so callers can fall back to
 * plain text. Make writes the same form, adding line measures from TextFonts.
 */
#include "carbon/textedit/StyleScrap.h"

#include "base/MacMemory.h"
#include "carbon/textedit/TextFonts.h"

#include <cstddef>
#include <cstring>

namespace textedit_internal {

std::optional<std::vector<StyleRun>> StyleScrap::Read(const void* data, Size size, SInt32 textLength) {
    constexpr Size kHead = offsetof(StScrpRec, scrpStyleTab);
    if (!data || size < kHead) return std::nullopt;
    StScrpRec head;
    // Copies the count alone, as the data may end before the first element.
    std::memcpy(&head, data, size_t(kHead));
    // Three runs need 2 + 3 × 20 = 62 bytes; extra bytes after the table do no harm.
    if (head.scrpNStyles < 1 || kHead + Size(head.scrpNStyles) * Size(sizeof(ScrpSTElement)) > size)
        return std::nullopt;
    std::vector<StyleRun> runs;
    const char* bytes = static_cast<const char*>(data) + kHead;
    for (short i = 0; i < head.scrpNStyles; ++i) {
        ScrpSTElement e;
        std::memcpy(&e, bytes + size_t(i) * sizeof e, sizeof e);
        SInt32 floor = runs.empty() ? 0 : runs.back().start;
        // Starts may repeat but not fall, and the first may not be negative. A start equal to
        // textLength passes; StyleRuns::Insert drops such a run when given the same length.
        if (e.scrpStartChar < floor || e.scrpStartChar > textLength) return std::nullopt;
        runs.push_back(StyleRun{e.scrpStartChar, TextStyle{e.scrpFont, e.scrpFace, e.scrpSize, e.scrpColor}});
    }
    return runs;
}

std::optional<std::vector<StyleRun>> StyleScrap::Read(StScrpHandle styles, SInt32 textLength) {
    if (!styles || !*styles) return std::nullopt;
    return Read(*styles, GetHandleSize(reinterpret_cast<Handle>(styles)), textLength);
}

StScrpHandle StyleScrap::Make(const std::vector<StyleRun>& runs) {
    constexpr Size kHead = offsetof(StScrpRec, scrpStyleTab);
    Handle h = NewHandleClear(kHead + Size(runs.size() * sizeof(ScrpSTElement)));
    if (!h) return nullptr;
    StScrpHandle scrap = reinterpret_cast<StScrpHandle>(h);
    (**scrap).scrpNStyles = short(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        const TextStyle& s = runs[i].style;
        FontMeasures m = TextFonts::MeasuresOf(s);
        // The filler byte is compared with the rest of a run's head, so it is
        // always zero.
        ScrpSTElement e;
        std::memset(&e, 0, sizeof e);
        e.scrpStartChar = runs[i].start;
        // Height and ascent are there for other readers of the scrap: Read takes neither back.
        e.scrpHeight = m.Height();
        e.scrpAscent = m.ascent;
        e.scrpFont = s.tsFont;
        e.scrpFace = s.tsFace;
        e.scrpSize = s.tsSize;
        e.scrpColor = s.tsColor;
        std::memcpy(*h + kHead + i * sizeof e, &e, sizeof e);
    }
    return scrap;
}

} // namespace textedit_internal

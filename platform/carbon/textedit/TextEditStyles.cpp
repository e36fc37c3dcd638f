// The styles of multi-style records.
#include "carbon/textedit/StyleScrap.h"
#include "carbon/textedit/TextEngine.h"
#include "carbon/textedit/TextFonts.h"

#include <algorithm>

using textedit_internal::StyleRun;
using textedit_internal::StyleScrap;
using textedit_internal::TextEngine;
using textedit_internal::TextFonts;

namespace {

bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// At an insertion point the answer is one run holding the insertion style, so callers can treat a
// caret like a selection and rely on a first run.
std::vector<StyleRun> SelectedRuns(TextEngine& engine) {
    const TERec& r = engine.Rec();
    if (r.selStart == r.selEnd) return {StyleRun{0, engine.InsertionStyle()}};
    return engine.Runs().RunsIn(r.selStart, r.selEnd);
}

// Starts with every bit set and keeps the bits that all runs share: bold with italic (3) and bold
// alone (1) give 1.
StyleField CommonFace(const std::vector<StyleRun>& runs) {
    StyleField common = 0xFF;
    for (const StyleRun& run : runs) common &= run.style.tsFace;
    return common;
}

// The change TESetStyle makes to one run; toggled face bits are switched off
// only where the whole selection has them.
void ChangeStyle(TextStyle& style, short mode, const TextStyle& to, StyleField common) {
    if (mode & doFont) style.tsFont = to.tsFont;
    if (mode & doFace) {
        // A plain face has no bits to toggle, so it replaces the old face even with doToggle.
        if (!(mode & doToggle) || to.tsFace == 0) style.tsFace = to.tsFace;
        else style.tsFace = StyleField((style.tsFace & ~to.tsFace) | (to.tsFace & ~common));
    }
    // addSize wins over doSize. A size of 0 counts as 12 points, so adding 2 gives 14, and a large
    // negative step stops at 1.
    if (mode & addSize) style.tsSize = short(std::max(1, TextFonts::PointsOf(style.tsSize) + to.tsSize));
    else if (mode & doSize) style.tsSize = to.tsSize;
    if (mode & doColor) style.tsColor = to.tsColor;
}

// Changed doesn't lay out the text, so Recalc must come first for scrolling and drawing to use the
// new lines.
void Restyle(TextEngine& engine, Boolean fRedraw) {
    engine.Recalc();
    if (fRedraw) engine.Changed();
}

} // namespace

void TESetStyle(short mode, const TextStyle* newStyle, Boolean fRedraw, TEHandle hTE) {
    if (!hTE || !newStyle || !TextEngine::Of(hTE).Styled()) return;
    TextEngine& engine = TextEngine::Of(hTE);
    const TERec& r = **hTE;
    // Taken once, before any run changes; if it were worked out again during Apply, runs already
    // toggled would alter the result for the later ones.
    StyleField common = CommonFace(SelectedRuns(engine));
    if (r.selStart == r.selEnd) {
        TextStyle pending = engine.InsertionStyle();
        ChangeStyle(pending, mode, *newStyle, common);
        // No text changes here: the style waits in the engine until Replace uses it or Select
        // moves the selection.
        engine.fInsertionStyle = pending;
        return;
    }
    engine.Runs().Apply(r.selStart, r.selEnd,
                        [&](TextStyle& style) { ChangeStyle(style, mode, *newStyle, common); });
    Restyle(engine, fRedraw);
}

void TEGetStyle(short offset, TextStyle* theStyle, short* lineHeight, short* fontAscent, TEHandle hTE) {
    if (!hTE) return;
    TextEngine& engine = TextEngine::Of(hTE);
    // The runs of an unstyled record are a copy of its font fields, which a program may have set
    // directly; Recalc brings them up to date before they are read.
    if (!engine.Styled()) engine.Recalc();
    TextStyle style = engine.Runs().StyleAt(offset);
    if (theStyle) *theStyle = style;
    textedit_internal::FontMeasures m = TextFonts::MeasuresOf(style);
    // A positive lineHeight in the record overrides the font's measures, as it does in layout.
    // Styled records start with -1 and so report the measures of the style at offset.
    bool fixed = (**hTE).lineHeight > 0;
    if (lineHeight) *lineHeight = fixed ? (**hTE).lineHeight : m.Height();
    if (fontAscent) *fontAscent = fixed ? (**hTE).fontAscent : m.ascent;
}

// Clears from mode the attributes that vary over the selection and returns true if none had to be
// cleared. Font, size and colour in aStyle come from the first run, and the face holds the shared
// bits.
Boolean TEContinuousStyle(short* mode, TextStyle* aStyle, TEHandle hTE) {
    if (!hTE || !mode || !aStyle) return false;
    TextEngine& engine = TextEngine::Of(hTE);
    if (!engine.Styled()) engine.Recalc();
    std::vector<StyleRun> runs = SelectedRuns(engine);
    const TextStyle& first = runs.front().style;
    short asked = *mode, kept = asked;
    StyleField common = CommonFace(runs);
    for (const StyleRun& run : runs) {
        if (run.style.tsFont != first.tsFont) kept &= ~doFont;
        if (run.style.tsSize != first.tsSize) kept &= ~doSize;
        if (!SameColor(run.style.tsColor, first.tsColor)) kept &= ~doColor;
        // Differing faces still count as continuous while they share a bit: 3 and 1 keep doFace
        // and report 1, but 1 and 2 share nothing and lose it.
        if (run.style.tsFace != first.tsFace && common == 0) kept &= ~doFace;
    }
    *aStyle = TextStyle{first.tsFont, common, first.tsSize, first.tsColor};
    *mode = kept;
    return kept == asked;
}

// Counts runs, not distinct styles, so a style that returns after another is counted again.
SInt32 TENumStyles(SInt32 rangeStart, SInt32 rangeEnd, TEHandle hTE) {
    if (!hTE) return 0;
    return SInt32(TextEngine::Of(hTE).Runs().RunsIn(rangeStart, rangeEnd).size());
}

StScrpHandle TEGetStyleScrapHandle(TEHandle hTE) {
    if (!hTE) return nullptr;
    TextEngine& engine = TextEngine::Of(hTE);
    if (!engine.Styled()) engine.Recalc();
    return StyleScrap::Make(SelectedRuns(engine));
}

void TEUseStyleScrap(SInt32 rangeStart, SInt32 rangeEnd, StScrpHandle newStyles, Boolean fRedraw, TEHandle hTE) {
    if (!hTE || !TextEngine::Of(hTE).Styled()) return;
    TextEngine& engine = TextEngine::Of(hTE);
    rangeStart = std::clamp<SInt32>(rangeStart, 0, (**hTE).teLength);
    // The lower bound is the pinned start, so a reversed range becomes empty.
    rangeEnd = std::clamp<SInt32>(rangeEnd, rangeStart, (**hTE).teLength);
    auto runs = StyleScrap::Read(newStyles, rangeEnd - rangeStart);
    if (!runs) return;
    for (size_t i = 0; i < runs->size(); ++i) {
        // Run starts are relative to rangeStart. A run ends where the next begins, and the last
        // one ends with the range.
        SInt32 end = i + 1 < runs->size() ? (*runs)[i + 1].start : rangeEnd - rangeStart;
        const TextStyle& style = (*runs)[i].style;
        engine.Runs().Apply(rangeStart + (*runs)[i].start, rangeStart + end, [&](TextStyle& s) { s = style; });
    }
    Restyle(engine, fRedraw);
}

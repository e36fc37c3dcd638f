/*
 * Keeps the styles of a text as a sorted list of runs, each reaching to the start of the next.
 * Insert and Apply split runs at the edges they work on, Delete moves starts together, and Merge
 * then restores the rules that the lookups rely on. fLength is the number of bytes the runs cover,
 * so the text and its runs must be edited in step.
 */
#include "carbon/textedit/StyleRuns.h"

#include <algorithm>

namespace textedit_internal {

bool SameStyle(const TextStyle& a, const TextStyle& b) {
    return a.tsFont == b.tsFont && a.tsFace == b.tsFace && a.tsSize == b.tsSize && a.tsColor.red == b.tsColor.red &&
           a.tsColor.green == b.tsColor.green && a.tsColor.blue == b.tsColor.blue;
}

StyleRuns::StyleRuns(const TextStyle& style) {
    fRuns.push_back(StyleRun{0, style});
}

// Finds the first run that starts after offset and steps back one: with starts 0, 5 and 9, offset
// 5 gives index 1.
size_t StyleRuns::RunIndexAt(SInt32 offset) const {
    auto after = std::upper_bound(fRuns.begin(), fRuns.end(), offset,
                                  [](SInt32 o, const StyleRun& r) { return o < r.start; });
    return after == fRuns.begin() ? 0 : size_t(after - fRuns.begin() - 1);
}

const TextStyle& StyleRuns::StyleAt(SInt32 offset) const {
    // An empty text gives -1 here, which the next line lifts to 0, so its one run answers.
    if (offset >= fLength) offset = fLength - 1;
    return fRuns[RunIndexAt(std::max<SInt32>(offset, 0))].style;
}

std::vector<StyleRun> StyleRuns::RunsIn(SInt32 start, SInt32 end) const {
    std::vector<StyleRun> runs;
    if (end <= start) {
        runs.push_back(StyleRun{0, StyleAt(start)});
        return runs;
    }
    // The first run may begin before start and is cut to 0: runs at 0, 5 and 9 over [3, 7) give
    // starts 0 and 2.
    for (size_t i = RunIndexAt(start); i < fRuns.size() && fRuns[i].start < end; ++i)
        runs.push_back(StyleRun{std::max(fRuns[i].start, start) - start, fRuns[i].style});
    return runs;
}

// Makes a run begin at offset, so that changes can stop there.
void StyleRuns::SplitAt(SInt32 offset) {
    if (offset <= 0 || offset >= fLength) return;
    size_t i = RunIndexAt(offset);
    if (fRuns[i].start == offset) return;
    fRuns.insert(fRuns.begin() + long(i) + 1, StyleRun{offset, fRuns[i].style});
}

void StyleRuns::Merge() {
    std::vector<StyleRun> merged;
    for (const StyleRun& run : fRuns) {
        if (fLength > 0 && run.start >= fLength) break;
        // Of runs that start together, only the last one covers any bytes.
        while (!merged.empty() && merged.back().start == run.start) merged.pop_back();
        if (merged.empty() || !SameStyle(merged.back().style, run.style)) merged.push_back(run);
    }
    if (merged.empty()) merged.push_back(fRuns.back());
    merged.front().start = 0;
    fRuns = std::move(merged);
}

void StyleRuns::Insert(SInt32 offset, SInt32 length, const std::vector<StyleRun>& runs) {
    if (length <= 0 || runs.empty()) return;
    offset = std::clamp<SInt32>(offset, 0, fLength);
    std::vector<StyleRun> added;
    for (const StyleRun& run : runs)
        if (run.start < length) added.push_back(StyleRun{offset + std::max<SInt32>(run.start, 0), run.style});
    std::stable_sort(added.begin(), added.end(), [](const StyleRun& a, const StyleRun& b) { return a.start < b.start; });
    // New bytes ahead of the earliest run take the style of the first run given, as do all of them
    // when no run starts within length.
    if (added.empty() || added.front().start != offset) added.insert(added.begin(), StyleRun{offset, runs.front().style});
    if (fLength == 0) {
        fRuns = std::move(added);
    } else {
        // Splitting lets the tail of the run around offset move on its own. With A at 0 and B at
        // 4, inserting 3 bytes of C at 6 gives A at 0, B at 4, C at 6 and B again at 9.
        SplitAt(offset);
        for (StyleRun& run : fRuns)
            if (run.start >= offset) run.start += length;
        auto at = std::lower_bound(fRuns.begin(), fRuns.end(), offset + length,
                                   [](const StyleRun& r, SInt32 o) { return r.start < o; });
        fRuns.insert(at, added.begin(), added.end());
    }
    fLength += length;
    Merge();
}

void StyleRuns::Delete(SInt32 start, SInt32 end) {
    start = std::clamp<SInt32>(start, 0, fLength);
    end = std::clamp<SInt32>(end, start, fLength);
    if (end == start) return;
    SInt32 removed = end - start;
    // Copied before the starts move, so that an emptied text keeps the style of its first byte.
    TextStyle lastStyle = StyleAt(start);
    for (StyleRun& run : fRuns) {
        // Deleting [3, 7) from runs at 0, 5 and 9 leaves starts 0, 3 and 5. Runs that fall
        // together on start are sorted out by Merge, which keeps the last.
        if (run.start >= end) run.start -= removed;
        else if (run.start > start) run.start = start;
    }
    fLength -= removed;
    if (fLength == 0) {
        fRuns.assign(1, StyleRun{0, lastStyle});
        return;
    }
    Merge();
}

void StyleRuns::Apply(SInt32 start, SInt32 end, const std::function<void(TextStyle&)>& change) {
    start = std::clamp<SInt32>(start, 0, fLength);
    end = std::clamp<SInt32>(end, start, fLength);
    if (end == start) return;
    // With a run beginning at both edges, the change below touches no byte outside the range.
    SplitAt(start);
    SplitAt(end);
    for (StyleRun& run : fRuns)
        if (run.start >= start && run.start < end) change(run.style);
    Merge();
}

void StyleRuns::Reset(const TextStyle& style, SInt32 length) {
    fRuns.assign(1, StyleRun{0, style});
    fLength = std::max<SInt32>(length, 0);
}

} // namespace textedit_internal

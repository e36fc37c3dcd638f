// The style runs of a record's text: each run starts at a byte offset and
// holds one style up to the next run. The first run starts at 0; no run is
// empty, except the one run of an empty text; adjacent runs never share a
// style.
#pragma once

#include "carbon/textedit/TextEdit.h"

#include <functional>
#include <vector>

namespace textedit_internal {

bool SameStyle(const TextStyle& a, const TextStyle& b);

struct StyleRun {
    SInt32 start;
    TextStyle style;
};

class StyleRuns {
public:
    explicit StyleRuns(const TextStyle& style);

    // The style of the byte at offset; at the end, of the last byte.
    const TextStyle& StyleAt(SInt32 offset) const;
    // The runs that cover [start, end), starts relative to start; one run for
    // an empty range.
    std::vector<StyleRun> RunsIn(SInt32 start, SInt32 end) const;
    // New bytes at offset, in runs whose starts are relative to offset.
    void Insert(SInt32 offset, SInt32 length, const std::vector<StyleRun>& runs);
    void Delete(SInt32 start, SInt32 end);
    // Changes the style of every run over [start, end).
    void Apply(SInt32 start, SInt32 end, const std::function<void(TextStyle&)>& change);
    void Reset(const TextStyle& style, SInt32 length);
    const std::vector<StyleRun>& Runs() const { return fRuns; }
    SInt32 Length() const { return fLength; }

private:
    size_t RunIndexAt(SInt32 offset) const;
    void SplitAt(SInt32 offset);
    void Merge();

    std::vector<StyleRun> fRuns;
    SInt32 fLength = 0;
};

} // namespace textedit_internal

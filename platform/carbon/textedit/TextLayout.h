// The lines of a record's text as Pango breaks them. Each Mac Roman byte is
// one character; a return ends a paragraph. Each paragraph has its own Pango
// layout, kept from one build to the next while its bytes, styles and width
// stay the same, so that an edit lays out again only what it touched. Lines
// keep their own height and ascent (the tallest style on them, or the
// record's fixed height) and their place from the destination's top-left.
#pragma once

#include "carbon/textedit/StyleRuns.h"

#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace textedit_internal {

struct TextLine {
    SInt32 start;
    SInt32 end;  // the next line's start, or the text's end
    int top;
    short height;
    short ascent;
    int left;    // where its text begins, after alignment
    int width;
    bool endsWithReturn;
    size_t paragraph;
    int pangoLine;
};

struct LayoutInput {
    const char* bytes;
    SInt32 length;
    const StyleRuns* runs;
    bool colours;     // each run in its own colour, else the port's
    int breakWidth;   // 0 or less: only returns break lines
    int destWidth;
    short just;
    short fixedHeight; // 0 or less: each line as tall as its styles
    short fixedAscent;
};

struct Paragraph {
    struct Unref {
        void operator()(PangoLayout* layout) const { g_object_unref(layout); }
    };
    SInt32 start = 0;
    std::unique_ptr<PangoLayout, Unref> layout;
    std::vector<int> indexOfByte; // one more than its bytes
};

class TextLayout {
public:
    void Build(const LayoutInput& input);
    // Every line, the empty one after a final return included: never empty.
    const std::vector<TextLine>& Lines() const { return fLines; }
    size_t LineOf(SInt32 offset) const;
    size_t LineAtV(int v) const;
    // From the destination's left edge.
    int XOf(SInt32 offset) const;
    SInt32 OffsetAt(size_t line, int x) const;
    // The byte whose glyph lies under x (the line's last one past its end).
    SInt32 ByteAt(size_t line, int x) const;
    int TotalHeight() const;
    // The line's glyphs with their baseline at (left, baseline).
    void DrawLine(cairo_t* cr, size_t line, double left, double baseline) const;

private:
    Paragraph LayOut(const LayoutInput& input, SInt32 start, SInt32 end, const std::string& key);
    void AddLines(const LayoutInput& input, size_t index, SInt32 end);
    void MeasureLine(const LayoutInput& input, TextLine& line) const;
    PangoLayoutLine* PangoLineOf(size_t line) const;
    // x from the line's own left to a byte of the text.
    SInt32 Hit(size_t line, int x, bool trailing) const;

    std::vector<Paragraph> fParagraphs;
    std::vector<std::string> fOldKeys;
    std::unordered_multimap<std::string, Paragraph> fSpare;
    std::vector<TextLine> fLines;
};

} // namespace textedit_internal

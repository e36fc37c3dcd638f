// The lines of a record's text as Pango breaks them. Each Mac Roman byte is
// one character; a return ends a paragraph. Lines keep their own height and
// ascent (the tallest style on them, or the record's fixed height) and their
// place from the destination rectangle's top-left.
#pragma once

#include "carbon/textedit/StyleRuns.h"

#include <pango/pangocairo.h>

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

class TextLayout {
public:
    TextLayout() = default;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;
    ~TextLayout();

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
    void MapBytes(const char* bytes, SInt32 length);
    void SetAttributes(const LayoutInput& input);
    void MeasureLine(const LayoutInput& input, TextLine& line) const;
    SInt32 ByteOf(int index) const;
    int IndexOf(SInt32 offset) const { return fIndexOfByte[size_t(offset)]; }

    PangoLayout* fLayout = nullptr;
    std::vector<int> fIndexOfByte;
    std::vector<TextLine> fLines;
};

} // namespace textedit_internal

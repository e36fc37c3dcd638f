#include "carbon/textedit/TextLayout.h"

#include "carbon/textedit/TextFonts.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <string>

namespace textedit_internal {

namespace {

constexpr char kReturn = 13;
constexpr UInt8 kTab = 9;
// Other control characters show as their pictures, so that none of them
// (the line feed above all) breaks a line.
constexpr UniChar kControlPictures = 0x2400;
// Returns become paragraph separators: Pango breaks there, and a line feed
// (no line end here) cannot join them into one break.
constexpr const char* kParagraphSeparator = "\xE2\x80\xA9";

void AppendUTF8(std::string& out, UniChar u) {
    char buffer[4];
    gint n = g_unichar_to_utf8(gunichar(u), buffer);
    out.append(buffer, size_t(n));
}

PangoAttribute* Spanning(PangoAttribute* attribute, int start, int end) {
    attribute->start_index = guint(start);
    attribute->end_index = guint(end);
    return attribute;
}

} // namespace

TextLayout::~TextLayout() {
    if (fLayout) g_object_unref(fLayout);
}

void TextLayout::MapBytes(const char* bytes, SInt32 length) {
    std::string utf8;
    fIndexOfByte.assign(size_t(length) + 1, 0);
    for (SInt32 i = 0; i < length; ++i) {
        fIndexOfByte[size_t(i)] = int(utf8.size());
        UInt8 b = UInt8(bytes[i]);
        if (b == kReturn) utf8 += kParagraphSeparator;
        else if (b < 32 && b != kTab) AppendUTF8(utf8, UniChar(kControlPictures + b));
        else AppendUTF8(utf8, MacRomanToUnicode(b));
    }
    fIndexOfByte[size_t(length)] = int(utf8.size());
    pango_layout_set_text(fLayout, utf8.data(), int(utf8.size()));
}

void TextLayout::SetAttributes(const LayoutInput& input) {
    PangoAttrList* list = pango_attr_list_new();
    const std::vector<StyleRun>& runs = input.runs->Runs();
    for (size_t i = 0; i < runs.size(); ++i) {
        SInt32 end = i + 1 < runs.size() ? runs[i + 1].start : input.length;
        int from = IndexOf(std::min(runs[i].start, input.length)), to = IndexOf(std::min(end, input.length));
        const TextStyle& style = runs[i].style;
        PangoFontDescription* description = TextFonts::DescriptionOf(style);
        pango_attr_list_insert(list, Spanning(pango_attr_font_desc_new(description), from, to));
        pango_font_description_free(description);
        if (style.tsFace & underline)
            pango_attr_list_insert(list, Spanning(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), from, to));
        if (style.tsFace & (condense | extend)) {
            int spacing = (style.tsFace & condense) ? -PANGO_SCALE : PANGO_SCALE;
            pango_attr_list_insert(list, Spanning(pango_attr_letter_spacing_new(spacing), from, to));
        }
        if (input.colours) {
            const RGBColor& c = style.tsColor;
            pango_attr_list_insert(list, Spanning(pango_attr_foreground_new(c.red, c.green, c.blue), from, to));
        }
    }
    pango_layout_set_attributes(fLayout, list);
    pango_attr_list_unref(list);
}

void TextLayout::MeasureLine(const LayoutInput& input, TextLine& line) const {
    if (input.fixedHeight > 0) {
        line.height = input.fixedHeight;
        line.ascent = input.fixedAscent;
        return;
    }
    short ascent = 0, below = 0;
    SInt32 last = std::max(line.end, line.start + 1);
    for (const StyleRun& run : input.runs->RunsIn(line.start, std::min(last, input.length))) {
        FontMeasures m = TextFonts::MeasuresOf(run.style);
        ascent = std::max(ascent, m.ascent);
        below = std::max(below, short(m.descent + m.leading));
    }
    line.ascent = ascent;
    line.height = short(ascent + below);
}

void TextLayout::Build(const LayoutInput& input) {
    if (fLayout) g_object_unref(fLayout);
    fLayout = pango_layout_new(TextFonts::Context());
    MapBytes(input.bytes, input.length);
    SetAttributes(input);
    pango_layout_set_width(fLayout, input.breakWidth > 0 ? input.breakWidth * PANGO_SCALE : -1);
    pango_layout_set_wrap(fLayout, PANGO_WRAP_WORD_CHAR);
    fLines.clear();
    int count = pango_layout_get_line_count(fLayout), top = 0;
    for (int i = 0; i < count; ++i) {
        PangoLayoutLine* pangoLine = pango_layout_get_line_readonly(fLayout, i);
        TextLine line{ByteOf(pangoLine->start_index), input.length, top, 0, 0, 0, 0, false};
        if (!fLines.empty()) fLines.back().end = line.start;
        PangoRectangle logical;
        pango_layout_line_get_pixel_extents(pangoLine, nullptr, &logical);
        line.width = logical.width;
        int room = input.destWidth - line.width;
        line.left = input.just == teCenter ? room / 2 : input.just == teFlushRight ? room : 0;
        fLines.push_back(line);
    }
    for (TextLine& line : fLines) {
        line.top = top;
        line.endsWithReturn = line.end > line.start && input.bytes[line.end - 1] == kReturn;
        MeasureLine(input, line);
        top += line.height;
    }
}

SInt32 TextLayout::ByteOf(int index) const {
    auto after = std::upper_bound(fIndexOfByte.begin(), fIndexOfByte.end(), index);
    return SInt32(after - fIndexOfByte.begin()) - 1;
}

size_t TextLayout::LineOf(SInt32 offset) const {
    auto after = std::upper_bound(fLines.begin(), fLines.end(), offset,
                                  [](SInt32 o, const TextLine& l) { return o < l.start; });
    return after == fLines.begin() ? 0 : size_t(after - fLines.begin() - 1);
}

size_t TextLayout::LineAtV(int v) const {
    auto after = std::upper_bound(fLines.begin(), fLines.end(), v,
                                  [](int y, const TextLine& l) { return y < l.top; });
    return after == fLines.begin() ? 0 : size_t(after - fLines.begin() - 1);
}

int TextLayout::XOf(SInt32 offset) const {
    size_t i = LineOf(offset);
    int x = 0;
    pango_layout_line_index_to_x(pango_layout_get_line_readonly(fLayout, int(i)), IndexOf(offset), 0, &x);
    return fLines[i].left + x / PANGO_SCALE;
}

SInt32 TextLayout::OffsetAt(size_t line, int x) const {
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(pango_layout_get_line_readonly(fLayout, int(line)), (x - fLines[line].left) * PANGO_SCALE,
                                 &index, &trailing);
    SInt32 offset = ByteOf(index) + (trailing > 0 ? 1 : 0);
    const TextLine& l = fLines[line];
    return std::clamp(offset, l.start, l.endsWithReturn ? l.end - 1 : l.end);
}

SInt32 TextLayout::ByteAt(size_t line, int x) const {
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(pango_layout_get_line_readonly(fLayout, int(line)), (x - fLines[line].left) * PANGO_SCALE,
                                 &index, &trailing);
    return std::clamp(ByteOf(index), fLines[line].start, std::max(fLines[line].start, fLines[line].end - 1));
}

int TextLayout::TotalHeight() const {
    return fLines.back().top + fLines.back().height;
}

void TextLayout::DrawLine(cairo_t* cr, size_t line, double left, double baseline) const {
    cairo_move_to(cr, left + fLines[line].left, baseline);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(fLayout, int(line)));
}

} // namespace textedit_internal

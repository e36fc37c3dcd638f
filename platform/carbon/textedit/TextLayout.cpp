/*
 * Breaks a record's text into paragraphs at returns, has Pango lay each one out, and gathers the
 * resulting lines into one list with offsets, positions and heights. Build does this in two
 * passes: the first makes paragraphs and lines, the second measures the lines and stacks them from
 * the top. Paragraphs that haven't changed since the last Build are reused by key. The other
 * methods search the finished list to turn offsets into positions and back, and so need a Build
 * first. Record offsets count Mac Roman bytes while Pango counts UTF-8 bytes; each paragraph's
 * indexOfByte translates between them.
 */
#include "carbon/textedit/TextLayout.h"

#include "carbon/textedit/TextFonts.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>

namespace textedit_internal {

namespace {

constexpr char kReturn = 13;
constexpr UInt8 kTab = 9;
// Other control characters show as their pictures, so that none of them
// (the line feed above all) breaks a line.
constexpr UniChar kControlPictures = 0x2400;
// Pango takes long to break a long word between characters when it may also
// break between words; a paragraph with such a word breaks between
// characters only.
constexpr SInt32 kLongWord = 256;

// A UniChar has 16 bits and needs at most three bytes of UTF-8, so the buffer is large enough.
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

// Counts the bytes since the last space or tab; a word of 256 passes and one of 257 doesn't.
bool HasLongWord(const char* bytes, SInt32 length) {
    SInt32 word = 0;
    for (SInt32 i = 0; i < length; ++i) {
        word = (bytes[i] == ' ' || bytes[i] == kTab) ? 0 : word + 1;
        if (word > kLongWord) return true;
    }
    return false;
}

// What makes a paragraph's layout: its bytes, its runs and how it breaks.
std::string KeyOf(const LayoutInput& input, SInt32 start, SInt32 end) {
    std::string key = end > start ? std::string(input.bytes + start, size_t(end - start)) : std::string();
    // Colours and break width are part of the layout, so they belong in the key. Alignment and
    // fixed heights don't, since AddLines and MeasureLine apply them afresh at each Build.
    key.push_back(input.colours ? 'c' : 'p');
    key.append(reinterpret_cast<const char*>(&input.breakWidth), sizeof input.breakWidth);
    // The range covers at least one character, so that an empty paragraph's key also depends on a
    // style. Run starts are relative to the paragraph, so one that has only moved keeps its key.
    for (const StyleRun& run : input.runs->RunsIn(start, std::max(end, start + 1))) {
        // The fields go in one by one, because padding bytes inside a whole struct could differ
        // between equal runs.
        key.append(reinterpret_cast<const char*>(&run.start), sizeof run.start);
        key.append(reinterpret_cast<const char*>(&run.style.tsFont), sizeof run.style.tsFont);
        key.push_back(char(run.style.tsFace));
        key.append(reinterpret_cast<const char*>(&run.style.tsSize), sizeof run.style.tsSize);
        key.append(reinterpret_cast<const char*>(&run.style.tsColor), sizeof run.style.tsColor);
    }
    return key;
}

// Fills indexOfByte with the UTF-8 index of each byte, and one more entry for the end. An a, an e
// with acute accent and a b give 0, 1, 3, 4, as the accented letter takes two bytes.
std::string TextOf(const char* bytes, SInt32 length, std::vector<int>& indexOfByte) {
    std::string utf8;
    indexOfByte.assign(size_t(length) + 1, 0);
    for (SInt32 i = 0; i < length; ++i) {
        indexOfByte[size_t(i)] = int(utf8.size());
        UInt8 b = UInt8(bytes[i]);
        // A line feed, byte 10, becomes U+240A.
        if (b < 32 && b != kTab) AppendUTF8(utf8, UniChar(kControlPictures + b));
        else AppendUTF8(utf8, MacRomanToUnicode(b));
    }
    indexOfByte[size_t(length)] = int(utf8.size());
    return utf8;
}

PangoAttrList* AttributesOf(const LayoutInput& input, SInt32 start, SInt32 end, const std::vector<int>& indexOfByte) {
    PangoAttrList* list = pango_attr_list_new();
    std::vector<StyleRun> runs = input.runs->RunsIn(start, std::max(end, start + 1));
    SInt32 length = end - start;
    for (size_t i = 0; i < runs.size(); ++i) {
        SInt32 runEnd = i + 1 < runs.size() ? runs[i + 1].start : length;
        // Both ends are pinned to the paragraph, since the widened range of an empty one reaches
        // beyond its last index.
        int from = indexOfByte[size_t(std::min(runs[i].start, length))];
        int to = indexOfByte[size_t(std::min(runEnd, length))];
        const TextStyle& style = runs[i].style;
        PangoFontDescription* description = TextFonts::DescriptionOf(style);
        pango_attr_list_insert(list, Spanning(pango_attr_font_desc_new(description), from, to));
        // The attribute holds its own copy of the description.
        pango_font_description_free(description);
        if (style.tsFace & underline)
            pango_attr_list_insert(list, Spanning(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), from, to));
        if (style.tsFace & (condense | extend)) {
            // One pixel less or more between characters; condense wins if both bits are set.
            int spacing = (style.tsFace & condense) ? -PANGO_SCALE : PANGO_SCALE;
            pango_attr_list_insert(list, Spanning(pango_attr_letter_spacing_new(spacing), from, to));
        }
        if (input.colours) {
            const RGBColor& c = style.tsColor;
            pango_attr_list_insert(list, Spanning(pango_attr_foreground_new(c.red, c.green, c.blue), from, to));
        }
    }
    return list;
}

// Finds the last byte whose index is not above the given one, so an index inside a character
// yields that character. With 0, 1, 3, 4, both 1 and 2 give byte 1.
SInt32 ByteOf(const std::vector<int>& indexOfByte, int index) {
    auto after = std::upper_bound(indexOfByte.begin(), indexOfByte.end(), index);
    return SInt32(after - indexOfByte.begin()) - 1;
}

} // namespace

Paragraph TextLayout::LayOut(const LayoutInput& input, SInt32 start, SInt32 end, const std::string& key) {
    Paragraph p;
    // Set afresh even for a reused layout, as text inserted or removed earlier moves the
    // paragraph.
    p.start = start;
    auto spare = fSpare.find(key);
    if (spare != fSpare.end()) {
        p.layout = std::move(spare->second.layout);
        p.indexOfByte = std::move(spare->second.indexOfByte);
        // Its layout has been moved out, so the entry must go, or another paragraph with the same
        // key would pick up an empty one.
        fSpare.erase(spare);
        return p;
    }
    p.layout.reset(pango_layout_new(TextFonts::Context()));
    std::string text = TextOf(input.bytes + start, end - start, p.indexOfByte);
    pango_layout_set_text(p.layout.get(), text.data(), int(text.size()));
    PangoAttrList* list = AttributesOf(input, start, end, p.indexOfByte);
    pango_layout_set_attributes(p.layout.get(), list);
    pango_attr_list_unref(list);
    // Pango takes -1 as no wrapping.
    pango_layout_set_width(p.layout.get(), input.breakWidth > 0 ? input.breakWidth * PANGO_SCALE : -1);
    bool longWord = HasLongWord(input.bytes + start, end - start);
    pango_layout_set_wrap(p.layout.get(), longWord ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    return p;
}

// The end passed in includes the return, if there is one, so the return belongs to the paragraph's
// last line.
void TextLayout::AddLines(const LayoutInput& input, size_t index, SInt32 end) {
    const Paragraph& p = fParagraphs[index];
    int count = pango_layout_get_line_count(p.layout.get());
    for (int i = 0; i < count; ++i) {
        PangoLayoutLine* pangoLine = pango_layout_get_line_readonly(p.layout.get(), i);
        TextLine line{p.start + ByteOf(p.indexOfByte, pangoLine->start_index), end, 0, 0, 0, 0, 0, false, index, i};
        // A line is first given the paragraph's end, then cut back when the next one is known.
        // Seven characters and a return, broken after the fourth, give [0, 8) and then [0, 4) and
        // [4, 8).
        if (!fLines.empty()) fLines.back().end = line.start;
        PangoRectangle logical;
        pango_layout_line_get_pixel_extents(pangoLine, nullptr, &logical);
        line.width = logical.width;
        int room = input.destWidth - line.width;
        // In a width of 200, a line of 150 starts at 25 when centred and at 50 when flush right. A
        // line wider than the destination gets a negative left.
        line.left = input.just == teCenter ? room / 2 : input.just == teFlushRight ? room : 0;
        fLines.push_back(line);
    }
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
        // The largest ascent and the largest depth are taken separately, because the runs share a
        // baseline: 12 over 4 beside 18 over 3 makes a height of 22, not 21.
        ascent = std::max(ascent, m.ascent);
        below = std::max(below, short(m.descent + m.leading));
    }
    line.ascent = ascent;
    line.height = short(ascent + below);
}

void TextLayout::Build(const LayoutInput& input) {
    std::vector<Paragraph> old = std::move(fParagraphs);
    fParagraphs.clear();
    fLines.clear();
    // Old paragraphs are found again by their keys.
    for (size_t i = 0; i < old.size() && i < fOldKeys.size(); ++i) fSpare.emplace(fOldKeys[i], std::move(old[i]));
    // The keys match fParagraphs index by index, so they are cleared once the old paragraphs are
    // filed and filled again alongside the new ones.
    fOldKeys.clear();
    SInt32 start = 0;
    // Runs at least once, and once more after a final return, so empty text still has a line and a
    // caret can stand below the last return. Recalc and TotalHeight rely on there being a last
    // line.
    while (true) {
        const char* found = nullptr;
        if (start < input.length)
            found = static_cast<const char*>(std::memchr(input.bytes + start, kReturn, size_t(input.length - start)));
        SInt32 end = found ? SInt32(found - input.bytes) : input.length;
        std::string key = KeyOf(input, start, end);
        fParagraphs.push_back(LayOut(input, start, end, key));
        fOldKeys.push_back(std::move(key));
        AddLines(input, fParagraphs.size() - 1, found ? end + 1 : end);
        if (!found) break;
        start = end + 1;
    }
    // Layouts that no paragraph took up are released here.
    fSpare.clear();
    int top = 0;
    for (TextLine& line : fLines) {
        line.top = top;
        // Waits for this second pass because AddLines may still shorten a line's end while adding
        // the next.
        line.endsWithReturn = line.end > line.start && input.bytes[line.end - 1] == kReturn;
        MeasureLine(input, line);
        top += line.height;
    }
}

size_t TextLayout::LineOf(SInt32 offset) const {
    auto after = std::upper_bound(fLines.begin(), fLines.end(), offset,
                                  [](SInt32 o, const TextLine& l) { return o < l.start; });
    return after == fLines.begin() ? 0 : size_t(after - fLines.begin() - 1);
}

// A point above the text gives the first line, and one below it the last.
size_t TextLayout::LineAtV(int v) const {
    auto after = std::upper_bound(fLines.begin(), fLines.end(), v,
                                  [](int y, const TextLine& l) { return y < l.top; });
    return after == fLines.begin() ? 0 : size_t(after - fLines.begin() - 1);
}

PangoLayoutLine* TextLayout::PangoLineOf(size_t line) const {
    return pango_layout_get_line_readonly(fParagraphs[fLines[line].paragraph].layout.get(), fLines[line].pangoLine);
}

int TextLayout::XOf(SInt32 offset) const {
    size_t i = LineOf(offset);
    const Paragraph& p = fParagraphs[fLines[i].paragraph];
    // The last entry of indexOfByte stands for the paragraph's end, so that is the highest local
    // offset allowed.
    size_t local = size_t(std::clamp<SInt32>(offset - p.start, 0, SInt32(p.indexOfByte.size()) - 1));
    int x = 0;
    pango_layout_line_index_to_x(PangoLineOf(i), p.indexOfByte[local], 0, &x);
    return fLines[i].left + x / PANGO_SCALE;
}

SInt32 TextLayout::Hit(size_t line, int x, bool trailing) const {
    const Paragraph& p = fParagraphs[fLines[line].paragraph];
    int index = 0, after = 0;
    pango_layout_line_x_to_index(PangoLineOf(line), (x - fLines[line].left) * PANGO_SCALE, &index, &after);
    // One character is one byte in the record, so a point in the trailing half of a character adds
    // 1.
    return p.start + ByteOf(p.indexOfByte, index) + (trailing && after > 0 ? 1 : 0);
}

SInt32 TextLayout::OffsetAt(size_t line, int x) const {
    const TextLine& l = fLines[line];
    // For placing a caret: it may stand after the last character but not after the return, which
    // would put it on the next line.
    return std::clamp(Hit(line, x, true), l.start, l.endsWithReturn ? l.end - 1 : l.end);
}

SInt32 TextLayout::ByteAt(size_t line, int x) const {
    const TextLine& l = fLines[line];
    // For finding the character under a point: the result stays below the line's end, except on an
    // empty line, which gives its start.
    return std::clamp(Hit(line, x, false), l.start, std::max(l.start, l.end - 1));
}

int TextLayout::TotalHeight() const {
    return fLines.back().top + fLines.back().height;
}

void TextLayout::DrawLine(cairo_t* cr, size_t line, double left, double baseline) const {
    // The line's alignment offset is added here, so left is the edge of the whole text and not of
    // this line.
    cairo_move_to(cr, left + fLines[line].left, baseline);
    pango_cairo_show_layout_line(cr, PangoLineOf(line));
}

} // namespace textedit_internal

/*
 * Fills in the measures of the current port's font. GetFontInfo gathers the port's font, size and
 * face into a TextStyle, takes the line measures from TextFonts and adds the widest advance.
 * WidestCharacter finds that one by laying out characters singly with Pango, and keeps the result
 * in a static cache for later calls.
 */
#include "carbon/textedit/FontInfo.h"

#include "carbon/drawing/QuickDraw.h"
#include "carbon/textedit/TextFonts.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

using textedit_internal::TextFonts;

// The widest advance among the printable ASCII characters.
short WidestCharacter(const TextStyle& style) {
    static std::map<std::tuple<short, short, int>, short> cache;
    // The face is cut to bold and italic, so a plain and an underlined style share one entry.
    auto key = std::make_tuple(style.tsFont, TextFonts::PointsOf(style.tsSize), int(style.tsFace & (bold | italic)));
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    PangoLayout* layout = pango_layout_new(TextFonts::Context());
    PangoFontDescription* description = TextFonts::DescriptionOf(style);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    int widest = 0;
    for (char c = ' '; c < 127; ++c) {
        pango_layout_set_text(layout, &c, 1);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        widest = std::max(widest, logical.width);
    }
    g_object_unref(layout);
    cache.emplace(key, short(widest));
    return short(widest);
}

} // namespace

void GetFontInfo(FontInfo* info) {
    CGrafPtr port = nullptr;
    GetPort(&port);
    // Without a current port the zeroed style stands: font 0, size 0, plain face.
    TextStyle style{};
    if (port) {
        style.tsFont = GetPortTextFont(port);
        style.tsSize = GetPortTextSize(port);
        style.tsFace = GetPortTextFace(port);
    }
    textedit_internal::FontMeasures measures = TextFonts::MeasuresOf(style);
    info->ascent = measures.ascent;
    info->descent = measures.descent;
    info->leading = measures.leading;
    info->widMax = WidestCharacter(style);
}

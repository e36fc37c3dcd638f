/*
 * Turns a record's font number, face and size into Pango descriptions and whole-pixel measures.
 * Font numbers are reduced to three typefaces, and sizes pass through PointsOf, so that a size of
 * 0 or less means 12. MeasuresOf asks Pango once for a combination and then answers from a cache.
 */
#include "carbon/textedit/TextFonts.h"

#include "carbon/drawing/Fonts.h"
#include "carbon/drawing/MeasuringContext.h"

#include <cmath>
#include <map>
#include <tuple>

namespace textedit_internal {

namespace {

const char* FaceOf(short font) {
    switch (font) {
    case kFontIDMonaco:
    case kFontIDCourier:
        return "DejaVu Sans Mono";
    case kFontIDTimes:
    case kFontIDNewYork:
        return "DejaVu Serif";
    default:
        return "DejaVu Sans";
    }
}

// Rounds up so that glyphs aren't cut off: 11.2 pixels become 12.
short Pixels(int pangoUnits) {
    return short(std::ceil(double(pangoUnits) / PANGO_SCALE));
}

} // namespace

PangoContext* TextFonts::Context() { return carbon_internal::MeasuringContext(); }

PangoFontDescription* TextFonts::DescriptionOf(const TextStyle& style) {
    PangoFontDescription* description = pango_font_description_from_string(FaceOf(style.tsFont));
    pango_font_description_set_absolute_size(description, PointsOf(style.tsSize) * PANGO_SCALE);
    pango_font_description_set_weight(description, (style.tsFace & bold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, (style.tsFace & italic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

FontMeasures TextFonts::MeasuresOf(const TextStyle& style) {
    static std::map<std::tuple<const char*, short, int>, FontMeasures> cache;
    // The face name is compared by pointer, which works because FaceOf returns the same literal
    // for the same face. Underline and the other bits are left out, as the description doesn't
    // depend on them.
    auto key = std::make_tuple(FaceOf(style.tsFont), PointsOf(style.tsSize), style.tsFace & (bold | italic));
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    PangoFontDescription* description = DescriptionOf(style);
    PangoFontMetrics* metrics = pango_context_get_metrics(Context(), description, nullptr);
    FontMeasures measures{Pixels(pango_font_metrics_get_ascent(metrics)),
                          Pixels(pango_font_metrics_get_descent(metrics)), 0};
    short height = Pixels(pango_font_metrics_get_height(metrics));
    // Leading is what the font's line height has beyond ascent and descent: 17 with 12 and 3
    // leaves 2. A smaller height leaves it 0.
    if (height > measures.ascent + measures.descent) measures.leading = short(height - measures.ascent - measures.descent);
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    cache.emplace(key, measures);
    return measures;
}

} // namespace textedit_internal

/*
 * Builds one Pango context on the first call and hands out the same pointer afterwards; callers
 * borrow it and must not release it.
 */
#include "carbon/drawing/MeasuringContext.h"

#include <pango/pangocairo.h>

namespace carbon_internal {

PangoContext* MeasuringContext() {
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        // The context holds its own reference to the font map.
        g_object_unref(map);
        // One point is then one unit.
        pango_cairo_context_set_resolution(c, 72.0);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        return c;
    }();
    return context;
}

} // namespace carbon_internal

#include "carbon/atsui/ATSUnicode.h"

#include "base/MacErrors.h"
#include "carbon/drawing/Fonts.h"
#include "carbon/hiview/CGRecords.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <string>

struct OpaqueATSUStyle {
    ATSUFontID font = 0;
    bool fontSet = false;
    Fixed size = 12 << 16;
    bool sizeSet = false;
    Boolean bold = false, italic = false;
    bool boldSet = false, italicSet = false;
    ATSURGBAlphaColor colour = {0, 0, 0, 1};
    bool colourSet = false;
};

struct OpaqueATSUTextLayout {
    const UniChar* text = nullptr;
    UniCharArrayOffset offset = 0;
    UniCharCount length = 0;
    ATSUStyle style = nullptr;
    Fixed lineWidth = 0;
    Fract flush = 0;
    UInt32 truncation = 0;
    CGContextRef context = nullptr;
    bool contextSet = false;
    Boolean transient = false;
};

namespace {

constexpr short kLastFamily = kFontIDSymbol;

const char* BundledFamily(short family) {
    switch (family) {
    case kFontIDMonaco:
    case kFontIDCourier:
        return "Monospace";
    case kFontIDTimes:
    case kFontIDNewYork:
        return "Serif";
    default:
        return "Sans";
    }
}

std::string UTF8Of(const UniChar* units, UniCharCount count) {
    gchar* text = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(units), glong(count), nullptr, nullptr, nullptr);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

template <typename T> bool Take(ByteCount size, const ATSUAttributeValuePtr value, T& out) {
    if (!value || size != sizeof(T)) return false;
    out = *static_cast<const T*>(value);
    return true;
}

template <typename T> OSStatus Give(ByteCount size, ATSUAttributeValuePtr value, ByteCount* actual, const T& in) {
    if (actual) *actual = sizeof(T);
    if (value && size >= sizeof(T)) *static_cast<T*>(value) = in;
    return noErr;
}

// A Pango layout of the text in the layout's style on cr; the caller frees both.
PangoLayout* NewPangoLayout(cairo_t* cr, ATSUTextLayout layout, PangoContext** context) {
    *context = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(*context, 72.0);
    PangoLayout* pango = pango_layout_new(*context);
    const std::string text = UTF8Of(layout->text + layout->offset, layout->length);
    pango_layout_set_text(pango, text.c_str(), int(text.size()));
    ATSUStyle style = layout->style;
    const short family = short(style->font >> 2);
    const Style face = Style(style->font & 3);
    PangoFontDescription* description = pango_font_description_from_string(BundledFamily(family));
    pango_font_description_set_absolute_size(description, double(style->size) / 65536.0 * PANGO_SCALE);
    const bool bold = style->boldSet ? style->bold != 0 : (face & 1) != 0;
    const bool italic = style->italicSet ? style->italic != 0 : (face & 2) != 0;
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(pango, description);
    pango_font_description_free(description);
    const int width = int(layout->lineWidth / 65536);
    if (width > 0 && (layout->truncation & 3) != 0) {
        pango_layout_set_width(pango, width * PANGO_SCALE);
        const UInt32 where = layout->truncation & 3;
        pango_layout_set_ellipsize(pango, where == kATSUTruncateStart    ? PANGO_ELLIPSIZE_START
                                          : where == kATSUTruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                         : PANGO_ELLIPSIZE_END);
    }
    return pango;
}

// The horizontal shift that the flush factor gives inside the line width.
double FlushShift(ATSUTextLayout layout, PangoLayout* pango) {
    const double width = double(layout->lineWidth) / 65536.0;
    if (width <= 0) return 0;
    PangoRectangle logical;
    pango_layout_get_pixel_extents(pango, nullptr, &logical);
    const double room = width - logical.width;
    return room > 0 ? room * (double(layout->flush) / double(1 << 30)) : 0;
}

cairo_t* MeasuringCairo(cairo_surface_t** surface) {
    *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    return cairo_create(*surface);
}

} // namespace

OSStatus ATSUFONDtoFontID(short fontFamily, Style fontStyle, ATSUFontID* font) {
    if (!font) return paramErr;
    if (fontFamily < 0 || fontFamily > kLastFamily) return kATSUInvalidFontErr;
    if (fontFamily > applFont) {
        Str255 name;
        GetFontName(fontFamily, name);
        if (name[0] == 0) return kATSUInvalidFontErr;
    }
    *font = ATSUFontID(fontFamily) << 2 | ATSUFontID(fontStyle & 3);
    return noErr;
}

OSStatus ATSUCreateStyle(ATSUStyle* style) {
    if (!style) return paramErr;
    *style = new OpaqueATSUStyle;
    return noErr;
}

OSStatus ATSUDisposeStyle(ATSUStyle style) {
    if (!style) return kATSUInvalidStyleErr;
    delete style;
    return noErr;
}

OSStatus ATSUSetAttributes(ATSUStyle style, ItemCount count, const ATSUAttributeTag tags[], const ByteCount sizes[],
                           const ATSUAttributeValuePtr values[]) {
    if (!style) return kATSUInvalidStyleErr;
    for (ItemCount i = 0; i < count; ++i) {
        bool ok = false;
        switch (tags[i]) {
        case kATSUFontTag:
            ok = Take(sizes[i], values[i], style->font) && (style->fontSet = true);
            break;
        case kATSUSizeTag:
            ok = Take(sizes[i], values[i], style->size) && style->size > 0 && (style->sizeSet = true);
            break;
        case kATSUQDBoldfaceTag:
            ok = Take(sizes[i], values[i], style->bold) && (style->boldSet = true);
            break;
        case kATSUQDItalicTag:
            ok = Take(sizes[i], values[i], style->italic) && (style->italicSet = true);
            break;
        case kATSURGBAlphaColorTag:
            ok = Take(sizes[i], values[i], style->colour) && (style->colourSet = true);
            break;
        default:
            return kATSUInvalidAttributeTagErr;
        }
        if (!ok) return kATSUInvalidAttributeValueErr;
    }
    return noErr;
}

OSStatus ATSUGetAttribute(ATSUStyle style, ATSUAttributeTag tag, ByteCount size, ATSUAttributeValuePtr value,
                          ByteCount* actualSize) {
    if (!style) return kATSUInvalidStyleErr;
    switch (tag) {
    case kATSUFontTag:
        return style->fontSet ? Give(size, value, actualSize, style->font) : kATSUNotSetErr;
    case kATSUSizeTag:
        return style->sizeSet ? Give(size, value, actualSize, style->size) : kATSUNotSetErr;
    case kATSUQDBoldfaceTag:
        return style->boldSet ? Give(size, value, actualSize, style->bold) : kATSUNotSetErr;
    case kATSUQDItalicTag:
        return style->italicSet ? Give(size, value, actualSize, style->italic) : kATSUNotSetErr;
    case kATSURGBAlphaColorTag:
        return style->colourSet ? Give(size, value, actualSize, style->colour) : kATSUNotSetErr;
    default:
        return kATSUInvalidAttributeTagErr;
    }
}

OSStatus ATSUCreateTextLayoutWithTextPtr(const UniChar* text, UniCharArrayOffset offset, UniCharCount length,
                                         UniCharCount total, ItemCount runCount, const UniCharCount[],
                                         ATSUStyle styles[], ATSUTextLayout* layout) {
    if (!layout || (!text && total > 0)) return paramErr;
    if (offset > total || length > total - offset) return kATSUInvalidTextRangeErr;
    if (runCount < 1 || !styles || !styles[0]) return kATSUInvalidStyleErr;
    auto* made = new OpaqueATSUTextLayout;
    made->text = text;
    made->offset = offset;
    made->length = length;
    made->style = styles[0];
    *layout = made;
    return noErr;
}

OSStatus ATSUDisposeTextLayout(ATSUTextLayout layout) {
    if (!layout) return kATSUInvalidTextLayoutErr;
    delete layout;
    return noErr;
}

OSStatus ATSUSetLayoutControls(ATSUTextLayout layout, ItemCount count, const ATSUAttributeTag tags[],
                               const ByteCount sizes[], const ATSUAttributeValuePtr values[]) {
    if (!layout) return kATSUInvalidTextLayoutErr;
    for (ItemCount i = 0; i < count; ++i) {
        bool ok = false;
        switch (tags[i]) {
        case kATSULineWidthTag:
            ok = Take(sizes[i], values[i], layout->lineWidth);
            break;
        case kATSULineFlushFactorTag:
            ok = Take(sizes[i], values[i], layout->flush);
            break;
        case kATSULineTruncationTag:
            ok = Take(sizes[i], values[i], layout->truncation);
            break;
        case kATSUCGContextTag:
            ok = Take(sizes[i], values[i], layout->context) && (layout->contextSet = true);
            break;
        default:
            return kATSUInvalidAttributeTagErr;
        }
        if (!ok) return kATSUInvalidAttributeValueErr;
    }
    return noErr;
}

OSStatus ATSUGetLayoutControl(ATSUTextLayout layout, ATSUAttributeTag tag, ByteCount size,
                              ATSUAttributeValuePtr value, ByteCount* actualSize) {
    if (!layout) return kATSUInvalidTextLayoutErr;
    switch (tag) {
    case kATSULineWidthTag:
        return Give(size, value, actualSize, layout->lineWidth);
    case kATSULineFlushFactorTag:
        return Give(size, value, actualSize, layout->flush);
    case kATSULineTruncationTag:
        return Give(size, value, actualSize, layout->truncation);
    case kATSUCGContextTag:
        return layout->contextSet ? Give(size, value, actualSize, layout->context) : kATSUNotSetErr;
    default:
        return kATSUInvalidAttributeTagErr;
    }
}

OSStatus ATSUSetTransientFontMatching(ATSUTextLayout layout, Boolean on) {
    if (!layout) return kATSUInvalidTextLayoutErr;
    layout->transient = on;
    return noErr;
}

OSStatus ATSUMeasureTextImage(ATSUTextLayout layout, UniCharArrayOffset, UniCharCount, ATSUTextMeasurement x,
                              ATSUTextMeasurement y, Rect* bounds) {
    if (!layout) return kATSUInvalidTextLayoutErr;
    if (!bounds) return paramErr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = MeasuringCairo(&surface);
    PangoContext* context = nullptr;
    PangoLayout* pango = NewPangoLayout(cr, layout, &context);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(pango, &ink, nullptr);
    const int baseline = pango_layout_get_baseline(pango) / PANGO_SCALE;
    const double left = double(x) / 65536.0 + FlushShift(layout, pango), top = double(y) / 65536.0 - baseline;
    bounds->left = short(std::lround(left + ink.x));
    bounds->right = short(std::lround(left + ink.x + ink.width));
    bounds->top = short(std::lround(top + ink.y));
    bounds->bottom = short(std::lround(top + ink.y + ink.height));
    g_object_unref(pango);
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return noErr;
}

OSStatus ATSUDrawText(ATSUTextLayout layout, UniCharArrayOffset, UniCharCount, ATSUTextMeasurement x,
                      ATSUTextMeasurement y) {
    if (!layout) return kATSUInvalidTextLayoutErr;
    if (!layout->contextSet || !layout->context) return kATSUNotSetErr;
    cairo_t* cr = carbon_internal::ReferenceCairo(layout->context);
    cairo_save(cr);
    double px = double(x) / 65536.0, py = double(y) / 65536.0;
    cairo_user_to_device(cr, &px, &py);
    // Upright on the pixels whatever the context's orientation.
    cairo_identity_matrix(cr);
    PangoContext* context = nullptr;
    PangoLayout* pango = NewPangoLayout(cr, layout, &context);
    const ATSURGBAlphaColor& c = layout->style->colour;
    const double alpha = double(c.alpha) * layout->context->colours.alpha;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, alpha);
    const double baseline = double(pango_layout_get_baseline(pango)) / PANGO_SCALE;
    cairo_move_to(cr, px + FlushShift(layout, pango), py - baseline);
    pango_cairo_show_layout(cr, pango);
    g_object_unref(pango);
    g_object_unref(context);
    cairo_restore(cr);
    cairo_destroy(cr);
    return noErr;
}

Boolean TextDirectionIsRightToLeft() { return false; }

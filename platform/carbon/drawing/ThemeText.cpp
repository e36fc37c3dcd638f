/*
 * Measures, shortens and draws strings in the theme's fonts with Pango. A font identifier is first
 * resolved to a family, a pixel size and a weight, from a fixed table or from the current port's
 * text settings. The string's UTF-16 units are then turned into UTF-8 and laid out by one helper,
 * which measuring and drawing share, so both use the same font and wrapping rules. Measuring works
 * on a context of its own, while drawing goes to the current port or to a Core Graphics context
 * handed in by the caller.
 */
#include "base/MacErrors.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/hiview/CGRecords.h"

#include <pango/pangocairo.h>

#include "carbon/drawing/Fonts.h"
#include "carbon/drawing/MeasuringContext.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr UniChar kEllipsis = 0x2026;

// The size is in pixels, not points. Entries that name no family get Sans, as those in the table
// below do.
struct ThemeFont {
    ThemeFontID id;
    int pixels;
    bool bold;
    const char* family = "Sans";
};

constexpr ThemeFont kThemeFonts[] = {
    {kThemeSystemFont, 13, false},   {kThemeSmallSystemFont, 11, false},
    {kThemeSmallEmphasizedSystemFont, 11, true}, {kThemeViewsFont, 12, false},
    {kThemeEmphasizedSystemFont, 13, true},      {kThemeApplicationFont, 13, false},
    {kThemeLabelFont, 10, false},
};

// The bundled faces stand in for the classic families by their kind.
const char* FamilyOf(short familyID) {
    switch (familyID) {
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

ThemeFont PortFont() {
    CGrafPtr port = quickdraw::CurrentPort();
    short size = GetPortTextSize(port);
    // A port text size of zero or less stands for the default and becomes 12 pixels.
    return ThemeFont{kThemeCurrentPortFont, size > 0 ? size : 12, (GetPortTextFace(port) & bold) != 0,
                     FamilyOf(GetPortTextFont(port))};
}

// An unknown identifier gives no font, which the public functions answer with paramErr.
std::optional<ThemeFont> FindFont(ThemeFontID id) {
    if (id == kThemeCurrentPortFont) return PortFont();
    for (const ThemeFont& f : kThemeFonts)
        if (f.id == id) return f;
    return std::nullopt;
}

using carbon_internal::MeasuringContext;

std::vector<UniChar> UnitsOf(CFStringRef string) {
    // The length counts UTF-16 units, not characters: one outside the basic plane takes two. The
    // string must not be null; the callers test it first.
    std::vector<UniChar> units(size_t(CFStringGetLength(string)));
    if (!units.empty()) CFStringGetCharacters(string, CFRange{0, CFIndex(units.size())}, units.data());
    return units;
}

std::string UTF8Of(const std::vector<UniChar>& units) {
    if (units.empty()) return std::string();
    // The conversion returns null for broken UTF-16, such as half a surrogate pair, and the text
    // then counts as empty. It would measure as width 0, which is why Shortened must not split a
    // pair: the broken text would seem to fit any width.
    gchar* text = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(units.data()), glong(units.size()), nullptr,
                                  nullptr, nullptr);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

void SetFont(PangoLayout* layout, const ThemeFont& font) {
    PangoFontDescription* description = pango_font_description_from_string(font.family);
    // An absolute size is not scaled by the context's resolution. Pango counts in 1024ths, so 13
    // pixels are passed as 13312.
    pango_font_description_set_absolute_size(description, font.pixels * PANGO_SCALE);
    pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
}

// The caller owns the layout and must unref it. A wrapWidth of zero or less sets no width, so
// lines end only at breaks in the text itself.
PangoLayout* LayoutOf(PangoContext* context, const std::string& text, const ThemeFont& font, int wrapWidth) {
    PangoLayout* layout = pango_layout_new(context);
    SetFont(layout, font);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
        // Breaks between words, and inside a word only if it is too long for a line of its own.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    return layout;
}

int WidthOf(const std::vector<UniChar>& units, const ThemeFont& font) {
    PangoLayout* layout = LayoutOf(MeasuringContext(), UTF8Of(units), font, 0);
    PangoRectangle logical;
    // The logical width is the room the text takes up in a line, which can differ from the extent
    // of its ink.
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.width;
}

bool IsLowSurrogate(UniChar u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// keep units of the text around one ellipsis: all at the front for the end
// cut, half and half for the middle one; pairs of surrogates stay whole.
std::vector<UniChar> Shortened(const std::vector<UniChar>& units, size_t keep, TruncCode where) {
    // The front gets the odd unit: keeping 5 of "abcdefgh" gives head 3 and tail 2, so "abc…gh".
    // keep must not exceed the number of units, or the tail's start would wrap below zero.
    size_t head = where == truncMiddle ? (keep + 1) / 2 : keep;
    size_t tail = keep - head;
    // A low surrogate just after the head means its partner is the head's last unit, so that one
    // is dropped. The tail likewise skips a low surrogate at its start. The result can thus hold
    // fewer units than keep.
    if (head < units.size() && head > 0 && IsLowSurrogate(units[head])) --head;
    size_t tailStart = units.size() - tail;
    if (tail > 0 && tailStart < units.size() && IsLowSurrogate(units[tailStart])) ++tailStart;
    std::vector<UniChar> out(units.begin(), units.begin() + long(head));
    out.push_back(kEllipsis);
    out.insert(out.end(), units.begin() + long(tailStart), units.end());
    return out;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration and font caches for the life of the
// process, as the font map that measures theme text does; the leak checker
// would report them at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

OSStatus GetThemeTextDimensions(CFStringRef string, ThemeFontID fontID, ThemeDrawState, Boolean wrapToWidth,
                                Point* ioBounds, SInt16* outBaseline) {
    std::optional<ThemeFont> font = FindFont(fontID);
    if (!font || !string || !ioBounds) return paramErr;
    // ioBounds works both ways: its h is read here as the wrapping width, and both fields are
    // later overwritten with the measured size.
    int wrap = wrapToWidth ? ioBounds->h : 0;
    PangoLayout* layout = LayoutOf(MeasuringContext(), UTF8Of(UnitsOf(string)), *font, wrap);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    ioBounds->h = short(logical.width);
    ioBounds->v = short(logical.height);
    if (outBaseline) {
        // A new iterator stands on the first line, so the baseline is that line's even in wrapped
        // text. It is given as a negative distance from the line's bottom: with the bottom at 16
        // pixels and the baseline at 12, the result is -4.
        PangoLayoutIter* lines = pango_layout_get_iter(layout);
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(lines, &top, &bottom);
        int baseline = pango_layout_iter_get_baseline(lines);
        pango_layout_iter_free(lines);
        *outBaseline = SInt16(-((bottom - baseline) / PANGO_SCALE));
    }
    g_object_unref(layout);
    return noErr;
}

// Sans, the face of every theme font, stands for the system font's family.
OSStatus GetThemeFont(ThemeFontID fontID, ScriptCode, Str255 fontName, SInt16* fontSize, Style* fontStyle) {
    std::optional<ThemeFont> font = FindFont(fontID);
    // FindFont can resolve the current port's font, but it is refused here, since the name given
    // below is the system font's whatever family the port uses.
    if (!font || fontID == kThemeCurrentPortFont) return paramErr;
    GetFontName(systemFont, fontName);
    *fontSize = SInt16(font->pixels);
    *fontStyle = font->bold ? bold : normal;
    return noErr;
}

OSStatus TruncateThemeText(CFMutableStringRef string, ThemeFontID fontID, ThemeDrawState, SInt16 pixelWidthLimit,
                           TruncCode truncWhere, Boolean* truncated) {
    std::optional<ThemeFont> font = FindFont(fontID);
    if (!font || !string || (truncWhere != truncEnd && truncWhere != truncMiddle)) return paramErr;
    if (truncated) *truncated = false;
    std::vector<UniChar> units = UnitsOf(string);
    // Text that fits is left untouched, with truncated already set to false.
    if (WidthOf(units, *font) <= pixelWidthLimit) return noErr;

    // The most units that still fit beside the ellipsis.
    size_t low = 0, high = units.size() - 1;
    while (low < high) {
        // low is a count known to fit, or 0, which is never measured, so the ellipsis alone may be
        // wider than the limit. Rounding up keeps the search moving: with low 3 and high 4,
        // rounding down would try 3 for ever.
        size_t middle = (low + high + 1) / 2;
        if (WidthOf(Shortened(units, middle, truncWhere), *font) <= pixelWidthLimit) low = middle;
        else high = middle - 1;
    }
    std::vector<UniChar> shortened = Shortened(units, low, truncWhere);
    CFStringRef replacement = CFStringCreateWithCharacters(nullptr, shortened.data(), CFIndex(shortened.size()));
    CFStringReplaceAll(string, replacement);
    CFRelease(replacement);
    if (truncated) *truncated = true;
    return noErr;
}

namespace {

// A view sets the colour of its text as the context's fill colour.
void SetFillSource(cairo_t* cr, CGContextRef context) {
    const CGContext::Colours& k = context->colours;
    // The fill's own alpha is multiplied by the context's overall alpha: 0.5 and 0.5 give 0.25.
    cairo_set_source_rgba(cr, k.fill[0], k.fill[1], k.fill[2], k.fill[3] * k.alpha);
}

} // namespace

OSStatus DrawThemeTextBox(CFStringRef string, ThemeFontID fontID, ThemeDrawState state, Boolean wrapToWidth,
                          const Rect* box, SInt16 just, void* context) {
    std::optional<ThemeFont> font = FindFont(fontID);
    if (!font || !string || !box) return paramErr;
    CGrafPtr port = quickdraw::CurrentPort();
    // A view draws its text into the Core Graphics context it was given, in
    // that context's coordinates and state.
    bool intoPort = context == nullptr;
    // Either way the reference held here is given up by cairo_destroy at the end. A context passed
    // in outlives the call, so its state is saved now and restored before that.
    cairo_t* cr = intoPort ? quickdraw::BeginCairo(port) : carbon_internal::ReferenceCairo(context);
    if (!intoPort) cairo_save(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);

    PangoContext* pango = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(pango, 72.0);
    int width = box->right - box->left;
    PangoLayout* layout = LayoutOf(pango, UTF8Of(UnitsOf(string)), *font, wrapToWidth ? width : 0);
    // The box cuts the text off at its sides; above and below it leaves
    // room for what reaches past the face's ascent and descent, as the
    // accents of capitals (Ä, É) do.
    int room = font->pixels / 3 + 1;
    int clipTop = box->top - room, clipBottom = box->bottom + room;
    // cairo_save does not cover the path, so one left over in the caller's context would otherwise
    // become part of the clip.
    cairo_new_path(cr);
    cairo_rectangle(cr, box->left, clipTop, box->right - box->left, clipBottom - clipTop);
    cairo_clip(cr);
    bool centre = just == teJustCenter, right = just == teJustRight;
    pango_layout_set_alignment(layout, centre ? PANGO_ALIGN_CENTER : right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    int left = box->left;
    if (!wrapToWidth && (centre || right)) {
        // A single line is placed by hand: Pango aligns only wrapped text.
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        // In a box 100 wide, text 60 wide moves by 20 if centred and by 40 if set right. Text
        // wider than the box gets a negative offset: at 120 it starts 10 to the left when centred,
        // and the clip cuts both ends alike.
        left += centre ? (width - logical.width) / 2 : width - logical.width;
    }
    RGBColor inactive = {0x7F7F, 0x7F7F, 0x7F7F};
    // The inactive grey takes precedence over the port's colour and the context's alike.
    if (state == kThemeStateInactive)
        quickdraw::SetSourceColor(cr, inactive);
    else if (intoPort)
        quickdraw::SetSourceColor(cr, port->fore);
    else
        SetFillSource(cr, static_cast<CGContextRef>(context));
    cairo_move_to(cr, left, box->top);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    g_object_unref(pango);
    if (!intoPort) cairo_restore(cr);
    cairo_destroy(cr);
    if (intoPort) quickdraw::PixelsChanged(port);
    return noErr;
}

/*
 * Keeps the characters as UTF-16 and hands them as UTF-8 to a single Pango layout, which breaks
 * them into lines. Each change of text, margins or frame ends in LayOut, which refreshes the
 * layout and pulls the scroll position back into range. Heights are the line count times one fixed
 * line height, not Pango's own extents, so that measuring, scrolling and drawing agree on where a
 * line lies.
 */
#include "carbon/textengine/TextObject.h"

#include "carbon/drawing/Fonts.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/textedit/TextFonts.h"

#include <algorithm>

namespace {

const TextStyle kTextStyle = {applFont, 0, 12, RGBColor{0, 0, 0}};

} // namespace

OpaqueTXNObject::OpaqueTXNObject(WindowRef window, const Rect& frame) : fWindow(window), fFrame(frame) {
    fLayout = pango_layout_new(textedit_internal::TextFonts::Context());
    PangoFontDescription* description = textedit_internal::TextFonts::DescriptionOf(kTextStyle);
    pango_layout_set_font_description(fLayout, description);
    // Pango keeps its own copy of the description, so this one can go at once.
    pango_font_description_free(description);
    pango_layout_set_wrap(fLayout, PANGO_WRAP_WORD_CHAR);
    textedit_internal::FontMeasures measures = textedit_internal::TextFonts::MeasuresOf(kTextStyle);
    // Set before LayOut, which needs the line height to limit the scroll position.
    fLineHeight = measures.Height();
    fAscent = measures.ascent;
    LayOut();
}

OpaqueTXNObject::~OpaqueTXNObject() { g_object_unref(fLayout); }

void OpaqueTXNObject::SetMargins(const TXNMargins& margins) {
    fMargins = margins;
    LayOut();
}

void OpaqueTXNObject::Replace(UInt32 start, UInt32 end, std::vector<UniChar> characters) {
    start = std::min<UInt32>(start, UInt32(fText.size()));
    // The start is cut first because it is the lower limit here. An end before the start becomes
    // the start, so 8 to 3 in a text of ten inserts at 8 and removes nothing.
    end = std::clamp<UInt32>(end, start, UInt32(fText.size()));
    fText.erase(fText.begin() + start, fText.begin() + end);
    fText.insert(fText.begin() + start, characters.begin(), characters.end());
    LayOut();
}

void OpaqueTXNObject::Resize(UInt32 width, UInt32 height) {
    fFrame.right = SInt16(fFrame.left + SInt32(std::min<UInt32>(width, 0x7FFF)));
    fFrame.bottom = SInt16(fFrame.top + SInt32(std::min<UInt32>(height, 0x7FFF)));
    LayOut();
}

SInt32 OpaqueTXNObject::ScrollBy(SInt32 delta) {
    // Added in 64 bits so that a huge delta cannot overflow before it is clamped. With text 200
    // high and 150 shown the limit is 50: from 40, a delta of 30 stops at 50 and answers 10.
    SInt32 to = SInt32(std::clamp<SInt64>(SInt64(fScroll) + delta, 0, MaxScroll()));
    SInt32 moved = to - fScroll;
    fScroll = to;
    return moved;
}

TXNLongRect OpaqueTXNObject::TextRect() const {
    return TXNLongRect{-fScroll, 0, TextHeight() - fScroll, WrapWidth()};
}

int OpaqueTXNObject::WrapWidth() const {
    // Margins wider than the frame give 0, not a negative width.
    return std::max(0, fFrame.right - fFrame.left - fMargins.leftMargin - fMargins.rightMargin);
}

int OpaqueTXNObject::ShownHeight() const {
    return std::max(0, fFrame.bottom - fFrame.top - fMargins.topMargin - fMargins.bottomMargin);
}

// Pango counts one line even for empty text, so the height is then one line.
int OpaqueTXNObject::TextHeight() const { return pango_layout_get_line_count(fLayout) * fLineHeight; }

SInt32 OpaqueTXNObject::MaxScroll() const { return std::max(0, TextHeight() - ShownHeight()); }

void OpaqueTXNObject::LayOut() {
    // An empty vector's data may be null, so the call gets this character's address instead; the
    // length of 0 keeps it from being converted.
    static const UniChar kNone = 0;
    glong length = 0;
    gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(fText.empty() ? &kNone : fText.data()),
                                  glong(fText.size()), nullptr, &length, nullptr);
    // The length is in UTF-8 bytes, not characters. Malformed UTF-16 converts to null, and the
    // layout is then empty while fText keeps its characters.
    pango_layout_set_text(fLayout, utf8 ? utf8 : "", utf8 ? int(length) : 0);
    g_free(utf8);
    // A frame too narrow for any text still breaks between characters
    // rather than not at all.
    pango_layout_set_width(fLayout, std::max(1, WrapWidth()) * PANGO_SCALE);
    fScroll = std::min(fScroll, MaxScroll());
}

void OpaqueTXNObject::Draw(CGrafPtr port) const {
    int left = fFrame.left + fMargins.leftMargin, top = fFrame.top + fMargins.topMargin;
    int shown = ShownHeight();
    if (!port || shown <= 0 || WrapWidth() <= 0) return;
    cairo_t* cr = quickdraw::BeginCairo(port);
    cairo_rectangle(cr, left, top, WrapWidth(), shown);
    cairo_clip(cr);
    quickdraw::SetSourceColor(cr, kTextStyle.tsColor);
    int count = pango_layout_get_line_count(fLayout);
    for (int i = fScroll / fLineHeight; i < count; ++i) {
        int lineTop = top + i * fLineHeight - fScroll;
        if (lineTop >= top + shown) break;
        // Pango draws a line from its baseline, hence the ascent.
        cairo_move_to(cr, left, lineTop + fAscent);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(fLayout, i));
    }
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
}

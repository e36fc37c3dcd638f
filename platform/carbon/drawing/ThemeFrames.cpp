// The theme's frames, group boxes, placards and separators: flat lines in the
// greys of the window's state, drawn pixel-exact so that pictures compare.
#include "carbon/drawing/Appearance.h"

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDrawPorts.h"

namespace {

// Each channel repeats its 8-bit value in both bytes, which spreads 0 to 255 evenly over 16 bits:
// 0xFF becomes 0xFFFF.
constexpr RGBColor kFrameActive = {0x8C8C, 0x8C8C, 0x8C8C};
constexpr RGBColor kFrameInactive = {0xC0C0, 0xC0C0, 0xC0C0};
constexpr RGBColor kEditTopActive = {0x5C5C, 0x5C5C, 0x5C5C};
constexpr RGBColor kSecondaryActive = {0xB3B3, 0xB3B3, 0xB3B3};
constexpr RGBColor kSecondaryInactive = {0xD4D4, 0xD4D4, 0xD4D4};
constexpr RGBColor kBevelLight = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kPlacardActive = {0xEEEE, 0xEEEE, 0xEEEE};
constexpr RGBColor kPlacardInactive = {0xF6F6, 0xF6F6, 0xF6F6};
constexpr RGBColor kFocusRing = {0x6E6E, 0xA0A0, 0xE0E0};

// Any state other than kThemeStateInactive counts as active, so two sets of colours are enough.
bool Active(ThemeDrawState state) {
    return state != kThemeStateInactive;
}

// Solid fills in the current port, within its clip and visible regions.
class Painter {
public:
    Painter() : fPort(quickdraw::CurrentPort()), fCr(quickdraw::BeginCairo(fPort)) {
        cairo_set_antialias(fCr, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(fCr, CAIRO_OPERATOR_SOURCE);
    }
    // Runs as the drawing function returns, so the context is gone before the port is told of its
    // changed pixels. The functions below test for null before making a Painter, and a refused
    // call therefore touches nothing.
    ~Painter() {
        cairo_destroy(fCr);
        quickdraw::PixelsChanged(fPort);
    }
    // A copy would destroy the same cairo context twice.
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void Fill(int left, int top, int right, int bottom, const RGBColor& color) {
        // Cairo would fill a rectangle of negative size as its mirror image, so the bevels of very
        // small rectangles, where left + 1 can pass right - 1, have to be stopped here.
        if (right <= left || bottom <= top) return;
        quickdraw::SetSourceColor(fCr, color);
        cairo_rectangle(fCr, left, top, right - left, bottom - top);
        cairo_fill(fCr);
    }
    // A band `width` pixels wide along the inside of the rectangle.
    void Frame(int left, int top, int right, int bottom, int width, const RGBColor& color) {
        // The top and bottom bands take the corners and the sides run between them: in a 10 × 10
        // rectangle with width 1, rows 0 and 9 are whole and the sides cover rows 1 to 8.
        Fill(left, top, right, top + width, color);
        Fill(left, bottom - width, right, bottom, color);
        Fill(left, top + width, left + width, bottom - width, color);
        Fill(right - width, top + width, right, bottom - width, color);
    }
    const RGBColor& Back() const { return fPort->back; }

private:
    // Must stay declared before fCr: members are initialised in this order, and the constructor
    // passes fPort to BeginCairo.
    CGrafPtr fPort;
    cairo_t* fCr;
};

} // namespace

RGBColor ThemeFrameColor(ThemeDrawState state) {
    return Active(state) ? kFrameActive : kFrameInactive;
}

RGBColor ThemeFocusRingColor() {
    return kFocusRing;
}

OSStatus DrawThemeListBoxFrame(const Rect* r, ThemeDrawState state) {
    if (!r) return paramErr;
    Painter paint;
    // The line lies one pixel outside r, so the contents of r are left as they are.
    paint.Frame(r->left - 1, r->top - 1, r->right + 1, r->bottom + 1, 1, ThemeFrameColor(state));
    return noErr;
}

OSStatus DrawThemeEditTextFrame(const Rect* r, ThemeDrawState state) {
    if (!r) return paramErr;
    Painter paint;
    paint.Frame(r->left - 1, r->top - 1, r->right + 1, r->bottom + 1, 1, ThemeFrameColor(state));
    // Painted after the frame because it replaces the frame's top line, both corners included.
    if (Active(state)) paint.Fill(r->left - 1, r->top - 1, r->right + 1, r->top, kEditTopActive);
    return noErr;
}

OSStatus DrawThemeFocusRect(const Rect* r, Boolean hasFocus) {
    if (!r) return paramErr;
    Painter paint;
    // The ring fills the three pixels outside r. Without the focus the same band is painted in the
    // port's background colour, which wipes out an earlier ring. The band also covers the
    // one-pixel frames of list boxes and edit fields around the same r, so those must be drawn
    // after it.
    paint.Frame(r->left - 3, r->top - 3, r->right + 3, r->bottom + 3, 3,
                hasFocus ? kFocusRing : paint.Back());
    return noErr;
}

OSStatus DrawThemePrimaryGroup(const Rect* r, ThemeDrawState state) {
    if (!r) return paramErr;
    Painter paint;
    paint.Frame(r->left, r->top, r->right, r->bottom, 1, ThemeFrameColor(state));
    // A white bevel runs inside the top and left lines only. The left part starts at top + 2, as
    // the row above it is already white.
    paint.Fill(r->left + 1, r->top + 1, r->right - 1, r->top + 2, kBevelLight);
    paint.Fill(r->left + 1, r->top + 2, r->left + 2, r->bottom - 1, kBevelLight);
    return noErr;
}

OSStatus DrawThemeSecondaryGroup(const Rect* r, ThemeDrawState state) {
    if (!r) return paramErr;
    Painter paint;
    paint.Frame(r->left, r->top, r->right, r->bottom, 1,
                Active(state) ? kSecondaryActive : kSecondaryInactive);
    return noErr;
}

OSStatus DrawThemePlacard(const Rect* r, ThemeDrawState state) {
    if (!r) return paramErr;
    Painter paint;
    // Unlike the group boxes, a placard paints its inside too, so whatever should appear on it has
    // to be drawn later.
    paint.Fill(r->left + 1, r->top + 1, r->right - 1, r->bottom - 1,
               Active(state) ? kPlacardActive : kPlacardInactive);
    paint.Fill(r->left + 1, r->top + 1, r->right - 1, r->top + 2, kBevelLight);
    paint.Fill(r->left + 1, r->top + 2, r->left + 2, r->bottom - 1, kBevelLight);
    paint.Frame(r->left, r->top, r->right, r->bottom, 1, ThemeFrameColor(state));
    return noErr;
}

OSStatus DrawThemeSeparator(const Rect* r, ThemeDrawState state) {
    if (!r) return paramErr;
    Painter paint;
    RGBColor dark = ThemeFrameColor(state);
    // The longer side gives the direction, and a square counts as horizontal.
    if (r->right - r->left >= r->bottom - r->top) {
        // Centres the dark and white pair of lines: in a height of 10 the offset is (10 - 2) / 2 =
        // 4, so they take rows 4 and 5.
        int v = r->top + (r->bottom - r->top - 2) / 2;
        paint.Fill(r->left, v, r->right, v + 1, dark);
        paint.Fill(r->left, v + 1, r->right, v + 2, kBevelLight);
    } else {
        int h = r->left + (r->right - r->left - 2) / 2;
        paint.Fill(h, r->top, h + 1, r->bottom, dark);
        paint.Fill(h + 1, r->top, h + 2, r->bottom, kBevelLight);
    }
    return noErr;
}

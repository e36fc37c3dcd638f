/*
 * Answers brush, text colour and background requests from a few fixed colours, and paints a
 * horizontal progress bar through Cairo. The setters change the fore or back colour of the current
 * port, so the port to draw in must be made current first. A drawing state is a heap copy of that
 * port's two colours and pen; whoever asks for it must end it once, through SetThemeDrawingState
 * with disposeNow or through DisposeThemeDrawingState.
 */
#include "carbon/drawing/Appearance.h"

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDrawPorts.h"

struct OpaqueThemeDrawingState {
    RGBColor fore;
    RGBColor back;
    PenState pen;
};

namespace {

constexpr RGBColor kDialogBackgroundActive = {0xECEC, 0xECEC, 0xECEC};
constexpr RGBColor kDialogBackgroundInactive = {0xF6F6, 0xF6F6, 0xF6F6};
constexpr RGBColor kActiveAreaFill = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kSheetBackground = {0xE8E8, 0xE8E8, 0xE8E8};
constexpr RGBColor kTabPaneBackground = {0xE3E3, 0xE3E3, 0xE3E3};
constexpr RGBColor kProgressGroove = {0xC8C8, 0xC8C8, 0xC8C8};
constexpr RGBColor kProgressFill = {0x3838, 0x7575, 0xD7D7};
constexpr RGBColor kIconLabelSelected = {0, 0, 0};

} // namespace

OSStatus GetThemeDrawingState(ThemeDrawingState* state) {
    CGrafPtr port = quickdraw::CurrentPort();
    *state = new OpaqueThemeDrawingState{port->fore, port->back, port->pen};
    return noErr;
}

// The state goes into whichever port is current now, not necessarily the one it was read from.
// Without disposeNow it stays valid and can be restored again.
OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow) {
    if (!state) return paramErr;
    CGrafPtr port = quickdraw::CurrentPort();
    port->fore = state->fore;
    port->back = state->back;
    port->pen = state->pen;
    if (disposeNow) delete state;
    return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState state) {
    delete state;
    return noErr;
}

OSStatus GetThemeBrushAsColor(ThemeBrush brush, SInt16, Boolean, RGBColor* color) {
    switch (brush) {
    case kThemeBrushDialogBackgroundActive:
        *color = kDialogBackgroundActive;
        return noErr;
    case kThemeBrushDialogBackgroundInactive:
        *color = kDialogBackgroundInactive;
        return noErr;
    case kThemeBrushActiveAreaFill:
        *color = kActiveAreaFill;
        return noErr;
    case kThemeBrushSheetBackgroundOpaque:
        *color = kSheetBackground;
        return noErr;
    default:
        // The colour is left unwritten here, so a caller must look at the status before using it,
        // as SetThemeBackground does.
        return appearanceBadBrushIndexErr;
    }
}

OSStatus SetThemeTextColor(ThemeTextColor color, SInt16, Boolean) {
    if (color != kThemeTextColorIconLabelSelected) return themeBadTextColorErr;
    RGBForeColor(&kIconLabelSelected);
    return noErr;
}

OSStatus SetThemeBackground(ThemeBrush brush, SInt16 depth, Boolean isColorDevice) {
    RGBColor color;
    OSStatus status = GetThemeBrushAsColor(brush, depth, isColorDevice, &color);
    if (status == noErr) RGBBackColor(&color);
    return status;
}

OSStatus ApplyThemeBackground(ThemeBackgroundKind kind, const Rect*, ThemeDrawState, SInt16, Boolean) {
    if (kind != kThemeBackgroundTabPane) return paramErr;
    // Only the back colour changes; no pixels do until something is erased.
    RGBBackColor(&kTabPaneBackground);
    return noErr;
}

RGBColor ThemeProgressGrooveColor() {
    return kProgressGroove;
}

RGBColor ThemeProgressFillColor() {
    return kProgressFill;
}

OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* info, RgnHandle, void*, UInt32) {
    if (!info || info->kind != kThemeLargeProgressBar || !(info->attributes & kThemeTrackHorizontal)) return paramErr;
    const Rect& r = info->bounds;
    CGrafPtr port = quickdraw::CurrentPort();
    cairo_t* cr = quickdraw::BeginCairo(port);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    quickdraw::SetSourceColor(cr, kProgressGroove);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
    // Subtracted as doubles because max - min can overflow SInt32. An empty or reversed range
    // fills nothing.
    double range = double(info->max) - double(info->min);
    double part = range > 0 ? (double(info->value) - double(info->min)) / range : 0;
    part = part < 0 ? 0 : part > 1 ? 1 : part;
    quickdraw::SetSourceColor(cr, kProgressFill);
    // The width is cut to whole pixels: with min 0, max 200 and value 50, part is 0.25 and a track
    // 101 pixels wide gets 25.
    cairo_rectangle(cr, r.left, r.top, int((r.right - r.left) * part), r.bottom - r.top);
    cairo_fill(cr);
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
    return noErr;
}

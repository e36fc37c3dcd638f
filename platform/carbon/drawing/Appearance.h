// The Appearance Manager: theme fonts and text (laid out by Pango), theme
// backgrounds, the saved drawing state of a port and theme tracks (progress
// bars), all drawn into the current QuickDraw port.
//
// Theme fonts are fontconfig's "Sans" at fixed pixel sizes and measured at 72
// pixels per inch without hinting, so that widths do not depend on the screen.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "corefoundation/CFString.h"

using ThemeFontID = UInt16;
using ThemeDrawState = UInt32;
using ThemeBrush = SInt16;
using ThemeTextColor = SInt16;
using ThemeBackgroundKind = UInt32;
using ThemeTrackKind = UInt16;
using TruncCode = SInt16;

enum : ThemeFontID {
    kThemeSystemFont = 0,
    kThemeSmallSystemFont = 1,
    kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3,
    kThemeEmphasizedSystemFont = 4,
    kThemeApplicationFont = 5,
    kThemeLabelFont = 6,
    // The current port's own family, size and face (TextFont, TextSize, TextFace).
    kThemeCurrentPortFont = 200,
};

enum : ThemeDrawState {
    kThemeStateInactive = 0,
    kThemeStateActive = 1,
    kThemeStatePressed = 2,
};

enum : TruncCode {
    truncEnd = 0,
    truncMiddle = 0x4000,
};

enum : ThemeBrush {
    kThemeBrushDialogBackgroundActive = 1,
    kThemeBrushDialogBackgroundInactive = 2,
    // White: the background of editable text.
    kThemeBrushActiveAreaFill = 26,
    // The light grey of a sheet.
    kThemeBrushSheetBackgroundOpaque = 50,
};

enum : ThemeTextColor {
    // The label of a selected icon: black, drawn over the hilite colour.
    kThemeTextColorIconLabelSelected = 44,
};

enum : ThemeBackgroundKind {
    kThemeBackgroundTabPane = 1,
};

enum : ThemeTrackKind {
    kThemeLargeProgressBar = 7,
};

enum : UInt8 {
    kThemeTrackHorizontal = 1 << 0,
};

enum : UInt8 {
    kThemeTrackActive = 0,
    kThemeTrackDisabled = 1,
    kThemeTrackInactive = 3,
};

inline constexpr OSStatus appearanceBadBrushIndexErr = -30560;
inline constexpr OSStatus themeBadTextColorErr = -30571;

struct ProgressTrackInfo {
    UInt8 phase;
};

struct ThemeTrackDrawInfo {
    ThemeTrackKind kind;
    Rect bounds;
    SInt32 min;
    SInt32 max;
    SInt32 value;
    UInt32 reserved;
    UInt16 attributes;
    UInt8 enableState;
    UInt8 filler1;
    union {
        ProgressTrackInfo progress;
    } trackInfo;
};

// --- Theme text

// The size of the text in pixels: ioBounds gets height (v) and width (h);
// with wrapToWidth the width given in ioBounds->h wraps the lines. The
// baseline is the negative distance from the bottom to the first line's
// baseline.
OSStatus GetThemeTextDimensions(CFStringRef string, ThemeFontID fontID, ThemeDrawState state, Boolean wrapToWidth,
                                Point* ioBounds, SInt16* outBaseline);
// The family name, size and face (bold or plain) of a theme font; paramErr
// for an id that names none. The script is ignored: there is only Roman.
OSStatus GetThemeFont(ThemeFontID fontID, ScriptCode script, Str255 fontName, SInt16* fontSize, Style* fontStyle);
// Shortens the text in place so that it fits pixelWidthLimit, putting an
// ellipsis at the end or in the middle; truncated says whether it had to.
OSStatus TruncateThemeText(CFMutableStringRef string, ThemeFontID fontID, ThemeDrawState state,
                           SInt16 pixelWidthLimit, TruncCode truncWhere, Boolean* truncated);
// Text alignment.
enum : SInt16 {
    teFlushDefault = 0,
    teJustCenter = 1,
    teJustRight = -1,
    teJustLeft = -2,
};

// Draws the text within the rectangle of the current port in its foreground
// colour (grey when the state is inactive), aligned by just; given a Core
// Graphics context (a CGContextRef), into that context in its fill colour
// (under its alpha) or grey.
OSStatus DrawThemeTextBox(CFStringRef string, ThemeFontID fontID, ThemeDrawState state, Boolean wrapToWidth,
                          const Rect* box, SInt16 just, void* context);

// --- Drawing state and backgrounds of the current port

struct OpaqueThemeDrawingState;
using ThemeDrawingState = OpaqueThemeDrawingState*;

// The colours and pen of the current port.
OSStatus GetThemeDrawingState(ThemeDrawingState* state);
OSStatus SetThemeDrawingState(ThemeDrawingState state, Boolean disposeNow);
OSStatus DisposeThemeDrawingState(ThemeDrawingState state);

// The fore colour of the text colour; themeBadTextColorErr for one this
// build does not know.
OSStatus SetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColorDevice);
// The back colour of the brush.
OSStatus SetThemeBackground(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
OSStatus ApplyThemeBackground(ThemeBackgroundKind kind, const Rect* bounds, ThemeDrawState state, SInt16 depth,
                              Boolean isColorDevice);
// The colour a brush stands for.
OSStatus GetThemeBrushAsColor(ThemeBrush brush, SInt16 depth, Boolean isColorDevice, RGBColor* color);

// --- Frames, groups and placards, drawn into the current port with its pen
// and colours left as they were. A frame lies just outside the rectangle
// given; a group box and a placard lie on its edge, inside it.

// A list box's 1-pixel frame.
OSStatus DrawThemeListBoxFrame(const Rect* inRect, ThemeDrawState state);
// An edit-text field's 1-pixel frame, darker along the top.
OSStatus DrawThemeEditTextFrame(const Rect* inRect, ThemeDrawState state);
// The keyboard focus ring, 3 pixels wide around the rectangle; without
// focus the ring's band is erased in the back colour.
OSStatus DrawThemeFocusRect(const Rect* inRect, Boolean hasFocus);
// Group boxes: a primary group is framed darker and bevelled light inside its
// top and left, a secondary group framed lighter. Their insides are left.
OSStatus DrawThemePrimaryGroup(const Rect* inRect, ThemeDrawState state);
OSStatus DrawThemeSecondaryGroup(const Rect* inRect, ThemeDrawState state);
// A placard: framed, bevelled and filled light grey.
OSStatus DrawThemePlacard(const Rect* inRect, ThemeDrawState state);
// A 2-pixel groove (dark above or left of light) across the middle of the
// rectangle along its longer side.
OSStatus DrawThemeSeparator(const Rect* inRect, ThemeDrawState state);
// The colours of the frames above, for the program's own checks and tests.
RGBColor ThemeFrameColor(ThemeDrawState state);
RGBColor ThemeFocusRingColor();

// --- Tracks

// Draws a progress track: the groove and, from the left, the part of it that
// value covers between min and max.
OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* info, RgnHandle rgnGhost, void* eraseProc, UInt32 eraseData);
// The colours of a progress track.
RGBColor ThemeProgressGrooveColor();
RGBColor ThemeProgressFillColor();

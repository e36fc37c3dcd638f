// The theme's controls drawn into a Core Graphics context: buttons of every
// standard kind, tracks (progress bars and scroll bars), tabs and their pane,
// group boxes, text frames and the focus ring. Flat shapes in the greys of
// the Appearance Manager's frames (inactive ones lighter), so that pictures
// compare from one machine to the next. Labels are the caller's: a button
// answers where its label goes, and the theme's text draws it (HITheme.h).
// Rectangles are in the context's coordinates. Main thread only.
#pragma once

#include "carbon/controls/Controls.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/hiview/ControlEvents.h"
#include "carbon/hiview/HITheme.h"

using ThemeButtonKind = UInt16;
using ThemeButtonValue = UInt16;
using ThemeButtonAdornment = UInt16;

enum : ThemeButtonKind {
    kThemePushButton = 0,
    kThemeCheckBox = 1,
    kThemeRadioButton = 2,
    kThemePopupButton = 5,
};

enum : ThemeButtonValue {
    kThemeButtonOff = 0,
    kThemeButtonOn = 1,
    kThemeButtonMixed = 2,
};

enum : ThemeButtonAdornment {
    kThemeAdornmentNone = 0,
    // The ring of the window's default button.
    kThemeAdornmentDefault = 1 << 0,
};

struct HIThemeButtonDrawInfo {
    UInt32 version; // 0
    ThemeDrawState state;
    ThemeButtonKind kind;
    ThemeButtonValue value;
    ThemeButtonAdornment adornment;
};

// The button's body (push and pop-up buttons fill the rectangle; a check box
// and a radio button draw their mark at its left, vertically centred); the
// rectangle its label takes in outLabelRect when asked. paramErr for an
// unknown kind.
OSStatus HIThemeDrawButton(const HIRect* inBounds, const HIThemeButtonDrawInfo* inDrawInfo, CGContextRef inContext,
                           HIThemeOrientation inOrientation, HIRect* outLabelRect);

enum : ThemeTrackKind {
    kThemeMediumScrollBar = 0,
    kThemeMediumProgressBar = 3,
    kThemeMediumIndeterminateBar = 4,
    kThemeLargeIndeterminateBar = 8,
};

using ThemeTrackPressState = UInt8;

struct ScrollBarTrackInfo {
    // The part of the scrolled content shown, in the value's units: sizes the
    // thumb.
    SInt32 viewsize;
    ThemeTrackPressState pressState;
};

struct HIThemeTrackDrawInfo {
    UInt32 version; // 0
    ThemeTrackKind kind;
    HIRect bounds;
    SInt32 min;
    SInt32 max;
    SInt32 value;
    UInt32 reserved;
    UInt16 attributes; // kThemeTrackHorizontal
    UInt8 enableState; // kThemeTrackActive, kThemeTrackDisabled, kThemeTrackInactive
    UInt8 filler1;
    union {
        ScrollBarTrackInfo scrollbar;
        ProgressTrackInfo progress; // an indeterminate bar's stripes move with the phase
    } trackInfo;
};

// A progress bar: the groove and, from the left, the part value covers
// between min and max; an indeterminate bar: moving stripes over the whole
// groove. A scroll bar: arrows at both ends, the track and, while active
// with max above min, a thumb whose length says how much the view shows.
// paramErr for an unknown kind.
OSStatus HIThemeDrawTrack(const HIThemeTrackDrawInfo* inDrawInfo, const HIRect* inGhostRect, CGContextRef inContext,
                          HIThemeOrientation inOrientation);
// The scroll bar's part under the point (kControlUpButtonPart ...
// kControlIndicatorPart), as it is drawn; kControlNoPart outside it or on an
// inactive bar. False when the point is on no part.
Boolean HIThemeHitTestTrack(const HIThemeTrackDrawInfo* inDrawInfo, const HIPoint* inMousePoint,
                            ControlPartCode* outPartHit);
// Where a scroll bar's part lies; the thumb only while it shows.
OSStatus HIThemeGetTrackPartBounds(const HIThemeTrackDrawInfo* inDrawInfo, ControlPartCode inPartCode,
                                   HIRect* outPartBounds);
// The length of track the thumb travels along: the value moves by
// (max - min) for so many points.
CGFloat HIThemeGetScrollBarTrackLength(const HIThemeTrackDrawInfo* inDrawInfo);

using ThemeTabStyle = UInt16;
using ThemeTabDirection = UInt16;
using HIThemeTabSize = UInt32;
using HIThemeTabPosition = UInt32;

enum : ThemeTabStyle {
    kThemeTabNonFront = 0,
    kThemeTabNonFrontPressed = 1,
    kThemeTabNonFrontInactive = 2,
    kThemeTabFront = 3,
    kThemeTabFrontInactive = 4,
};

enum : ThemeTabDirection { kThemeTabNorth = 0 };
enum : HIThemeTabSize { kHIThemeTabSizeNormal = 0 };

enum : HIThemeTabPosition {
    kHIThemeTabPositionFirst = 0,
    kHIThemeTabPositionMiddle = 1,
    kHIThemeTabPositionLast = 2,
    kHIThemeTabPositionOnly = 3,
};

struct HIThemeTabDrawInfo {
    UInt32 version; // 0
    ThemeTabStyle style;
    ThemeTabDirection direction;
    HIThemeTabSize size;
    HIThemeTabPosition position;
};

struct HIThemeTabPaneDrawInfo {
    UInt32 version; // 0
    ThemeDrawState state;
    ThemeTabDirection direction;
    HIThemeTabSize size;
};

// The height of a tab; the pane starts half of it below the tabs' top.
inline constexpr CGFloat kHIThemeTabHeight = 22;

// One tab of a row; its label is the caller's, centred in the rectangle.
OSStatus HIThemeDrawTab(const HIRect* inRect, const HIThemeTabDrawInfo* inDrawInfo, CGContextRef inContext,
                        HIThemeOrientation inOrientation);
// The pane below the tabs: framed and filled a light grey.
OSStatus HIThemeDrawTabPane(const HIRect* inRect, const HIThemeTabPaneDrawInfo* inDrawInfo, CGContextRef inContext,
                            HIThemeOrientation inOrientation);

using HIThemeGroupBoxKind = UInt32;
enum : HIThemeGroupBoxKind {
    kHIThemeGroupBoxKindPrimary = 0,
    kHIThemeGroupBoxKindSecondary = 1,
};

struct HIThemeGroupBoxDrawInfo {
    UInt32 version; // 0
    ThemeDrawState state;
    HIThemeGroupBoxKind kind;
};

// The group's frame on the rectangle's edge (primary: darker, with a light
// bevel inside its top and left); the inside is left as it is.
OSStatus HIThemeDrawGroupBox(const HIRect* inRect, const HIThemeGroupBoxDrawInfo* inDrawInfo, CGContextRef inContext,
                             HIThemeOrientation inOrientation);

using HIThemeFrameKind = UInt32;
enum : HIThemeFrameKind {
    kHIThemeFrameTextFieldSquare = 0,
    kHIThemeFrameListBox = 1,
};

struct HIThemeFrameDrawInfo {
    UInt32 version; // 0
    HIThemeFrameKind kind;
    ThemeDrawState state;
    Boolean isFocused;
};

// A 1-point frame just outside the rectangle (a text field's darker along
// its top while active), and the focus ring around it when focused.
OSStatus HIThemeDrawFrame(const HIRect* inRect, const HIThemeFrameDrawInfo* inDrawInfo, CGContextRef inContext,
                          HIThemeOrientation inOrientation);
// The keyboard focus ring, 3 points wide just outside the rectangle; nothing
// without focus.
OSStatus HIThemeDrawFocusRect(const HIRect* inRect, Boolean inHasFocus, CGContextRef inContext,
                              HIThemeOrientation inOrientation);

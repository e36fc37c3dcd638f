// The standard views: push buttons, check boxes, radio groups and their
// buttons, static and editable text, progress bars, tab views, pop-up
// buttons, group boxes, image views and scroll views. Each is a registered
// view class ("com.apple.HI..."), made by its creation call in a window's
// content view at bounds given in the window's local coordinates, visible,
// and drawn through the theme (HIThemeControls.h, HITheme.h): active, or
// greyed while it or a superview is inactive or disabled. A creation call
// answers paramErr without an out-pointer and the view system's status when
// the view cannot be made. Main thread only.
#pragma once

#include "carbon/hiview/HIView.h"

#define kHIPushButtonClassID CFSTR("com.apple.HIPushButton")
#define kHICheckBoxClassID CFSTR("com.apple.HICheckBox")
#define kHIRadioGroupClassID CFSTR("com.apple.HIRadioGroup")
#define kHIRadioButtonClassID CFSTR("com.apple.HIRadioButton")
#define kHIStaticTextViewClassID CFSTR("com.apple.HIStaticTextView")
#define kHIEditUnicodeTextClassID CFSTR("com.apple.HIEditUnicodeText")
#define kHIProgressBarClassID CFSTR("com.apple.HIProgressBar")
#define kHITabViewClassID CFSTR("com.apple.HITabView")
#define kHIPopupButtonClassID CFSTR("com.apple.HIPopupButton")
#define kHIGroupBoxClassID CFSTR("com.apple.HIGroupBox")
#define kHIImageViewClassID CFSTR("com.apple.HIImageView")
#define kHIScrollViewClassID CFSTR("com.apple.HIScrollView")
#define kHIScrollBarClassID CFSTR("com.apple.HIScrollBar")
#define kHISliderClassID CFSTR("com.apple.HISlider")

enum : OSType {
    kControlKindSecondaryGroupBox = 'sgrp',
    kControlKindScrollBar = 'sbar',
    kControlKindSlider = 'sldr',
};

// --- Push buttons: a click sends the view's command. The window's default
// button ('dflt' true) wears a ring.

enum : ResType { kControlPushButtonDefaultTag = 'dflt' }; // Boolean

OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title,
                                 ControlRef* outControl);

// --- Check boxes and radio buttons: value 0 off, 1 on, 2 mixed. With
// autoToggle a click turns a check box on or off (mixed turns on) and a
// radio button on.

enum : SInt32 {
    kControlCheckBoxUncheckedValue = 0,
    kControlCheckBoxCheckedValue = 1,
    kControlCheckBoxMixedValue = 2,
    kControlRadioButtonUncheckedValue = 0,
    kControlRadioButtonCheckedValue = 1,
    kControlRadioButtonMixedValue = 2,
};

OSStatus CreateCheckBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl);
OSStatus CreateRadioButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                                  Boolean autoToggle, ControlRef* outControl);
// A radio group holds radio buttons as subviews; its value is the number of
// the button that is on (1 for the first added), 0 for none. Setting it turns
// that button on and the others off; a button turned on sets it.
OSStatus CreateRadioGroupControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl);

// --- Static text: 'cfst' the text, 'font' its style (the system font unless
// it says otherwise), 'trun' truncEnd or truncMiddle to shorten it with an
// ellipsis to the view's width (-1, the default: wrapped), 'thei' (SInt16,
// read only) the height of a line of its font.

enum : ResType { kControlStaticTextTextHeightTag = 'thei' };

OSStatus CreateStaticTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl);

// --- Editable Unicode text, one line: 'cfst' the text, 'sele' the
// selection, 'thei' (SInt16) the height of a line of its font, 'kscr'
// (OSType) the key-script behaviour, kept as given. Its optimal bounds
// ('cntl' 1003) are as wide as its text with the frame and margins around
// it, one line high, at its place. While focused, typing replaces the selection, Delete and
// Forward Delete remove it or a character, the arrows, Home and End move the
// insertion point, Tab (Shift-Tab) moves the focus to the next (previous)
// view; Return and Enter are left to the window. A click focuses the view
// and puts the insertion point there.

enum : ResType {
    kControlEditTextSelectionTag = 'sele',
    kControlEditTextTextHeightTag = 'thei',
    kControlEditTextKeyScriptBehaviorTag = 'kscr',
};

struct ControlEditTextSelectionRec {
    SInt16 selStart;
    SInt16 selEnd;
};

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text, Boolean isPassword,
                                      const ControlFontStyleRec* style, ControlRef* outControl);

// --- Progress bars: determinate, filled from the left by value between
// minimum and maximum; indeterminate ('inde' true), stripes that move each
// 50 ms while the event loop runs, unless 'anim' is false.

enum : ResType {
    kControlProgressBarIndeterminateTag = 'inde', // Boolean
    kControlProgressBarAnimatingTag = 'anim',     // Boolean
};

OSStatus CreateProgressBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                  SInt32 maximum, Boolean indeterminate, ControlRef* outControl);

// --- Sliders: a knob along a horizontal track at the value between minimum
// and maximum. A click anywhere on it moves the knob with the mouse until
// the button comes up; with liveTracking the procedure hears each change
// (part kControlIndicatorPart) as it happens. Orientation and tick marks
// are taken as given; the knob is drawn plain.

using ControlSliderOrientation = UInt16;
enum : ControlSliderOrientation { kControlSliderPointsDownOrRight = 1 };

OSStatus CreateSliderControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum, SInt32 maximum,
                             ControlSliderOrientation orientation, UInt16 numTickMarks, Boolean liveTracking,
                             ControlActionUPP liveTrackingProc, ControlRef* outControl);

// --- Tab views: a row of tabs over a pane; the value is the selected tab
// (1 up), the maximum the number of tabs, and a click on a tab selects it.
// Each tab's name is its 'tabi' (part n).

using ControlTabSize = UInt16;
using ControlTabDirection = UInt16;
enum : ControlTabSize { kControlTabSizeLarge = 0 };
enum : ControlTabDirection { kControlTabDirectionNorth = 0 };

struct ControlTabEntry {
    ControlButtonContentInfo* icon;
    CFStringRef name;
    Boolean enabled;
};

OSStatus CreateTabsControl(WindowRef window, const Rect* boundsRect, ControlTabSize size,
                           ControlTabDirection direction, UInt16 numTabs, const ControlTabEntry* tabArray,
                           ControlRef* outControl);

// --- Pop-up buttons: the menu ('mhan') of menuID shown as its chosen item;
// the value is that item, and setting it checks the item and unchecks the
// one before. A click pops the menu up (PopUpMenuSelect) and takes the item
// chosen. A title width above 0 puts the title on the left.

OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt16 menuID,
                                  Boolean variableWidth, SInt16 titleWidth, SInt16 titleJustification,
                                  Style titleStyle, ControlRef* outControl);

// --- Group boxes: a titled frame around subviews.

OSStatus CreateGroupBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, Boolean primary,
                               ControlRef* outControl);

// --- Image views: the image scaled to the view's bounds ('cont' with
// kControlContentCGImageRef sets it too); greyed, half transparent.

OSStatus HIImageViewCreate(CGImageRef inImage, HIViewRef* outControl);
OSStatus HIImageViewSetImage(HIViewRef inView, CGImageRef inImage);
// A new reference, or null.
CGImageRef HIImageViewCopyImage(HIViewRef inView);

// --- Scroll views: scroll bars 15 points thick along the right (and the
// bottom) edge, and the subview added to it as the scrolled content in the
// rest. The content is asked for its sizes ('scrl' 1) when it comes, when
// the scroll view's size changes and when it says they changed ('scrl' 2
// sent to the scroll view); a click on an arrow scrolls by a line, in the
// track by a page, and the content is told where to scroll ('scrl' 10 with
// 'orgn'), never past its ends.

enum : UInt32 { kEventClassScrollable = 'scrl' };
enum : UInt32 {
    kEventScrollableGetInfo = 1,
    kEventScrollableInfoChanged = 2,
    kEventScrollableScrollTo = 10,
};
enum : EventParamName {
    kEventParamImageSize = 'imsz', // HISize
    kEventParamViewSize = 'vwsz',  // HISize
    kEventParamLineSize = 'lnsz',  // HISize
    kEventParamOrigin = 'orgn',    // HIPoint
};
enum : OptionBits {
    kHIScrollViewOptionsVertScroll = 1 << 0,
    kHIScrollViewOptionsHorizScroll = 1 << 1,
};
inline constexpr CGFloat kHIScrollBarThickness = 15;

OSStatus HIScrollViewCreate(OptionBits inOptions, HIViewRef* outView);

// The classic Control Manager. A control is made in a window by its
// procedure (procID): the standard views (push buttons, check boxes, radio
// buttons, bevel buttons, tabs, scrolling text, pop-up buttons) live in the
// window's view tree and answer the view calls too (HIView.h); scroll bars are
// the Control Manager's own.
//
// Scroll bars: controls with a value between a minimum and a maximum, the size of the
// view they scroll (a proportional thumb), and the parts a click can hit.
// A bar 16 pixels thick lies along its longer side: the arrows take 16 pixels
// at each end (20 towards the start, 21 towards the end), the thumb (129)
// lies in the track between them, and the track before and after the thumb
// pages (22, 23). Bounds and points are in the window's coordinates, its
// content's top-left at 0,0. Controls are disposed of before their window.
// Main thread only.
#pragma once

#include "base/MacTypes.h"
// HiliteControl and kControlNoPart are the dialog items' own.
#include "carbon/dialogs/Dialogs.h"
#include "carbon/menus/Menus.h"
#include "carbon/windows/MacWindows.h"

using ControlRef = struct OpaqueControlRef*;
using ControlPartCode = SInt16;
using ControlActionProcPtr = void (*)(ControlRef theControl, ControlPartCode partCode);
using ControlActionUPP = ControlActionProcPtr;

// Scroll bar procedures: the classic one (its variation codes, 17 to 31,
// change nothing), the Appearance one, and the one that reports thumb moves
// to its action routine while the thumb moves.
enum : SInt16 { scrollBarProc = 16, kControlScrollBarProc = 384, kControlScrollBarLiveProc = 386 };

// The procedures of the standard views. useWFont (+8) on a button, a check
// box or a radio button gives it the window's font and size as its style.
enum : SInt16 {
    pushButProc = 0,
    checkBoxProc = 1,
    radioButProc = 2,
    useWFont = 8,
    // Bevel buttons, 32 to 47: a non-zero value is the id of the button's
    // menu, and the button's value starts at 0.
    kControlBevelButtonSmallBevelProc = 32,
    kControlBevelButtonNormalBevelProc = 33,
    kControlBevelButtonLargeBevelProc = 34,
    // Progress bars: filled by the value between minimum and maximum.
    kControlProgressBarProc = 80,
    // Tabs, 128 to 135 (large and small, on the four sides): the value is
    // the id of the 'tab#' that names the tabs; the control's value is then
    // the selected tab, its maximum the number of tabs.
    kControlTabLargeNorthProc = 128,
    kControlTabSmallNorthProc = 129,
    kControlTabLargeSouthProc = 130,
    kControlTabSmallSouthProc = 131,
    kControlTabLargeEastProc = 132,
    kControlTabSmallEastProc = 133,
    kControlTabLargeWestProc = 134,
    kControlTabSmallWestProc = 135,
    // Scrolling text: a static text showing the 'TEXT' whose id is the
    // value, when there is one.
    kControlScrollTextBoxProc = 432,
    kControlScrollTextBoxAutoScrollProc = 433,
    // Pop-up buttons, 1008 to 1023: the minimum is the menu's id (-12345 for
    // none), the maximum the width of the title on the left (none when not
    // above 0). The menu is the one of that id in the menu list, else a new
    // one from its 'MENU'; the control's maximum and minimum then follow the
    // menu's items (1 up to the count; 0 and 0 without items or menu), and
    // the value is item 1.
    kControlPopupButtonProc = 1008,
    kControlPopupFixedWidthVariant = 1 << 0,
    kControlPopupVariableWidthVariant = 1 << 1,
    kControlPopupUseAddResMenuVariant = 1 << 2,
    kControlPopupUseWFontVariant = useWFont,
};

// The part a bevel button with a menu answers when an item was chosen.
enum : ControlPartCode { kControlBevelButtonMenuPart = 2 };

enum : ResType {
    // A bevel button's menu (MenuRef): the button holds it while it is set.
    kControlBevelButtonMenuHandleTag = 'mhnd',
    // The bevel button's chosen menu item (SInt16).
    kControlBevelButtonMenuValueTag = 'mval',
    // A password field's text (CFStringRef), as 'cfst' for other text.
    kControlEditTextPasswordCFStringTag = 'pwcf',
};

struct ControlFontStyleRec;

enum : ControlPartCode {
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,
    kControlInactivePart = 255,
};

// TrackControl's "the control's own action routine".
inline const ControlActionUPP kControlOwnAction = reinterpret_cast<ControlActionUPP>(-1);

ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc);
void DisposeControlActionUPP(ControlActionUPP upp);

// A control of one of the procedures above in the window, at bounds in the
// window's local coordinates, with a Mac Roman title. Push buttons are 0 up
// to 1 at 0 whatever is asked; other controls keep value within the range.
// Null without a window or bounds, or for another procedure.
ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle,
                      Boolean initiallyVisible, SInt16 initialValue, SInt16 minimumValue, SInt16 maximumValue,
                      SInt16 procID, SRefCon controlReference);
// The control of 'CNTL' resourceID in the window: bounds (top, left, bottom,
// right), value, visible byte (offset 10), maximum, minimum, procedure
// (offset 16), reference constant and title, made by NewControl. Null
// without a window, when the template is missing or short, or as NewControl.
ControlRef GetNewControl(SInt16 resourceID, WindowRef owningWindow);
void DisposeControl(ControlRef theControl);
WindowRef GetControlOwner(ControlRef control);
SInt16 GetControlProcID(ControlRef control);

Rect* GetControlBounds(ControlRef control, Rect* bounds);
// Move and size draw nothing: the caller redraws.
void MoveControl(ControlRef theControl, SInt16 h, SInt16 v);
void SizeControl(ControlRef theControl, SInt16 w, SInt16 h);
void ShowControl(ControlRef theControl);
void HideControl(ControlRef theControl);
Boolean IsControlVisible(ControlRef inControl);
// An inactive control (highlight 255) answers no part to clicks.
OSErr ActivateControl(ControlRef inControl);
OSErr DeactivateControl(ControlRef inControl);
Boolean IsControlActive(ControlRef inControl);

// Setting a value, minimum or maximum keeps value within minimum..maximum.
// A visible control whose setting changed redraws at once, within the
// current port's clip.
SInt16 GetControlValue(ControlRef theControl);
void SetControlValue(ControlRef theControl, SInt16 newValue);
SInt16 GetControlMinimum(ControlRef theControl);
void SetControlMinimum(ControlRef theControl, SInt16 newMinimum);
SInt16 GetControlMaximum(ControlRef theControl);
void SetControlMaximum(ControlRef theControl, SInt16 newMaximum);
// The size of the scrolled view in the control's units; 0 for a thumb of
// fixed size.
SInt32 GetControlViewSize(ControlRef theControl);
void SetControlViewSize(ControlRef theControl, SInt32 newViewSize);
SRefCon GetControlReference(ControlRef theControl);
void SetControlReference(ControlRef theControl, SRefCon data);
ControlActionUPP GetControlAction(ControlRef theControl);
void SetControlAction(ControlRef theControl, ControlActionUPP actionProc);

// The part under a point; 0 outside, for a hidden or inactive control, and
// on a track without a thumb (maximum not above minimum, or no room for it).
ControlPartCode TestControl(ControlRef theControl, Point testPoint);
// Follows the mouse held down at startPoint until the button comes up (in
// this build: where the presenter's drag ends, else where the mouse is).
// Arrows and pages: the action routine runs with the part while the button
// is down, and the part is answered when it comes up over it, else 0. The
// thumb: moves by the mouse's travel along the bar and sets the value; a live
// scroll bar's action routine then runs with 129 when the value changed.
// kControlOwnAction takes the control's own routine. A view is clicked as
// HandleControlClick clicks it: a check box or radio button answers its part
// (11, 12) and leaves the value to the caller; a pop-up button pops its menu
// up and takes the item chosen (PopUpMenuSelect).
ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc);
// Draws the control into its window's port when it is visible: active, with
// arrows and a thumb; inactive, an empty track.
void Draw1Control(ControlRef theControl);
void DrawOneControl(ControlRef theControl);
// Idle time for the window's views that ask for it ('cntl' 5 on the views
// with kControlWantsIdle).
void IdleControls(WindowRef inWindow);

// The title from a Mac Roman string (GetControlTitle: Dialogs.h).
void SetControlTitle(ControlRef theControl, ConstStr255Param title);
// The view's style ('font'); null clears it. paramErr for a control that is
// not a view.
OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle);

// A bevel button's menu and its chosen item ('mhnd', 'mval'): paramErr for
// another control, errDataNotSupported for a bevel button without a menu.
// Choosing an item in the menu a click pops up sets the item (the chosen one
// carries the check mark) and answers kControlBevelButtonMenuPart.
OSErr GetBevelButtonMenuValue(ControlRef inButton, MenuItemIndex* outValue);
OSErr SetBevelButtonMenuValue(ControlRef inButton, MenuItemIndex inValue);
OSErr GetBevelButtonMenuHandle(ControlRef inButton, MenuHandle* outHandle);

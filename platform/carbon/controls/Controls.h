// The Control Manager's scroll bars: controls made in a window from a 'CNTL'
// template, with a value between a minimum and a maximum, the size of the
// view they scroll (a proportional thumb), and the parts a click can hit.
//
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
#include "carbon/windows/MacWindows.h"

using ControlRef = struct OpaqueControlRef*;
using ControlPartCode = SInt16;
using ControlActionProcPtr = void (*)(ControlRef theControl, ControlPartCode partCode);
using ControlActionUPP = ControlActionProcPtr;

// Scroll bar procedures: the classic one, the Appearance one, and the one
// that reports thumb moves to its action routine while the thumb moves.
enum : SInt16 { scrollBarProc = 16, kControlScrollBarProc = 384, kControlScrollBarLiveProc = 386 };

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

// The control of 'CNTL' resourceID in the window: bounds (top, left, bottom,
// right), value, visible byte (offset 10), maximum, minimum, procedure
// (offset 16), reference constant and title. Null without a window, when the
// template is missing or short, or when its procedure is not a scroll bar's.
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
// kControlOwnAction takes the control's own routine.
ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc);
// Draws the control into its window's port when it is visible: active, with
// arrows and a thumb; inactive, an empty track.
void Draw1Control(ControlRef theControl);

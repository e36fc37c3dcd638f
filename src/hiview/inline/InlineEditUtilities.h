// Small helpers of in-place editing: geometry, window kinds, the time, the
// kind of a key, and tracking a click on a control in a classic window.
#pragma once

#include "carbon/hiview/HIView.h"

// Left and top truncated; right and bottom the truncated sums.
void HIRectToRect(const HIRect& cgRect, Rect* rect);
// Framework windows ask their own object; every other window composites.
bool IsWindowCompositing(WindowRef window);
// Brings what changed under the field onto the screen at once.
void HIViewUpdateBugFix(WindowRef window);
double GetTimeInSeconds();
// Return, Enter or Escape.
bool IsCarriageReturn(EventRef event);
bool IsTabulator(EventRef event);
// Backspace, the arrows and forward delete.
bool IsSpecialCharacter(EventRef event);
ControlPartCode TrackControlSafe(WindowRef window, ControlRef control, Point point);

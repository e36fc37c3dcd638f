// Window transitions: showing, hiding, moving and sizing a window with a
// visual effect, and the screen a caller keeps the window within. The model has no animation: each transition takes its end
// state at once, with the Carbon events that change sends, so callers behave
// the same whatever presenter shows the windows. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/windows/MacWindows.h"

using WindowTransitionEffect = UInt32;
enum : WindowTransitionEffect {
    kWindowZoomTransitionEffect = 1,
    kWindowSheetTransitionEffect = 2,
    kWindowSlideTransitionEffect = 3,
    kWindowFadeTransitionEffect = 4,
    kWindowGenieTransitionEffect = 5,
};

using WindowTransitionAction = UInt32;
enum : WindowTransitionAction {
    kWindowShowTransitionAction = 1,
    kWindowHideTransitionAction = 2,
    kWindowMoveTransitionAction = 3,
    kWindowResizeTransitionAction = 4,
};

// Show and hide ignore inBounds; move puts the structure's top-left at
// inBounds' top-left, resize makes inBounds the structure. paramErr for an
// unknown effect or action, or a move or resize without bounds.
OSStatus TransitionWindow(WindowRef inWindow, WindowTransitionEffect inEffect, WindowTransitionAction inAction,
                          const Rect* inBounds);

// The screen that shows the most of the window's region (structure,
// content, ...) and that screen's global rectangle; the main screen when
// none shows any of it. Either output may be null.
OSStatus GetWindowGreatestAreaDevice(WindowRef inWindow, WindowRegionCode inRegion, GDHandle* outGreatestDevice,
                                     Rect* outGreatestDeviceRect);

// Places windows on the screen with the system's window positioning.
#pragma once

#include "carbon/windows/MacWindows.h"

class CWindow;

class CDecorator {
public:
    // By method (kWindowCenterOnMainScreen, kWindowCascadeOnParentWindow,
    // ...) relative to parent, which may be null; the system's error is
    // raised.
    static void RepositionWindow(CWindow* window, CWindow* parent, WindowPositionMethod method);
    // Centred on the screen of the front window, or on the main screen when
    // no window is shown.
    static void CenterWindow(CWindow* window);
};

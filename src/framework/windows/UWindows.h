// Questions about system windows that the framework's windows ask.
#pragma once

#include "carbon/windows/MacWindows.h"

class UWindows {
public:
    // Whether another visible window of the window's class already stands
    // with its structure's top-left where the window's is, so that the two
    // would hide each other.
    static bool TooManyWindowsAtLocation(WindowRef window);
};

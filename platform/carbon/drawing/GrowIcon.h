// The size box of a window: drawn by the program where its window has no
// frame of the system's to draw it.
#pragma once

#include "carbon/windows/WindowRefs.h"

// Draws the grip of the size box in the bottom-right 15 × 15 pixels of the
// window's port, erased in the back colour: three diagonal ridges, dark while the window is hilited and
// pale while it is not. The port's pen and colours are left as they were.
void DrawGrowIcon(WindowRef window);

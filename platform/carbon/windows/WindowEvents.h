// The Carbon events the Window Manager sends a window's event target, beside
// the close, zoom and size questions of CarbonEvents.h.
//
// - update: when the event loop (WaitNextEvent) reaches the window's update
//   event. A window's standard handler answers it by drawing what is invalid
//   between BeginUpdate and EndUpdate through draw content. The loop hands the
//   program the update event only when no handler took the Carbon event and
//   the window still has something to redraw.
// - activated, deactivated: when the loop reaches the window's activate
//   event, while that event still tells the truth (the window is still, or no
//   longer, the active one; a stale one is dropped). The loop hands the
//   program the activate event when no handler took the Carbon event.
// - bounds changed: at once, whenever the content rectangle moves or changes
//   size, with the previous and current content rectangles
//   (kEventParamPreviousBounds, kEventParamCurrentBounds, typeQDRectangle) and
//   what changed (kEventParamAttributes, typeUInt32).
// - constrain: to every window in the order when the screens change.
// - collapse, collapse all: only when sent; what the window's handlers leave
//   collapses the window, or every visible window with a collapse box.
//
// Main thread only, as the handlers run where the change happens.
#pragma once

#include "carbon/events/CarbonEvents.h"

enum : UInt32 {
    kEventWindowUpdate = 1,
    kEventWindowDrawContent = 2,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowBoundsChanged = 27,
    // Asks the window to go to the Dock, or every window that can; every
    // window answers these, with the standard handler or without.
    kEventWindowCollapse = 66,
    kEventWindowCollapseAll = 68,
    kEventWindowConstrain = 83,
};

// What a bounds change was.
enum : UInt32 {
    kWindowBoundsChangeUserDrag = 1 << 0,
    kWindowBoundsChangeUserResize = 1 << 1,
    kWindowBoundsChangeSizeChanged = 1 << 2,
    kWindowBoundsChangeOriginChanged = 1 << 3,
    kWindowBoundsChangeZoom = 1 << 4,
};

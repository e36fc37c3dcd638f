// What the view system keeps per window: its root view, the keyboard focus,
// the area of a compositing window that needs drawing, drag tracking and the
// mouse tracking regions. Shared by the view files of this module only.
#pragma once

#include "carbon/hiview/HIView.h"

#include <vector>

struct WindowViews {
    ControlRef root = nullptr;
    ControlRef content = nullptr;
    ControlRef focus = nullptr;
    ControlPartCode focusPart = kControlFocusNoPart;
    // The focused view took the focus only because the keyboard moved it
    // there (a button reached with Tab).
    bool keyboardOnlyFocus = false;
    ControlRef defaultButton = nullptr;
    ControlRef cancelButton = nullptr;
    // Root coordinates.
    RgnHandle dirty = nullptr;
    bool automaticDragTracking = false;
    ControlRef dragView = nullptr;
    // The view under the drag that refused it.
    ControlRef dragRefused = nullptr;
    std::vector<MouseTrackingRef> regions;
};

namespace carbon_internal {

// Null when the window has none yet; Make makes it.
WindowViews* FindWindowViews(WindowRef window);
WindowViews& MakeWindowViews(WindowRef window);
bool IsCompositing(WindowRef window);
// Whether this is the thread of the views (the main thread); true before any
// view is made.
bool OnViewThread();
// Every window that has views.
std::vector<WindowRef> WindowsWithViews();
// The root and content views follow the window's content size.
void SyncRootFrames(WindowRef window);
// Each view below and including view, parents before their subviews, back
// to front.
void CollectViews(ControlRef view, std::vector<ControlRef>& out);
// The mouse tracking regions of the window go with it.
void ForgetTrackingRegions(WindowViews& views);
// Sends the view a plain control event of the kind; its status.
OSStatus SendSimpleControlEvent(ControlRef view, UInt32 kind);

} // namespace carbon_internal

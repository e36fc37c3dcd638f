// Drawers: windows of the drawer class that slide out from one edge of a
// parent window. A drawer keeps its own depth (its width on the left and
// right edges, its height on the top and bottom ones) and follows its parent
// along the other axis, inset by its leading and trailing offsets; it stands
// just outside the parent's structure, behind the parent in the order, and
// moves with the parent.
//
// A drawer goes closed (4) → opening (1) → open (2) → closing (3) → closed.
// Its event target hears the opening event before it shows and the opened
// event once open, the closing event before it hides and the closed event
// once hidden, each with the drawer as the direct object (typeWindowRef).
// Opened synchronously, a drawer is open when the call returns; otherwise
// it is opening until the event loop's next pass, and so for closing. While
// open it is activated and deactivated with its parent, after the parent's
// own handlers have run. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/events/CarbonEvents.h"
#include "carbon/hiview/HIGeometry.h"
#include "carbon/windows/MacWindows.h"

using WindowDrawerState = UInt32;
enum : WindowDrawerState {
    kWindowDrawerOpening = 1,
    kWindowDrawerOpen = 2,
    kWindowDrawerClosing = 3,
    kWindowDrawerClosed = 4,
};

// The edges of a window; the default edge is the drawer's preferred one, and
// a drawer without a preferred edge opens on the left.
enum : OptionBits {
    kWindowEdgeDefault = 0,
    kWindowEdgeTop = 1 << 0,
    kWindowEdgeLeft = 1 << 1,
    kWindowEdgeBottom = 1 << 2,
    kWindowEdgeRight = 1 << 3,
};

enum : UInt32 {
    kEventWindowDrawerOpening = 220,
    kEventWindowDrawerOpened = 221,
    kEventWindowDrawerClosing = 222,
    kEventWindowDrawerClosed = 223,
};

// An offset given as this keeps the offset the drawer has.
inline constexpr CGFloat kWindowOffsetUnchanged = -1.0f;

// Every call answers errInvalidWindowRef for a window that is not a drawer;
// an edge other than the five above is paramErr.
OSStatus SetDrawerParent(WindowRef inDrawerWindow, WindowRef inParent);
// Null when it has none, or its parent has been disposed of.
WindowRef GetDrawerParent(WindowRef inDrawerWindow);
OSStatus SetDrawerPreferredEdge(WindowRef inDrawerWindow, OptionBits inEdge);
OptionBits GetDrawerPreferredEdge(WindowRef inDrawerWindow);
// The edge it is open on, or last was; kWindowEdgeDefault before its first
// opening.
OptionBits GetDrawerCurrentEdge(WindowRef inDrawerWindow);
// 0 for a window that is not a drawer.
WindowDrawerState GetDrawerState(WindowRef inDrawerWindow);
// The insets from the parent's leading (top or left) and trailing edges
// along the side the drawer opens on; a negative one is left as it is. An
// open drawer takes its new place at once.
OSStatus SetDrawerOffsets(WindowRef inDrawerWindow, CGFloat inLeadingOffset, CGFloat inTrailingOffset);
OSStatus GetDrawerOffsets(WindowRef inDrawerWindow, CGFloat* outLeadingOffset, CGFloat* outTrailingOffset);
// paramErr for a drawer without a parent. Opening an open or opening drawer,
// or closing a closed or closing one, changes nothing.
OSStatus OpenDrawer(WindowRef inDrawerWindow, OptionBits inEdge, Boolean inAsync);
OSStatus CloseDrawer(WindowRef inDrawerWindow, Boolean inAsync);
// Asynchronously, on the preferred edge: closes an open or opening drawer,
// opens a closed or closing one.
OSStatus ToggleDrawer(WindowRef inDrawerWindow);

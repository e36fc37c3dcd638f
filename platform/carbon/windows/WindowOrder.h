// The window order as the window files of this module share it.
#pragma once

#include "carbon/events/CarbonEvents.h"
#include "carbon/events/Events.h"
#include "carbon/windows/MacWindows.h"

#include <vector>

namespace carbon_internal {
// Front first, visible or not.
const std::vector<WindowRef>& WindowOrder();
// Makes the front visible window that can be active the active one, posting
// the deactivate and activate events when that changes.
void UpdateActivation();
bool IsFloatingClass(WindowClass windowClass);
// Where the mouse held down by the presenter will be let go; the tracking
// calls take it (false when no drag is under way) and post the mouse-up.
void SetDragEnd(Point global);
bool TakeDragEnd(Point* global);
// Called whenever a window is made, disposed of, renamed, shown, hidden,
// collapsed or moved in the order (the standard window menu lists them).
void SetWindowListObserver(void (*observer)());
void NoteWindowListChanged();

// --- The Carbon events of windows (WindowEvents.h)
// Tells the window's handlers that its content moved from previous or changed
// size, with cause (kWindowBoundsChangeUserDrag, ...UserResize, ...Zoom, or
// 0) among the attributes; nothing when the bounds are the same.
void SendBoundsChanged(WindowRef window, const Rect& previous, UInt32 cause);
// Moving and sizing as MoveWindow and SizeWindow do, for a cause.
void MoveWindowFor(WindowRef window, short hGlobal, short vGlobal, UInt32 cause);
void SizeWindowFor(WindowRef window, short width, short height, bool update, UInt32 cause);
// The content sizes the user may give the window, as its handlers answer
// them: smallest (top, left) and largest (bottom, right).
Rect UserSizeLimits(WindowRef window);
// For the event loop, as it takes an update or activate event from the
// queue: sends the window the Carbon event that stands for it and answers
// whether the record is still the program's to read. Every other record is.
bool PassWindowEvent(const EventRecord& record);
// Sends every window the constrain event.
void SendConstrainToEveryWindow();
// What a window's standard handler does: close disposes of the window; update
// draws what is invalid through draw content.
OSStatus WindowStandardHandler(WindowRef window, EventRef event);
// What every window does, standard handler or not: collapse and collapse all.
OSStatus WindowBasicHandler(WindowRef window, EventRef event);
} // namespace carbon_internal

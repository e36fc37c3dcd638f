// The window order as the window files of this module share it.
#pragma once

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
} // namespace carbon_internal

// The handlers as the tracking of this room walks them.
#pragma once

#include "carbon/drag/Drag.h"

#include <vector>

namespace carbon_internal {

struct TrackingHandlerKey {
    DragTrackingHandlerUPP proc;
    WindowRef window;
    void* refCon;
    bool operator==(const TrackingHandlerKey& o) const { return proc == o.proc && window == o.window; }
};

// The handlers that serve the window: its own first, then those for every
// window, each in the order installed.
std::vector<TrackingHandlerKey> TrackingHandlersFor(WindowRef window);
// Whether the handler is still installed (a handler may remove itself).
bool IsTrackingHandlerInstalled(const TrackingHandlerKey& key);
// The window's receive handlers in turn until one takes the drop (noErr);
// dragNotAcceptedErr when none does.
OSErr CallReceiveHandlers(WindowRef window, DragRef drag);

} // namespace carbon_internal

/*
 * Walks the system's window list and compares structure corners, title bar included, to tell
 * whether a window stands exactly on another.
 */
#include "src/framework/windows/UWindows.h"

#include "carbon/windows/Sheets.h"

namespace {

Point StructureTopLeft(WindowRef window) {
    Rect structure{};
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    return Point{structure.top, structure.left};
}

WindowClass ClassOf(WindowRef window) {
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    return windowClass;
}

} // namespace

bool UWindows::TooManyWindowsAtLocation(WindowRef window) {
    if (!window) return false;
    Point place = StructureTopLeft(window);
    WindowClass windowClass = ClassOf(window);
    for (WindowRef other = GetWindowList(); other; other = GetNextWindow(other)) {
        // The window itself is in the list and would match its own corner, so it must be skipped.
        if (other == window || !IsWindowVisible(other) || ClassOf(other) != windowClass) continue;
        Point there = StructureTopLeft(other);
        if (there.h == place.h && there.v == place.v) return true;
    }
    return false;
}

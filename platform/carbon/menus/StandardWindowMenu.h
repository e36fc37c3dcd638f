// The system's standard Window menu: Minimize (Command-M) and Zoom for the
// front window, Bring All to Front, then one item for each of the program's
// document windows, front to back, with a check mark on the front one. The
// window items follow the windows as they are made, disposed of, renamed,
// shown, hidden, collapsed and reordered. The system carries out a choice
// in this menu itself (MenuSelect, MenuKey and MenuEvent answer it as any
// choice, under a menu id the program's own menus never use). Main thread
// only.
#pragma once

#include "carbon/menus/Menus.h"

using WindowMenuOptions = UInt32;
enum : WindowMenuOptions { kWindowMenuIncludeRotate = 1 << 0 };

enum : MenuID { kStandardWindowMenuID = -16488 };

enum : MenuCommand {
    kHICommandMinimizeWindow = 'mini',
    kHICommandZoomWindow = 'zoom',
    kHICommandBringAllToFront = 'bfrt',
    kHICommandSelectWindow = 'swin',
};

// The items before the window list: Minimize, Zoom, a separator, Bring All
// to Front, and a separator above the windows when there are any.
enum : MenuItemIndex { kWindowMenuFirstWindowItem = 6 };

// A new menu, the caller's to release; the options are accepted and need
// nothing of this build (the rotate item is for windows this build lacks).
OSStatus CreateStandardWindowMenu(WindowMenuOptions inOptions, MenuRef* outMenu);

namespace carbon_internal {
// Carries out the item when menu is a standard window menu: Minimize
// collapses the front window, Zoom zooms it (the window's handlers are asked
// first with kEventWindowZoom), Bring All to Front asks for the program to
// come forward, a window item selects its window, expanding it first when
// it is in the Dock. False for any other menu.
bool PerformStandardWindowMenuItem(MenuRef menu, MenuItemIndex item);
} // namespace carbon_internal

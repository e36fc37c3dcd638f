// What the event loop and the presenters ask of the menu bar.
#pragma once

#include "carbon/menus/Menus.h"

#include <vector>

namespace carbon_internal {
// Draws the bar once when InvalMenuBar asked for it since the last drawing.
void DrawMenuBarIfInvalid();
// The next MenuSelect answers this item.
void QueueMenuChoice(MenuID menuID, MenuItemIndex item);
// The menus of the bar, left to right (the application menu is not among
// them).
const std::vector<MenuRef>& BarMenus();
} // namespace carbon_internal

// What the event loop and the presenters ask of the menu bar.
#pragma once

#include "carbon/menus/Menus.h"

namespace carbon_internal {
// Draws the bar once when InvalMenuBar asked for it since the last drawing.
void DrawMenuBarIfInvalid();
// The next MenuSelect answers this item.
void QueueMenuChoice(MenuID menuID, MenuItemIndex item);
} // namespace carbon_internal

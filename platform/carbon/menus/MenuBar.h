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
// A presenter with a display shows a pop-up menu whose choice no script has
// queued: the menu with its top-left corner at the global point, the item
// that is current, and the choice as PopUpMenuSelect answers it (0 for
// none). Null takes it away.
using PopUpMenuPresenter = MenuResult (*)(MenuRef menu, Point topLeft, short popUpItem);
void SetPopUpMenuPresenter(PopUpMenuPresenter presenter);
} // namespace carbon_internal

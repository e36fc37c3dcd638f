// The framework's calls for the enabled state of a menu item; item 0 stands
// for the whole menu.
#pragma once

#include "carbon/menus/Menus.h"

bool TCLIsMenuItemEnabled(MenuRef menu, short item);
void TCLEnableMenuItem(MenuRef menu, short item);
void TCLDisableMenuItem(MenuRef menu, short item);

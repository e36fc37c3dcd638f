/*
 * Passes each call straight to the Menu Manager, converting the short item number to a
 * MenuItemIndex.
 */
#include "src/framework/menus/TCLMenus.h"

bool TCLIsMenuItemEnabled(MenuRef menu, short item) {
    return IsMenuItemEnabled(menu, MenuItemIndex(item));
}

void TCLEnableMenuItem(MenuRef menu, short item) {
    EnableMenuItem(menu, MenuItemIndex(item));
}

void TCLDisableMenuItem(MenuRef menu, short item) {
    DisableMenuItem(menu, MenuItemIndex(item));
}

// The desktop's widgets for the items of a program menu, shared by the menu
// bar and the pop-up menus.
#pragma once

#include "carbon/menus/MenuRecord.h"

#include <gtk/gtk.h>

namespace GtkMenuItems {

// Submenus lead to submenus; a loop among them must end somewhere.
inline constexpr int kDeepestSubmenu = 8;

bool IsSeparator(const MenuItemRecord& item);
bool IsSubmenu(const MenuItemRecord& item);
bool IsMarked(const MenuItemRecord& item);

// A separator, a check item already checked (a marked item) or a plain
// item with the item's text; the caller connects what choosing it does.
GtkWidget* NewItem(const MenuItemRecord& item);

} // namespace GtkMenuItems

/*
 * Sorts a menu item into separator, submenu, marked or plain by its text, key and mark, and makes
 * the matching widget for the menu bar and the pop-up menus.
 */
#include "carbon/gtk/GtkMenuItems.h"

#include "carbon/menus/Menus.h"

#include "corefoundation/CFInternal.h"

#include <string>

namespace GtkMenuItems {

bool IsSeparator(const MenuItemRecord& item) {
    std::string text = CFStringToUTF8(item.text);
    return text == "-" || (text.empty() && item.command == 0);
}

bool IsSubmenu(const MenuItemRecord& item) { return item.key == hMenuCmd; }

// A submenu item's mark holds the id of the menu it leads to, so it is no check mark.
bool IsMarked(const MenuItemRecord& item) { return !IsSubmenu(item) && item.mark != noMark; }

GtkWidget* NewItem(const MenuItemRecord& item) {
    if (IsSeparator(item)) return gtk_separator_menu_item_new();
    std::string text = CFStringToUTF8(item.text);
    if (!IsMarked(item)) return gtk_menu_item_new_with_label(text.c_str());
    GtkWidget* widget = gtk_check_menu_item_new_with_label(text.c_str());
    // Set before the caller connects "activate", so this change reaches no handler of theirs.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
    return widget;
}

} // namespace GtkMenuItems

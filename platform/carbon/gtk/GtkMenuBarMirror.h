// The menu model as a GtkMenuBar: the bar's menus, their items, separators
// and submenus, kept in step with enabling, marks, texts and command keys. A
// chosen item goes to the model as a click in its menu bar that the next
// MenuSelect answers, so the program decides as it does for any menu choice;
// command keys show as Ctrl accelerators but reach the model as keys (MenuKey
// then finds them in every window). The application menu's items (the
// program's preferences, quitting) close the first menu, as the application
// menu is the first one where it stands on its own. Main thread only.
#pragma once

#include "carbon/menus/Menus.h"

#include <gtk/gtk.h>

#include <vector>

class GtkMenuBarMirror {
public:
    GtkMenuBarMirror();
    ~GtkMenuBarMirror();
    GtkMenuBarMirror(const GtkMenuBarMirror&) = delete;
    GtkMenuBarMirror& operator=(const GtkMenuBarMirror&) = delete;

    GtkWidget* Widget() const { return fBar; }
    // Builds the bar again when menus or items came or went, and otherwise
    // brings the items' texts, enabling, marks and keys up to date.
    void Sync();

private:
    struct ItemMirror {
        MenuID menu;
        MenuItemIndex index;
        GtkWidget* widget;
    };

    void Rebuild();
    // The menu's items appended to shell, or to a new menu when shell is null.
    GtkWidget* BuildMenu(MenuRef menu, int depth, GtkWidget* shell = nullptr);
    void SyncItem(const ItemMirror& mirror);
    std::vector<long> Shape() const;

    static void OnActivate(GtkMenuItem* item, gpointer data);
    static void OnMenuShown(GtkWidget* menu, gpointer data);

    GtkWidget* fBar;
    std::vector<ItemMirror> fItems;
    std::vector<long> fShape;
    bool fSyncing = false;
};

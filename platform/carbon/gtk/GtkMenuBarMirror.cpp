#include "carbon/gtk/GtkMenuBarMirror.h"

#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"
#include "carbon/gtk/GtkMenuItems.h"
#include "carbon/menus/MenuBar.h"
#include "carbon/menus/MenuRecord.h"
#include "carbon/windows/Screens.h"

#include "corefoundation/CFInternal.h"

#include <cctype>
#include <string>

namespace {

using GtkMenuItems::IsMarked;
using GtkMenuItems::IsSeparator;
using GtkMenuItems::IsSubmenu;
using GtkMenuItems::kDeepestSubmenu;

// A click in the model's menu bar: the program brings its menus up to date
// and asks MenuSelect, which answers the choice queued, if any. The button
// is up by now, as it is when a GTK menu item fires.
void PostMenuBarClick() {
    Point where{short(GetMBarHeight() / 2), 10};
    carbon_internal::PostEventRecord(EventRecord{mouseDown, 0, 0, where, carbon_internal::CurrentModifiers()});
}

GdkModifierType AcceleratorModifiers(UInt8 menuModifiers) {
    unsigned mods = (menuModifiers & kMenuNoCommandModifier) ? 0 : GDK_CONTROL_MASK;
    if (menuModifiers & kMenuShiftModifier) mods |= GDK_SHIFT_MASK;
    if (menuModifiers & kMenuOptionModifier) mods |= GDK_MOD1_MASK;
    if (menuModifiers & kMenuControlModifier) mods |= GDK_SUPER_MASK;
    return GdkModifierType(mods);
}

guint KeyvalOf(CharParameter key) {
    if (key <= 0x20 || key >= 0x7F) return 0;
    return gdk_unicode_to_keyval(gunichar(std::tolower(key)));
}

// A menu's title with its first letter as the mnemonic, so that Alt and
// that letter open the menu; underscores of the title stay underscores.
std::string MnemonicOf(const std::string& title) {
    std::string out;
    bool marked = false;
    for (char c : title) {
        if (!marked && std::isalnum(static_cast<unsigned char>(c))) {
            out += '_';
            marked = true;
        }
        out += c;
        if (c == '_') out += '_';
    }
    return out;
}

gpointer Pack(MenuID menu, MenuItemIndex index) {
    return GUINT_TO_POINTER((guint(UInt16(menu)) << 16) | index);
}

} // namespace

GtkMenuBarMirror::GtkMenuBarMirror() : fBar(gtk_menu_bar_new()) {
    g_object_ref_sink(fBar);
    Rebuild();
}

GtkMenuBarMirror::~GtkMenuBarMirror() { g_object_unref(fBar); }

// The menus' ids and items in order, with the submenu each leads to and
// whether each is marked (a marked item is a check item, others are plain):
// what the bar's widgets are built from.
std::vector<long> GtkMenuBarMirror::Shape() const {
    std::vector<long> shape;
    std::vector<MenuRef> pending(carbon_internal::BarMenus().begin(), carbon_internal::BarMenus().end());
    pending.push_back(GetMenuHandle(kApplicationMenuID));
    for (size_t i = 0; i < pending.size() && i < 256; ++i) {
        MenuRef menu = pending[i];
        shape.push_back(long(reinterpret_cast<intptr_t>(menu)));
        shape.push_back(menu->id);
        for (const MenuItemRecord& item : menu->items) {
            shape.push_back(IsSeparator(item) ? -1 : IsSubmenu(item) ? -2 - item.mark : IsMarked(item));
            if (IsSubmenu(item))
                if (MenuRef sub = GetMenuHandle(item.mark)) pending.push_back(sub);
        }
    }
    return shape;
}

void GtkMenuBarMirror::Rebuild() {
    GList* children = gtk_container_get_children(GTK_CONTAINER(fBar));
    for (GList* child = children; child; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
    g_list_free(children);
    fItems.clear();
    for (MenuRef menu : carbon_internal::BarMenus()) {
        GtkWidget* title = gtk_menu_item_new_with_mnemonic(MnemonicOf(CFStringToUTF8(menu->title)).c_str());
        GtkWidget* submenu = BuildMenu(menu, 0);
        if (menu == carbon_internal::BarMenus().front()) {
            gtk_menu_shell_append(GTK_MENU_SHELL(submenu), gtk_separator_menu_item_new());
            BuildMenu(GetMenuHandle(kApplicationMenuID), 0, submenu);
        }
        g_signal_connect(submenu, "show", G_CALLBACK(OnMenuShown), this);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), submenu);
        gtk_widget_set_sensitive(title, menu->enabled);
        gtk_menu_shell_append(GTK_MENU_SHELL(fBar), title);
    }
    gtk_widget_show_all(fBar);
    fShape = Shape();
}

GtkWidget* GtkMenuBarMirror::BuildMenu(MenuRef menu, int depth, GtkWidget* shell) {
    if (!shell) shell = gtk_menu_new();
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItemRecord& record = menu->items[i];
        GtkWidget* item = GtkMenuItems::NewItem(record);
        if (IsSeparator(record)) {
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
            continue;
        }
        MenuItemIndex index = MenuItemIndex(i + 1);
        if (IsSubmenu(record)) {
            MenuRef sub = GetMenuHandle(record.mark);
            if (sub && depth < kDeepestSubmenu) gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), BuildMenu(sub, depth + 1));
        } else {
            g_signal_connect(item, "activate", G_CALLBACK(OnActivate), Pack(menu->id, index));
        }
        g_object_set_data(G_OBJECT(item), "kavor-mirror", this);
        fItems.push_back(ItemMirror{menu->id, index, item});
        SyncItem(fItems.back());
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    }
    return shell;
}

void GtkMenuBarMirror::SyncItem(const ItemMirror& mirror) {
    MenuRef menu = GetMenuHandle(mirror.menu);
    const MenuItemRecord* record = menu ? carbon_internal::ItemOf(menu, mirror.index) : nullptr;
    if (!record) return;
    GtkMenuItem* item = GTK_MENU_ITEM(mirror.widget);
    std::string text = CFStringToUTF8(record->text);
    if (text != gtk_menu_item_get_label(item)) gtk_menu_item_set_label(item, text.c_str());
    bool enabled = record->enabled && menu->enabled;
    if (bool(gtk_widget_get_sensitive(mirror.widget)) != enabled) gtk_widget_set_sensitive(mirror.widget, enabled);
    // A check item changing its state fires as if chosen; that is not a choice.
    fSyncing = true;
    if (GTK_IS_CHECK_MENU_ITEM(item) && !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
    fSyncing = false;
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (GTK_IS_ACCEL_LABEL(label) && !IsSubmenu(*record)) {
        guint key = 0;
        GdkModifierType mods = GdkModifierType(0);
        gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &mods);
        guint wantedKey = KeyvalOf(record->key);
        GdkModifierType wantedMods = wantedKey ? AcceleratorModifiers(record->modifiers) : GdkModifierType(0);
        if (key != wantedKey || mods != wantedMods) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), wantedKey, wantedMods);
    }
}

void GtkMenuBarMirror::Sync() {
    if (Shape() != fShape) {
        Rebuild();
        return;
    }
    size_t index = 0;
    GList* titles = gtk_container_get_children(GTK_CONTAINER(fBar));
    for (GList* title = titles; title && index < carbon_internal::BarMenus().size(); title = title->next, ++index) {
        MenuRef menu = carbon_internal::BarMenus()[index];
        std::string text = MnemonicOf(CFStringToUTF8(menu->title));
        GtkMenuItem* item = GTK_MENU_ITEM(title->data);
        if (text != gtk_menu_item_get_label(item)) gtk_menu_item_set_label(item, text.c_str());
        if (bool(gtk_widget_get_sensitive(GTK_WIDGET(item))) != menu->enabled)
            gtk_widget_set_sensitive(GTK_WIDGET(item), menu->enabled);
    }
    g_list_free(titles);
    for (const ItemMirror& mirror : fItems) SyncItem(mirror);
}

void GtkMenuBarMirror::OnActivate(GtkMenuItem* item, gpointer data) {
    auto* self = static_cast<GtkMenuBarMirror*>(g_object_get_data(G_OBJECT(item), "kavor-mirror"));
    if (self && self->fSyncing) return;
    guint packed = GPOINTER_TO_UINT(data);
    // An open menu holds the keyboard, so Alt pressed or let go there never
    // reached the window: the choosing event's own state tells whether it is
    // held (Option-About shows the credits).
    GdkModifierType state = GdkModifierType(0);
    if (gtk_get_current_event_state(&state)) KeyboardSetKeyDown(kVK_Option, (state & GDK_MOD1_MASK) != 0);
    carbon_internal::QueueMenuChoice(MenuID(SInt16(packed >> 16)), MenuItemIndex(packed & 0xFFFF));
    PostMenuBarClick();
}

// The program sets enabling and marks when its menu bar is clicked; the open
// menu follows at the loop's next pass.
void GtkMenuBarMirror::OnMenuShown(GtkWidget*, gpointer) { PostMenuBarClick(); }

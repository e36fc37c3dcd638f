#include "carbon/gtk/GtkPopUpMenus.h"
#include "carbon/gtk/GtkTextScale.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"
#include "carbon/gtk/GtkHeldEvents.h"
#include "carbon/gtk/GtkMenuItems.h"
#include "carbon/gtk/GtkPresenter.h"
#include "carbon/menus/MenuBar.h"
#include "carbon/menus/MenuRecord.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/WindowRecord.h"

#include "corefoundation/CFInternal.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <string>

namespace {

// How long the loop sleeps between looks at the queue, in ticks.
constexpr UInt32 kLookTicks = 6;

struct Run {
    bool done = false;
    MenuResult chosen = 0;
};

using GtkMenuItems::IsSeparator;
using GtkMenuItems::IsSubmenu;
using GtkMenuItems::kDeepestSubmenu;

void OnActivate(GtkMenuItem* item, gpointer data) {
    auto* run = static_cast<Run*>(data);
    run->chosen = MenuResult(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "kavor-choice")));
}

void OnDeactivate(GtkMenuShell*, gpointer data) {
    static_cast<Run*>(data)->done = true;
    carbon_internal::EndEventLoopWait();
}

GtkWidget* Build(MenuRef menu, Run& run, int depth) {
    GtkWidget* shell = gtk_menu_new();
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItemRecord& record = menu->items[i];
        GtkWidget* item = GtkMenuItems::NewItem(record);
        if (IsSeparator(record)) {
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
            continue;
        }
        if (IsSubmenu(record)) {
            MenuRef sub = GetMenuHandle(record.mark);
            if (sub && depth < kDeepestSubmenu) gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), Build(sub, run, depth + 1));
        } else {
            guint choice = (guint(UInt16(menu->id)) << 16) | guint(i + 1);
            g_object_set_data(G_OBJECT(item), "kavor-choice", GUINT_TO_POINTER(choice));
            g_signal_connect(item, "activate", G_CALLBACK(OnActivate), &run);
        }
        gtk_widget_set_sensitive(item, record.enabled && menu->enabled);
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    }
    gtk_widget_show_all(shell);
    return shell;
}

// The click that popped the menu up went through the program's own queue,
// not GTK's: the menu takes its pointer and keyboard from a press made for
// it, at the time of the user's last press, so that the release of that
// click does not close the menu at once.
GdkEvent* TriggerFor(GdkWindow* window) {
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(gdk_window_get_display(window)))
        event->button.time = gdk_x11_display_get_user_time(gdk_window_get_display(window));
#endif
    event->button.button = 1;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    return event;
}

MenuResult Present(MenuRef menu, Point topLeft, short) {
    WindowRef window = nullptr;
    FindWindow(topLeft, &window);
    if (!window) window = FrontNonFloatingWindow();
    GtkWidget* area = window ? GtkPresenter::AreaOf(window) : nullptr;
    GtkHeldEvents held;
    if (!area || !gtk_widget_get_window(area) || GtkHeldEvents::Interrupted()) return 0;
    Run run;
    GtkWidget* shell = Build(menu, run, 0);
    g_object_ref_sink(shell);
    g_signal_connect(shell, "deactivate", G_CALLBACK(OnDeactivate), &run);
    gtk_menu_attach_to_widget(GTK_MENU(shell), area, nullptr);
    GdkRectangle at{GtkTextScale::ToScreen(topLeft.h - window->bounds.left), GtkTextScale::ToScreen(topLeft.v - window->bounds.top),
                    1, 1};
    GdkEvent* trigger = TriggerFor(gtk_widget_get_window(area));
    gtk_menu_popup_at_rect(GTK_MENU(shell), gtk_widget_get_window(area), &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    // A menu that could not grab the pointer and keyboard is not shown.
    if (!gtk_widget_get_visible(shell)) run.done = true;
    while (!run.done) {
        if (GtkHeldEvents::Interrupted()) {
            run.chosen = 0;
            gtk_menu_shell_cancel(GTK_MENU_SHELL(shell));
            break;
        }
        EventRecord event{};
        WaitNextEvent(0, &event, kLookTicks, nullptr);
    }
    g_signal_handlers_disconnect_by_data(shell, &run);
    gtk_widget_destroy(shell);
    g_object_unref(shell);
    // The menu took the release of the click that popped it up; whoever
    // tracks that click hears it end here.
    if (Button()) {
        Point mouse{};
        GetGlobalMouse(&mouse);
        HeadlessPresenter::MouseUp(mouse);
    }
    return run.chosen;
}

} // namespace

void GtkPopUpMenus::Install() { carbon_internal::SetPopUpMenuPresenter(Present); }

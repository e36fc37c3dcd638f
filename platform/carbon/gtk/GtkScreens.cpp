/*
 * Copies the display's monitors into the model's screens, using their work areas, which leave out
 * panels and docks. Follow connects the handlers and takes the first reading; after that, a
 * monitor coming or going or a changed work area makes Take read them all again.
 */
#include "carbon/gtk/GtkScreens.h"
#include "carbon/gtk/GtkTextScale.h"

#include "carbon/windows/Screens.h"

namespace {

GdkMonitor* PrimaryOf(GdkDisplay* display) {
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // Some displays name no primary monitor; the first one then stands in, or null when there is
    // none.
    return primary ? primary : gdk_display_get_monitor(display, 0);
}

void OnWorkAreaChanged(GdkMonitor*, GParamSpec*, gpointer display) { GtkScreens::Take(GDK_DISPLAY(display)); }

void Watch(GdkMonitor* monitor, GdkDisplay* display) {
    g_signal_connect(monitor, "notify::workarea", G_CALLBACK(OnWorkAreaChanged), display);
}

void OnMonitorAdded(GdkDisplay* display, GdkMonitor* monitor, gpointer) {
    Watch(monitor, display);
    GtkScreens::Take(display);
}

void OnMonitorRemoved(GdkDisplay* display, GdkMonitor*, gpointer) { GtkScreens::Take(display); }

} // namespace

void GtkScreens::Take(GdkDisplay* display) {
    GdkMonitor* primary = PrimaryOf(display);
    if (!primary) return;
    GdkRectangle main;
    gdk_monitor_get_workarea(primary, &main);
    SetMainScreenSize(GtkTextScale::ToModel(main.width), GtkTextScale::ToModel(main.height));
    // Take runs again on each change, so the screens added last time must go first or they would
    // pile up.
    RemoveAddedScreens();
    // The model's global coordinates start at the main screen's top left.
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        if (monitor == primary) continue;
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        // With the main work area at (0, 27) and another at (1920, 0), the offsets before scaling
        // are 1920 and -27: screens left of or above the main one get negative coordinates.
        short left = GtkTextScale::ToModel(area.x - main.x), top = GtkTextScale::ToModel(area.y - main.y);
        AddScreen(Rect{top, left, short(top + GtkTextScale::ToModel(area.height)), short(left + GtkTextScale::ToModel(area.width))});
    }
}

void GtkScreens::Follow(GdkDisplay* display) {
    // Monitors already present send no "monitor-added", so they are watched here.
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) Watch(gdk_display_get_monitor(display, i), display);
    g_signal_connect(display, "monitor-added", G_CALLBACK(OnMonitorAdded), nullptr);
    g_signal_connect(display, "monitor-removed", G_CALLBACK(OnMonitorRemoved), nullptr);
    Take(display);
}

#include "carbon/gtk/GtkTextScale.h"

#include "carbon/drawing/QuickDrawPorts.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPlainDotsPerInch = 96;
// Beyond this no window of the program fits a screen.
constexpr double kLargestFactor = 4;
// The model's pixels a screen must hold: the main window at its smallest,
// with the menu bar and the window manager's title bar above it.
constexpr double kSmallestScreenWidth = 640, kSmallestScreenHeight = 512;

double gFactor = 1;

} // namespace

double GtkTextScale::FactorFor(double dotsPerInch, const char* dpiScale, int screenWidth, int screenHeight,
                               int windowScale) {
    double factor = dotsPerInch > 0 ? dotsPerInch / kPlainDotsPerInch : 1;
    if (dpiScale) {
        char* end = nullptr;
        double scale = std::strtod(dpiScale, &end);
        if (end != dpiScale && std::isfinite(scale) && scale > 0) factor *= scale;
    }
    if (!std::isfinite(factor)) return 1;
    // Quarter steps: a fraction of a pixel more would only blur the text.
    // Smaller text than plain keeps the windows whole.
    factor = std::clamp(std::round(factor * 4) / 4, 1.0, kLargestFactor);
    if (screenWidth > 0 && screenHeight > 0) {
        double fits = std::min(screenWidth / kSmallestScreenWidth, screenHeight / kSmallestScreenHeight);
        factor = std::min(factor, std::floor(fits * 4) / 4);
    }
    return std::max(factor, 1.0 / std::max(windowScale, 1));
}

// GTK's own widgets (the menu bar, pop-up menus, tooltips) take the same
// resolution, GDK_DPI_SCALE included also where the desktop names none.
void GtkTextScale::Take() {
    gint xftDpi = -1;
    g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &xftDpi, nullptr);
    GdkRectangle area{};
    int windowScale = 1;
    if (GdkDisplay* display = gdk_display_get_default()) {
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (!monitor) monitor = gdk_display_get_monitor(display, 0);
        if (monitor) {
            gdk_monitor_get_workarea(monitor, &area);
            windowScale = std::max(gdk_monitor_get_scale_factor(monitor), 1);
        }
    }
    gFactor = FactorFor(xftDpi > 0 ? xftDpi / 1024.0 : 0, std::getenv("GDK_DPI_SCALE"), area.width, area.height,
                        windowScale);
    quickdraw::SetWindowScale(gFactor * windowScale);
    if (GdkScreen* screen = gdk_screen_get_default(); screen && gFactor != 1)
        gdk_screen_set_resolution(screen, kPlainDotsPerInch * gFactor);
}

double GtkTextScale::Factor() { return gFactor; }

int GtkTextScale::ToScreen(double model) { return int(std::lround(model * gFactor)); }

short GtkTextScale::ToModel(double screen) { return short(std::lround(screen / gFactor)); }

short GtkTextScale::PointToModel(double screen) { return short(std::floor(screen / gFactor)); }

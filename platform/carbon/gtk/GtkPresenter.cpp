#include "carbon/gtk/GtkPresenter.h"
#include "carbon/gtk/GtkTextScale.h"

#include "carbon/dialogs/DesktopPolicy.h"
#include "carbon/events/EventQueue.h"
#include "carbon/gtk/GtkDesktop.h"
#include "carbon/gtk/GtkScreens.h"
#include "carbon/gtk/GtkServices.h"

#include <gtk/gtk.h>

namespace {

constexpr char kProgramName[] = "kavor";

bool gTried = false;
bool gRunning = false;

// GTK's double-click time, in the model's ticks.
void TakeDoubleClickTime() {
    gint millis = 400;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &millis, nullptr);
    carbon_internal::SetDoubleClickTime(UInt32((millis * 60 + 999) / 1000));
}

} // namespace

bool GtkPresenter::Start() {
    if (gTried) return gRunning;
    gTried = true;
    g_set_prgname(kProgramName);
    if (!gtk_init_check(nullptr, nullptr)) return false;
    // Both halves of WM_CLASS, which the desktop entry's StartupWMClass
    // names; GTK's start-up would make the class "Kavor".
    gdk_set_program_class(kProgramName);
    gtk_window_set_default_icon_name(kProgramName);
    GtkTextScale::Take();
    new GtkDesktop; // lives as long as the process
    GtkScreens::Follow(gdk_display_get_default());
    TakeDoubleClickTime();
    GtkServices::Install();
    DesktopPolicy::Install();
    gRunning = true;
    return true;
}

bool GtkPresenter::IsRunning() { return gRunning; }

GtkWindow* GtkPresenter::TopLevelOf(WindowRef window) {
    return GtkDesktop::Current() ? GtkDesktop::Current()->TopLevelOf(window) : nullptr;
}

GtkWidget* GtkPresenter::AreaOf(WindowRef window) {
    return GtkDesktop::Current() ? GtkDesktop::Current()->AreaOf(window) : nullptr;
}

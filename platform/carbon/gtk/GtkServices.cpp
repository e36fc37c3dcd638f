/*
 * Turns on the clipboard, file dialog, pop-up menu and print dialog bridges once; windows can
 * become drop targets only after that.
 */
#include "carbon/gtk/GtkServices.h"

#include "carbon/gtk/GtkClipboardBridge.h"
#include "carbon/gtk/GtkDrops.h"
#include "carbon/gtk/GtkFileDialogs.h"
#include "carbon/gtk/GtkPopUpMenus.h"
#include "carbon/gtk/GtkPrintDialogs.h"

namespace {
bool gInstalled = false;
}

void GtkServices::Install() {
    if (gInstalled) return;
    gInstalled = true;
    GtkClipboardBridge::Install();
    GtkFileDialogs::Install();
    GtkPopUpMenus::Install();
    GtkPrintDialogs::Install();
}

void GtkServices::AttachWindow(WindowRef window, GtkWidget* area) {
    // A window attached before Install gets no drop target here.
    if (gInstalled) GtkDrops::Attach(window, area);
}

bool GtkServices::Installed() { return gInstalled; }

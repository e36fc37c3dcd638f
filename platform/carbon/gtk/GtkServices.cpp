#include "carbon/gtk/GtkServices.h"

namespace {
bool gInstalled = false;
}

void GtkServices::Install()
{
    gInstalled = true;
}

void GtkServices::AttachWindow(WindowRef, GtkWidget*) {}

bool GtkServices::Installed()
{
    return gInstalled;
}

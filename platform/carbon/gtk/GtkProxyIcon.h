// A document window's proxy icon on the display: the window's icon is the
// icon the desktop shows for the document's file (from its content type,
// through the icon theme), and no icon of its own without a proxy.
#pragma once

#include "carbon/windows/WindowRefs.h"

#include <gtk/gtk.h>

void GtkShowProxyIcon(GtkWindow* top, WindowRef window);

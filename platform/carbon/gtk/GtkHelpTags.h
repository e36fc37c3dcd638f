// The model's help tags as the desktop's tooltips: when the mouse rests on a
// window's drawing area, GTK asks for a tooltip and gets the tag of the view
// under the mouse, from the window's own tag handler first, then from the
// view's help content, shown over the view's hot rectangle. Main thread only.
#pragma once

#include "carbon/windows/MacWindows.h"

#include <gtk/gtk.h>

class GtkHelpTags {
public:
    // The area shows window's content; it lives no longer than the window.
    static void Attach(GtkWidget* area, WindowRef window);
};

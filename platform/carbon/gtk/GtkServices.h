// The desktop services of the GTK presenter: the CLIPBOARD behind the scrap,
// files dropped from other programs as Drag Manager drags, the file chooser
// behind Navigation Services and GTK's print and page-setup dialogs behind
// the print sessions. The presenter's core calls Install once GTK has a
// display, and AttachWindow for each window's drawing area it makes. Main
// thread only.
#pragma once

#include "carbon/windows/WindowRefs.h"

typedef struct _GtkWidget GtkWidget;

class GtkServices {
public:
    // Puts the services in place of the headless answers; later calls do
    // nothing.
    static void Install();
    // Makes the window's drawing area a drop target for file lists.
    static void AttachWindow(WindowRef window, GtkWidget* area);
    // Whether Install has run.
    static bool Installed();
};

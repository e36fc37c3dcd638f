// Files dropped on the program's windows from other programs (XDND,
// text/uri-list): the drag's motion over a window's drawing area drives the
// Drag Manager's tracking handlers, the drop its receive handlers, each file
// an item with a 'furl' flavour. The list is asked for as soon as the drag
// enters, so the handlers see the items while it moves. Main thread only.
#pragma once

#include "carbon/windows/WindowRefs.h"

typedef struct _GtkWidget GtkWidget;

class GtkDrops {
public:
    // Makes the window's drawing area a drop target for file lists.
    static void Attach(WindowRef window, GtkWidget* area);
};

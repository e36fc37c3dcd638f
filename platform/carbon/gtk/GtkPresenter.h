// The GTK 3 presenter: the desktop with a display. Each shown model window is
// a top-level GtkWindow whose drawing area paints the window's backing store;
// the menu model is the main window's menu bar; GDK input becomes the model's
// events. The model stays the one truth: it keeps its own global positions
// and window order, and the presenter only mirrors them. Main thread only.
#pragma once

#include "carbon/windows/WindowRefs.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

class GtkPresenter {
public:
    // Takes GTK when it finds a display: installs the presenter and the
    // desktop services and answers true; false leaves the headless presenter
    // in place. Later calls answer whether the first one took GTK.
    static bool Start();
    static bool IsRunning();
    // The window's top-level and its drawing area; null while it is not shown
    // or when GTK is not running.
    static GtkWindow* TopLevelOf(WindowRef window);
    static GtkWidget* AreaOf(WindowRef window);
};

// The model's screens from the display's monitors: the primary monitor's
// work area is the main screen, the others stand beside it where the display
// puts them. A change of monitors or work areas reaches every window as the
// constrain event. Main thread only.
#pragma once

#include <gdk/gdk.h>

class GtkScreens {
public:
    // Takes the monitors now and follows their changes.
    static void Follow(GdkDisplay* display);
    // The monitors' work areas as they are.
    static void Take(GdkDisplay* display);
};

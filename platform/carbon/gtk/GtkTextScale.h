// The desktop's text scale applied to whole windows. The program lays out
// its windows in its own pixels, with its fonts at 72 dots an inch; where the
// desktop asks for larger text (a resolution above 96 dots an inch in its
// settings, Xft.dpi, or GDK_DPI_SCALE) each of the program's pixels stands
// for that many of GTK's, so that text and the windows that hold it grow
// together and every layout still fits. Windows draw at the screen's own
// resolution (this factor times GDK_SCALE's), so their text is laid out
// afresh at the larger size rather than magnified. The model's global
// coordinates are GTK's divided by the factor.
#pragma once

class GtkTextScale {
public:
    // Reads the desktop's settings; once GTK is up.
    static void Take();
    // 1 where the desktop asks for nothing; below 1 only where GDK_SCALE
    // makes GTK's pixels larger than the screen's and the main window would
    // not fit otherwise.
    static double Factor();
    // A length or place of the model on the screen, and back.
    static int ToScreen(double model);
    static short ToModel(double screen);
    // The model's pixel under a point of the screen.
    static short PointToModel(double screen);

    // The factor for a resolution (dots an inch, 0 or less when the desktop
    // names none), the GDK_DPI_SCALE text (null when unset), the main
    // screen's work area in GTK's pixels (0 when unknown) and the screen's
    // pixels to each of GTK's (GDK_SCALE): for tests. The factor never makes
    // the main window at its smallest larger than that area, so that the
    // program stays usable on a small screen, and never so small that one of
    // the program's pixels covers less than one of the screen's.
    static double FactorFor(double dotsPerInch, const char* dpiScale, int screenWidth = 0, int screenHeight = 0,
                            int windowScale = 1);
};

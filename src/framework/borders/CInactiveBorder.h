// A border drawn in grey while its pane is inactive, black while it is
// active: the ring of a default button and the small arrow pop-up use it.
#pragma once

#include "src/framework/borders/CPaneBorder.h"

class CPane;

class CInactiveBorder : public CPaneBorder {
public:
    // The pane is not owned; without one the border is always black.
    CInactiveBorder(CPane* pane, long flags);

    void DrawBorder(Rect* rect) override;

    // Makes the grey between white and black on the main screen the fore
    // colour; false when the screen has none.
    static bool SetGray(const Rect* area);
    // Draws the pane's border at once, clipped to the border's rectangle.
    static void RedrawBorder(CPane* pane);

private:
    CPane* fPane;
};

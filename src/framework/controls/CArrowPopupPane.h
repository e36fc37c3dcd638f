// The compact pop-up pane: an arrow icon in a shadowed border that greys
// while the pane is inactive. The menu opens at the pane's top-left corner
// wherever it was clicked.
#pragma once

#include "src/framework/controls/CPopupPane.h"

class CArrowPopupPane : public CPopupPane {
public:
    // Below this width the small arrow is drawn at the corner.
    static constexpr long kLargeArrowWidth = 20;

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;
    void Draw(Rect* area) override;
    Point CalcPopupPoint(Point where, short modifiers, long when) override;
    void Activate() override;
    void Deactivate() override;

protected:
    void IArrowPopupPaneX();
};

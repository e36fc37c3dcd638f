// The grow box in the corner of a scroll pane: the window's grow icon (or the
// program's own small icon) while active, an empty framed square while not.
#pragma once

#include "src/framework/views/CPane.h"

class CSizeBox : public CPane {
public:
    static constexpr short kSize = 16;
    // The program's own grow icon: 'SICN' 200, its first icon.
    static constexpr short kSmallIconID = 200;

    CSizeBox() = default;

    // 16 x 16 at the enclosure frame's bottom-right corner, following it.
    void ISizeBox(CView* enclosure, CBureaucrat* supervisor);

    void Draw(Rect* area) override;
    void Activate() override;
    // Drawn inactive at once, so the box does not wait for an update.
    void Deactivate() override;

    void SetDrawsSmallIcon(bool drawsSmallIcon) { fDrawsSmallIcon = drawsSmallIcon; }

private:
    bool fDrawsSmallIcon = false;
};

// A disclosure triangle in a dialog, made by class name from the dialog's
// items. A click that is released on it broadcasts 'TRIA' with the opposite
// of its state; the owner decides and sets the state.
#pragma once

#include "src/framework/views/CPane.h"

class CTrianglePane : public CPane {
public:
    static constexpr long kToggled = 'TRIA';

    CTrianglePane() = default;
    ~CTrianglePane() override = default;

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(Rect* area) override;

    // 0 closed, anything else open.
    void SetState(UInt8 state);
    UInt8 GetState() const { return fState; }

private:
    // The triangle's top-left corner.
    Point Corner() const;

    UInt8 fState = 0;
};

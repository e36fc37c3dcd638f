#include "src/ui/outline/CTrianglePane.h"

#include "src/framework/views/CView.h"
#include "src/ui/outline/UTriangle.h"

// Drawing and clicks are in the pane's frame coordinates.
Point CTrianglePane::Corner() const {
    return Point{short(fFrame.top), short(fFrame.left)};
}

void CTrianglePane::Draw(Rect*) {
    UTriangle::DrawTriangle(Corner(), fState != 0);
}

void CTrianglePane::SetState(UInt8 state) {
    if (state == fState) return;
    fState = state;
    Refresh();
}

// The state stays: the owner hears of the click and sets it.
void CTrianglePane::DoClick(Point hitPt, short, long) {
    if (!UTriangle::TriangleClicked(hitPt, Corner(), fState != 0)) return;
    Refresh();
    gClicks = 0;
    UInt8 wanted = fState ? 0 : 1;
    BroadcastChange(kToggled, &wanted);
}

// The drag hilite: a frame 2 pixels wide in the hilite colour along the
// bounds of the region given, inside or outside them, drawn into the window
// the drag is over; taking it away invalidates the frame so the window's
// next update draws what was beneath.
#include "carbon/drag/DragInternal.h"
#include "carbon/drag/DragRecord.h"

#include "base/MacErrors.h"

namespace {

constexpr short kHiliteWidth = 2;
constexpr RGBColor kHiliteColor{0x3333, 0x6666, 0xCCCC};

Rect FrameOf(const OpaqueDragRef& drag) {
    Rect r{};
    GetRegionBounds(drag.hilite, &r);
    if (!drag.hiliteInside) InsetRect(&r, -kHiliteWidth, -kHiliteWidth);
    return r;
}

} // namespace

namespace carbon_internal {

void DrawDragHilite(OpaqueDragRef& drag) {
    if (!drag.hilite || !drag.hiliteWindow) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(drag.hiliteWindow);
    PenState pen{};
    GetPenState(&pen);
    RGBColor fore{};
    GetForeColor(&fore);
    PenNormal();
    PenSize(kHiliteWidth, kHiliteWidth);
    RGBForeColor(&kHiliteColor);
    Rect r = FrameOf(drag);
    FrameRect(&r);
    RGBForeColor(&fore);
    SetPenState(&pen);
    SetPort(saved);
}

void ForgetDragHilite(OpaqueDragRef& drag) {
    if (!drag.hilite) return;
    if (drag.hiliteWindow) {
        Rect r = FrameOf(drag);
        InvalWindowRect(drag.hiliteWindow, &r);
    }
    DisposeRgn(drag.hilite);
    drag.hilite = nullptr;
    drag.hiliteWindow = nullptr;
}

bool GetDragHiliteBounds(DragRef ref, Rect* bounds) {
    OpaqueDragRef* drag = LiveDrag(ref);
    if (!drag || !drag->hilite) return false;
    if (bounds) GetRegionBounds(drag->hilite, bounds);
    return true;
}

} // namespace carbon_internal

OSErr ShowDragHilite(DragRef theDrag, RgnHandle hiliteFrame, Boolean inside) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (!hiliteFrame) return paramErr;
    carbon_internal::ForgetDragHilite(*drag);
    GrafPtr port = nullptr;
    GetPort(&port);
    drag->hiliteWindow = port ? GetWindowFromPort(port) : nullptr;
    drag->hilite = NewRgn();
    CopyRgn(hiliteFrame, drag->hilite);
    drag->hiliteInside = inside;
    carbon_internal::DrawDragHilite(*drag);
    return noErr;
}

OSErr HideDragHilite(DragRef theDrag) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    carbon_internal::ForgetDragHilite(*drag);
    return noErr;
}

OSErr DragPreScroll(DragRef theDrag, SInt16, SInt16) {
    return carbon_internal::LiveDrag(theDrag) ? noErr : badDragRefErr;
}

// The scroll may have moved the frame with the contents: it is drawn again.
OSErr DragPostScroll(DragRef theDrag) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    carbon_internal::DrawDragHilite(*drag);
    return noErr;
}

OSErr UpdateDragHilite(DragRef theDrag, RgnHandle) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    carbon_internal::DrawDragHilite(*drag);
    return noErr;
}

OSErr GetDragHiliteColor(WindowRef window, RGBColor* color) {
    if (!window) return paramErr;
    if (!color) return paramErr;
    *color = kHiliteColor;
    return noErr;
}

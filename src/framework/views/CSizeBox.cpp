/*
 * Places a square box in the enclosure's bottom-right corner and draws it according to its active
 * state. Draw looks at that state itself, so Activate and Deactivate change the flag before they
 * cause any drawing.
 */
#include "src/framework/views/CSizeBox.h"

#include "carbon/drawing/GrowIcon.h"
#include "src/foundation/graphics/DrawSICN.h"

void CSizeBox::ISizeBox(CView* enclosure, CBureaucrat* supervisor) {
    LongRect frame{0, 0, 0, 0};
    if (enclosure) enclosure->GetFrame(&frame);
    // An enclosure frame from 0, 0 to 200, 150 puts the box at 184, 134.
    IPane(enclosure, supervisor, kSize, kSize, short(frame.right - kSize), short(frame.bottom - kSize),
          sizFIXEDRIGHT, sizFIXEDBOTTOM);
    SetWantsClicks(true);
}

void CSizeBox::Draw(Rect* /*area*/) {
    Rect box;
    FrameToQDR(&fFrame, &box);
    if (!IsActive()) {
        FrameRect(&box);
        InsetRect(&box, 1, 1);
        EraseRect(&box);
        return;
    }
    if (fDrawsSmallIcon) {
        DrawSICN(kSmallIconID, 1, Point{box.top, box.left});
        return;
    }
    PenNormal();
    if (WindowRef window = fMacPort ? GetWindowFromPort(fMacPort) : nullptr) DrawGrowIcon(window);
}

void CSizeBox::Activate() {
    if (PeekActive()) return;
    CPane::Activate();
    Refresh();
}

void CSizeBox::Deactivate() {
    if (!PeekActive()) return;
    PokeActive(false);
    if (!ReallyVisible()) return;
    Rect windFrame;
    FrameToWindR(&fAperture, &windFrame);
    DrawAll(&windFrame);
    // What was just drawn leaves the update region, so it is not drawn twice.
    if (WindowRef window = fMacPort ? GetWindowFromPort(fMacPort) : nullptr) ValidWindowRect(window, &windFrame);
}

#include "src/app/discpanes/CRiduDORURPane.h"

#include "src/app/document/CRiduDORURDoc.h"

void CRiduDORURPane::IRiduDORURPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                    short hPlace, short vPlace, SizingOption hSizing, SizingOption vSizing,
                                    CRiduDORURDoc* doc) {
    fDoc = doc;
    IPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    SetWantsClicks(true);
}

void CRiduDORURPane::GetDiscBox(Rect* box) {
    LongRect frame{};
    GetFrame(&frame);
    FrameToWindR(&frame, box);
    box->left += kDiscBoxInset;
    box->right -= kDiscBoxInset;
    box->bottom -= kDiscBoxInset;
}

bool CRiduDORURPane::DocumentIsWriting() const { return fDoc && fDoc->IsWriting(); }

// The buttons of the disc pane inside must not start anything during a
// write, so the click is stopped before it reaches them.
void CRiduDORURPane::DispatchClick(EventRecord* event) {
    if (DocumentIsWriting()) return;
    CPane::DispatchClick(event);
}

void CRiduDORURPane::DoClick(Point hitPt, short modifiers, long when) {
    if (DocumentIsWriting()) return;
    CPane::DoClick(hitPt, modifiers, when);
}

/*
 * Ties a pane to its document from set-up until destruction, and gives the derived panes one way
 * to make a caption.
 */
#include "src/app/controllers/CZ5ContentPane.h"

#include "src/app/document/CRiduDORURDoc.h"
#include "src/ui/progress/CCaption.h"

#include <memory>

CZ5ContentPane::~CZ5ContentPane() {
    // A pane that was never set up has no document to tell. The derived parts are already
    // destroyed here, so the document can use the pointer only as a CZ5ContentPane.
    if (fDoc) fDoc->ContentPaneGoingAway(this);
}

void CZ5ContentPane::IZ5ContentPane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor,
                                    short width, short height, short left, short top, SizingOption hSizing,
                                    SizingOption vSizing) {
    fDoc = document;
    IPane(enclosure, supervisor, width, height, left, top, hSizing, vSizing);
    SetWantsClicks(true);
}

CCaption* CZ5ContentPane::AddOneCaption(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                        short left, short top, SizingOption hSizing, SizingOption vSizing,
                                        const TCFString& text, unsigned short themeFont) {
    // Held by the smart pointer until set up, so an exception on the way frees it.
    auto caption = std::make_unique<CCaption>();
    caption->ICaption(enclosure, supervisor, width, height, left, top, hSizing, vSizing);
    caption->SetThemeFontID(themeFont);
    caption->SetDescriptor(text);
    return caption.release();
}

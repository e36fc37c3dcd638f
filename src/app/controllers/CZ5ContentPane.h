// The base of the panes that show a disc type's contents in the main window's
// content area. The document makes one for the current disc type and
// destroys it at the next change; a pane that goes away tells the document,
// so that it never keeps a pointer to a dead pane.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/framework/views/CPane.h"

class CCaption;
class CRiduDORURDoc;

class CZ5ContentPane : public CPane {
public:
    CZ5ContentPane() = default;
    // Tells the document that the pane goes away.
    ~CZ5ContentPane() override;

    // Accepts clicks, so that a click on empty space makes it the gopher.
    void IZ5ContentPane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                        short height, short left, short top, SizingOption hSizing, SizingOption vSizing);
    CRiduDORURDoc* GetDoc() const { return fDoc; }

    // A static caption in the theme font, the panes' building block.
    static CCaption* AddOneCaption(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                   short left, short top, SizingOption hSizing, SizingOption vSizing,
                                   const TCFString& text, unsigned short themeFont);

private:
    CRiduDORURDoc* fDoc = nullptr;
};

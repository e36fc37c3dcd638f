// The root of the main window's classic pane tree: a plain container, made
// once with the window, that holds the disc pane of the current disc type.
// While the document writes, clicks in it go nowhere.
#pragma once

#include "src/framework/views/CPane.h"

class CRiduDORURDoc;

class CRiduDORURPane : public CPane {
public:
    // Disc panes keep this far from the container's left, right and bottom.
    static constexpr short kDiscBoxInset = 8;

    void IRiduDORURPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                        short vPlace, SizingOption hSizing, SizingOption vSizing, CRiduDORURDoc* doc);

    // The frame in window coordinates, inset on every side but the top:
    // where the document puts a disc pane.
    virtual void GetDiscBox(Rect* box);

    // The container itself shows nothing; its disc pane draws.
    void Draw(Rect*) override {}
    // Ignored while the document writes, else passed to the subpane hit.
    void DispatchClick(EventRecord* event) override;
    void DoClick(Point hitPt, short modifiers, long when) override;

    CRiduDORURDoc* GetDocument() const { return fDoc; }

private:
    bool DocumentIsWriting() const;

    CRiduDORURDoc* fDoc = nullptr;
};

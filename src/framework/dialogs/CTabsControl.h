// A tab control that owns one panel pane per tab, each filled from its own
// item list; only the panel of the chosen tab shows. The panel list ('tabP'
// of the id the control's value starts as, which also names the tabs) holds
// the item list id of each tab's panel, 0 for an empty panel.
#pragma once

#include "src/framework/views/CControl.h"

class CTabsControl : public CControl {
public:
    // The panels a control keeps; a panel list with more tabs fills these.
    static constexpr short kMaxPanels = 29;
    // How far the panels stay inside the frame left by the tab strip.
    static constexpr short kContentInset = 8;

    // Tabs drawn outside the aperture stay unclipped; wants clicks.
    CTabsControl();

    // From 'CNTL' resID (a missing one raises the resource failure): bounds,
    // value as the panel list id, definition and title.
    virtual void ITabsControl(short resID, CView* enclosure, CBureaucrat* supervisor);
    // The frame without the tab strip, inset on every side; frame
    // coordinates.
    virtual void GetContentFrame(LongRect* r) const;
    // 1 to GetNumTabPanels(), unchecked.
    virtual CPane* GetTabPanel(short n) const { return fPanels[n - 1]; }
    virtual short GetNumTabPanels() const { return fNumPanels; }
    // The controls directly on panel n draw on the tab pane's background.
    virtual void ApplyTabPanelBackground(short n);
    // Elastic both ways. A missing panel list leaves the control without
    // panels; an item list that fails raises its error.
    virtual void INewTabsControl(short width, short height, short h, short v, ConstStr255Param title, bool visible,
                                 short definition, CView* enclosure, CBureaucrat* supervisor, short panelListID);

    // The part of a click is the clicked tab.
    void DoGoodClick(short part) override;
    // A tab that has a panel shows only that panel; any value is then set
    // and told.
    void SetValue(short value) override;

    short GetDefinition() const { return fDefinition; }

protected:
    // A control gets the tab pane's background; other views are left alone.
    static void DoApplyPanelBackground(CView* view);

private:
    void MakePanels(short panelListID);

    short fDefinition = 0;
    short fNumPanels = 0;
    CPane* fPanels[kMaxPanels] = {};
};

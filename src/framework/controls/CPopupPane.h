// A pane that owns a pop-up menu and pops it up when clicked. The menu's
// news of a new current item ('POP0') reaches NewMenuSelection and is passed
// on from the pane. An inactive pane is dimmed over whatever a subclass drew.
#pragma once

#include "src/framework/controls/CPopupMenu.h"
#include "src/framework/views/CPane.h"

class CPopupPane : public CPane {
public:
    CPopupPane();
    // Deletes the menu.
    ~CPopupPane() override;

    // A new current item; subclasses react.
    virtual void NewMenuSelection(short /*item*/) {}
    // 1 (disabled) while inactive, else 0.
    virtual short GetHelpBalloonState();
    virtual CPopupMenu* GetMenu() { return fMenu; }
    // Deletes the present menu.
    virtual void SetMenu(CPopupMenu* menu);
    virtual void MakePopupMenu(short menuID, bool autoSelect, bool multiSelect, bool radioStyle);
    // The global point where the menu opens: the click's.
    virtual Point CalcPopupPoint(Point where, short modifiers, long when);
    // The command whose item opens under the mouse; 0: the current item.
    virtual long CalcPopupCmd() { return 0; }

    void DoClick(Point hitPt, short modifiers, long when) override;
    // Without environs of its own the pane sets its text font, size and style.
    void Prepare() override;
    void Draw(Rect* area) override;
    void Activate() override;
    // Dims at once, without waiting for an update, in a window that does not
    // composite.
    void Deactivate() override;
    // After the pane's words: 22 menu id, 24 auto-select, 26 options (bit 8
    // multiple selection, bit 9 radio style).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

protected:
    // The frame point in global coordinates.
    Point FrameToGlobal(LongPt framePt);
    // Draws the pane now in its aperture.
    void DrawNow();

    short fTextFont = 0;
    short fTextSize = 0;
    short fTextStyle = 0;
    CPopupMenu* fMenu = nullptr;
};

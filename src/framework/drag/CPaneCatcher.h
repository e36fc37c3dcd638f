// A drop area bound to a pane: the pane's frame, while the pane is really
// visible, is where it takes drags; a drop is broadcast by the pane as 'DROP'
// with the CDropData. It hilites either by framing its drop rectangle itself
// or through the Drag Manager's hilite.
#pragma once

#include "src/framework/drag/CDropArea.h"

class CPane;

class CPaneCatcher : public CDropArea {
public:
    static constexpr long kDropChange = 'DROP';
    // GetDrawsOwnDropHilite asks the window.
    static constexpr short kAskWindow = -1;

    void IPaneCatcher(CPane* pane, const Rect* insets);

    bool PointInDropArea(Point global) override;
    void FocusDropArea() override;
    bool DragIsAcceptable(DragRef drag) override;
    void DropData(CDropData* data) override;
    void HiliteDropArea(DragRef drag) override;
    void UnhiliteDropArea(DragRef drag) override;

    // Insets of the drop rectangle from the frame: top, left, bottom, right.
    virtual void SetHiliteInsetRect(const Rect& insets) { fInsets = insets; }
    virtual bool GetDrawsOwnDropHilite();
    // 1 draws its own, kAskWindow asks the window, anything else does not.
    virtual void SetDrawsOwnDropHilite(short setting) { fDrawsOwnHilite = setting; }
    // The pane's frame in window coordinates, each side moved in by its inset.
    virtual void GetDropRect(Rect& r);

    CPane* GetPane() const { return fPane; }

protected:
    CPane* fPane = nullptr;
    Rect fInsets{};
    short fDrawsOwnHilite = kAskWindow;

private:
    void DrawOwnHilite(const Rect& r);
    void PrepareWindowForDragHilite();
};

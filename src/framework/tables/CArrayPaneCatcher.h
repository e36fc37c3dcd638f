// The drop area of an array pane: while a drag is over the pane it shows
// where the drop would go as a 2-pixel bar between rows (drawn by inverting
// pixels, so drawing it again takes it away), and a drop of the pane's own
// rows ('CELL' naming this pane, from a drag of this program) reorders them.
// Any other drop is broadcast by the pane as 'DROP'.
#pragma once

#include "src/framework/drag/CPanoramaCatcher.h"
#include "src/foundation/graphics/LongPt.h"

class CArrayPane;

class CArrayPaneCatcher : public CPanoramaCatcher {
public:
    static constexpr long kNoPosition = -1;

    void IArrayPaneCatcher(CArrayPane* pane);

    // The drag's mouse in the pane's frame coordinates, pinned inside the
    // frame and then inside the cells, each inset by 1.
    virtual void GetPinnedDragMouse(DragRef drag, LongPt* pt);
    // The row before which a drop would go: the row under the mouse, or the
    // one after it from the row's vertical middle on; -1 off the cells.
    long FindInsertionPosition(DragRef drag) override;
    void ShowInsertionPoint() override;
    void HideInsertionPoint() override;
    void TrackInsertionPoint(DragRef drag) override;
    void EnterDropArea(DragRef drag, bool hilite) override;
    void LeaveDropArea(DragRef drag) override;
    // 'CELL' is taken only from a drag of this program whose first item
    // names this pane.
    bool FindAcceptableFlavor(DragRef drag, OSType* flavor, Size* size) override;
    void HiliteDropArea(DragRef drag) override;
    void UnhiliteDropArea(DragRef drag) override;
    void PreScroll(DragRef drag, short dh, short dv) override;
    void PostScroll(DragRef drag) override;
    void DropData(CDropData* data) override;

    // Draws the mark for the position, or takes it away.
    virtual void ToggleMark(long position);
    void ShowMark(long position) { ToggleMark(position); }
    void HideMark(long position) { ToggleMark(position); }

    CArrayPane* GetArrayPane() const { return fArrayPane; }
    long GetInsertionPosition() const { return fInsertion; }

protected:
    // Whether 'CELL' bytes name this catcher's pane.
    bool NamesOwnPane(const void* bytes, Size size) const;

    CArrayPane* fArrayPane = nullptr;
    long fInsertion = kNoPosition;
    // The drag over the area, while there is one.
    DragRef fDrag = nullptr;
};

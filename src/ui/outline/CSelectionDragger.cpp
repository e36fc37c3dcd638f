/*
 * Tracks a mouse drag over a table and turns it into a cell selection with a visible band.
 * BeginTracking fixes the anchor cell, each KeepTracking step moves the current cell, and
 * UpdateSelection brings the table's selection into line with the block between the two. The band
 * is drawn by inversion, so drawing it twice at the same place removes it, and each step has to
 * erase the old band before it changes or scrolls the table.
 */
#include "src/ui/outline/CSelectionDragger.h"

#include "carbon/events/Events.h"
#include "src/framework/tables/CTable.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/outline/FrameSelectionRect.h"

#include <algorithm>

namespace {

// Inclusive corners a and b as an exclusive cell rectangle.
Rect Block(Point a, Point b) {
    // Corners (row 5, column 1) and (row 2, column 0) give top 2, left 0, bottom 6, right 2; the 1
    // added makes the far row and column count.
    return Rect{std::min(a.v, b.v), std::min(a.h, b.h), short(std::max(a.v, b.v) + 1),
                short(std::max(a.h, b.h) + 1)};
}

bool InBlock(const Rect& block, Point cell) {
    return cell.v >= block.top && cell.v < block.bottom && cell.h >= block.left && cell.h < block.right;
}

bool InLongRect(const LongPt& p, const LongRect& r) {
    return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

} // namespace

CSelectionDragger::CSelectionDragger(CTable* table, short modifiers, long selectionFlags)
    : fTable(table), fSelectionFlags(selectionFlags), fModifiers(modifiers),
      fExtend(!(selectionFlags & kTblSingleCell) && (modifiers & shiftKey)) {}

CSelectionDragger::~CSelectionDragger() {
    if (fTable) fTable->ForgetMouseTask(this);
}

Point CSelectionDragger::CellAt(const LongPt& where) const {
    short rows = fTable->GetRowCount();
    short row = fTable->FindRow(where.v);
    if (row < 0) {
        LongRect bounds;
        fTable->GetBounds(&bounds);
        // No row was found: a point below the contents gives the row count, a point above gives
        // row 0.
        row = where.v >= bounds.bottom ? rows : 0;
    }
    if (row >= rows) return Point{rows, 0};
    short col = std::max<short>(fTable->FindCol(where.h), 0);
    return Point{row, col};
}

void CSelectionDragger::BeginTracking(LongPt* start) {
    Point cell = CellAt(*start);
    if (cell.v >= fTable->GetRowCount()) {
        if (!fExtend) fTable->DeselectAll(true);
    } else {
        fTable->SelectCell(cell, fExtend, true);
    }
    // May be the row below the last one. In a table of 5 rows, a drag from there up to row 3 spans
    // rows 3 to 5, and clipping leaves 3 and 4.
    fAnchor = cell;
    fCurrent = cell;
}

void CSelectionDragger::KeepTracking(LongPt* current, LongPt* previous, LongPt* start) {
    LongRect aperture;
    fTable->GetAperture(&aperture);
    if (InLongRect(*current, aperture)) {
        // Only a mouse at rest inside the visible part is skipped; outside it each call goes on,
        // so the table keeps scrolling while the mouse stands still.
        if (current->h == previous->h && current->v == previous->v) return;
        FrameBand(*start, *previous);
        UpdateSelection(*current);
    } else {
        // Erased before scrolling, because the scroll moves the pixels and the old band would no
        // longer be where the second inversion falls.
        FrameBand(*start, *previous);
        fTable->AutoScroll(current);
        UpdateSelection(*current);
    }
    UpdateWindowNow();
    FrameBand(*start, *current);
}

void CSelectionDragger::EndTracking(LongPt* current, LongPt* previous, LongPt* start) {
    KeepTracking(current, previous, start);
    // KeepTracking leaves the band on screen at current, whether it redrew it or returned early,
    // so one more inversion there removes it.
    FrameBand(*start, *current);
    PenNormal();
}

void CSelectionDragger::UpdateSelection(const LongPt& mouse) {
    Point cell = CellAt(mouse);
    if (cell.v == fCurrent.v && cell.h == fCurrent.h) return;
    const Rect block = Block(fAnchor, cell);
    if (fExtend) {
        const Rect before = Block(fAnchor, fCurrent);
        Rect both{std::min(block.top, before.top), std::min(block.left, before.left),
                  std::max(block.bottom, before.bottom), std::max(block.right, before.right)};
        // A block that reaches below the rows has a bottom past the row count; clipping keeps the
        // loop on real cells.
        both.bottom = std::min(both.bottom, fTable->GetRowCount());
        for (short row = both.top; row < both.bottom; ++row)
            for (short col = both.left; col < both.right; ++col) {
                Point c{row, col};
                bool inNew = InBlock(block, c);
                // Cells in both blocks or in neither are left alone. With the anchor at row 2,
                // going from row 5 back to row 3 touches only rows 4 and 5, which are deselected.
                if (inNew == InBlock(before, c)) continue;
                if (inNew)
                    fTable->SelectCell(c, true, true);
                else
                    fTable->DeselectCell(c, true);
            }
    } else if (block.top < fTable->GetRowCount()) {
        Rect cells = block;
        cells.bottom = std::min(cells.bottom, fTable->GetRowCount());
        fTable->SelectRect(&cells, false, true);
    } else {
        // Anchor and mouse both lie below the rows, so the band covers no cell.
        fTable->DeselectAll(true);
    }
    fCurrent = cell;
}

void CSelectionDragger::FrameBand(const LongPt& start, const LongPt& corner) {
    LongRect band{std::min(start.v, corner.v), std::min(start.h, corner.h), std::max(start.v, corner.v),
                  std::max(start.h, corner.h)};
    // An empty band is skipped when drawn and when erased alike, so the inversions still pair up;
    // the first step, where previous equals start, falls here.
    if (band.bottom == band.top || band.right == band.left) return;
    fTable->Prepare();
    Rect qd;
    fTable->FrameToQDR(&band, &qd);
    FrameSelectionRect(qd);
}

void CSelectionDragger::UpdateWindowNow() {
    CWindow* window = fTable->GetWindow();
    if (!window) return;
    GrafPtr port;
    GetPort(&port);
    window->Update();
    // Updating the window may switch the port, so the earlier one is put back and the table is
    // prepared again before the band is drawn.
    SetPort(port);
    CView::ForceNextPrepare();
    fTable->Prepare();
}

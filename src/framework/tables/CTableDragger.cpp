/*
 * Turns a mouse press and the drag after it into selection calls on a table. ITableDragger must
 * run first, as it stores the table and reduces flags and modifiers to three modes. BeginTracking
 * then fixes the anchor and handles the first cell, and KeepTracking acts whenever the pointer
 * enters another cell.
 */
#include "src/framework/tables/CTableDragger.h"

#include "src/framework/tables/CTable.h"

#include "carbon/events/Events.h"

#include <algorithm>

CTableDragger::~CTableDragger() {
    if (fTable) fTable->ForgetMouseTask(this);
}

void CTableDragger::ITableDragger(CTable* table, short modifiers, long selectionFlags) {
    fTable = table;
    fModifiers = modifiers;
    fSelectionFlags = selectionFlags;
    bool single = (selectionFlags & kTblSingleCell) != 0;
    bool shift = (modifiers & shiftKey) != 0;
    fToggle = (modifiers & cmdKey) != 0;
    // Command wins over extending: with Shift as well it toggles and adds. A single-cell table
    // neither extends nor adds.
    fExtend = ((selectionFlags & kTblDragExtends) || shift) && !fToggle && !single;
    fAdd = !single && (fToggle || (shift && !fExtend) || (selectionFlags & kTblClickAdds));
    fAnchorCell = fLastCell = Point{0, 0};
}

Point CTableDragger::CellAt(const LongPt* where) const {
    Point cell;
    fTable->FindHitCell(where, &cell);
    // The pin leaves the point inside the table; only the margin before the
    // table's origin has no cell.
    cell.v = std::clamp<short>(cell.v, 0, short(std::max(fTable->GetRowCount() - 1, 0)));
    cell.h = std::clamp<short>(cell.h, 0, short(std::max(fTable->GetColCount() - 1, 0)));
    return cell;
}

// Anchor (4, 2) and cell (1, 5) give top 1, left 2, bottom 5, right 6.
Rect CTableDragger::AnchorRect(Point cell) const {
    return Rect{std::min(fAnchorCell.v, cell.v), std::min(fAnchorCell.h, cell.h),
                short(std::max(fAnchorCell.v, cell.v) + 1), short(std::max(fAnchorCell.h, cell.h) + 1)};
}

void CTableDragger::CalcAnchorCell(LongPt* /*start*/, Point cell) {
    RgnHandle selection = fTable->GetSelection();
    if (!(fModifiers & shiftKey) || EmptyRgn(selection)) {
        fAnchorCell = cell;
        return;
    }
    Rect bounds;
    GetRegionBounds(selection, &bounds);
    // With rows 2 to 4 and columns 1 to 2 selected, a click at (6, 3) anchors at (2, 1) and one at
    // (0, 0) at (4, 2). The top-left cell itself also anchors at (4, 2), which keeps the rectangle
    // whole.
    bool belowRight = cell.v >= bounds.top && cell.h >= bounds.left;
    bool isTopLeft = cell.v == bounds.top && cell.h == bounds.left;
    if (belowRight && !isTopLeft)
        fAnchorCell = Point{bounds.top, bounds.left};
    else
        fAnchorCell = Point{short(bounds.bottom - 1), short(bounds.right - 1)};
}

void CTableDragger::BeginTracking(LongPt* start) {
    Point cell = CellAt(start);
    // The anchor comes from the old selection, so it is found before the calls below change it.
    CalcAnchorCell(start, cell);
    bool firstAdd = fAdd && !(fSelectionFlags & kTblClickReplaces);
    if (fExtend && (fModifiers & shiftKey)) {
        Rect cells = AnchorRect(cell);
        fTable->SelectRect(&cells, firstAdd, true);
    } else if (fToggle) {
        fToggledWasSelected = fTable->IsSelected(cell);
        if (fToggledWasSelected)
            fTable->DeselectCell(cell, true);
        else
            fTable->SelectCell(cell, firstAdd, true);
    } else {
        fTable->SelectCell(cell, firstAdd, true);
    }
    fLastCell = cell;
}

void CTableDragger::KeepTracking(LongPt* current, LongPt* /*previous*/, LongPt* /*start*/) {
    Point cell = CellAt(current);
    fTable->AutoScroll(current);
    if (cell.v == fLastCell.v && cell.h == fLastCell.h) return;
    if (fExtend) {
        Rect cells = AnchorRect(cell);
        fTable->SelectRect(&cells, fAdd, true);
    } else if (fToggle && fToggledWasSelected) {
        // Cells entered later follow the first one's change instead of each being flipped.
        fTable->DeselectCell(cell, true);
    } else {
        fTable->SelectCell(cell, fAdd, true);
    }
    fLastCell = cell;
}

// The mouse task of one click in a table: it turns the click and the drag
// that follows into selection changes, under the table's selection flags and
// the click's modifiers (Command toggles cells, Shift extends).
#pragma once

#include "src/framework/core/CMouseTask.h"

#include "carbon/drawing/QuickDraw.h"

class CTable;

class CTableDragger : public CMouseTask {
public:
    CTableDragger() = default;
    // Clears the table's reference to its mouse task when that is this one.
    ~CTableDragger() override;

    void ITableDragger(CTable* table, short modifiers, long selectionFlags);

    void BeginTracking(LongPt* start) override;
    void KeepTracking(LongPt* current, LongPt* previous, LongPt* start) override;
    // The cell a Shift-click extends from: the selection's top-left cell
    // when the cell lies below and right of it, else its bottom-right cell;
    // the cell itself without Shift or without a selection.
    virtual void CalcAnchorCell(LongPt* start, Point cell);

    Point GetAnchorCell() const { return fAnchorCell; }
    bool Extends() const { return fExtend; }
    bool Adds() const { return fAdd; }
    bool Toggles() const { return fToggle; }

protected:
    // The cell under a frame point, pinned into the table.
    Point CellAt(const LongPt* where) const;
    // The inclusive rectangle from the anchor to the cell, as exclusive cells.
    Rect AnchorRect(Point cell) const;

    CTable* fTable = nullptr;
    long fSelectionFlags = 0;
    short fModifiers = 0;
    Point fAnchorCell{0, 0};
    Point fLastCell{0, 0};
    bool fExtend = false;
    bool fAdd = false;
    bool fToggle = false;
    bool fToggledWasSelected = false;
};

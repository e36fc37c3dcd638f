// Rubber-band selection in a table: the user drags from a row or from the
// empty area below the rows, and every row the band covers is selected. With
// Shift in a table that allows several rows, the rows the band sweeps over
// change state against the selection there was; in a single-selection table
// Shift means nothing.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/framework/core/CMouseTask.h"

class CTable;

class CSelectionDragger : public CMouseTask {
public:
    CSelectionDragger(CTable* table, short modifiers, long selectionFlags);
    // Clears the table's mouse task when that is this one.
    ~CSelectionDragger() override;

    void BeginTracking(LongPt* start) override;
    void KeepTracking(LongPt* current, LongPt* previous, LongPt* start) override;
    // The band goes and the pen is normal again.
    void EndTracking(LongPt* current, LongPt* previous, LongPt* start) override;

    bool Extends() const { return fExtend; }
    Point GetAnchorCell() const { return fAnchor; }
    Point GetCurrentCell() const { return fCurrent; }

private:
    // The cell under a frame point; below the rows the row count, column 0.
    Point CellAt(const LongPt& where) const;
    void UpdateSelection(const LongPt& mouse);
    // The band from start to corner, inverted onto the table.
    void FrameBand(const LongPt& start, const LongPt& corner);
    // The window brings its invalid parts up to date now, so the rows the
    // band changed show before the band is drawn again.
    void UpdateWindowNow();

    CTable* fTable;
    long fSelectionFlags;
    short fModifiers;
    bool fExtend;
    Point fCurrent{0, 0};
    Point fAnchor{0, 0};
};

// A grid of cells in a scrolling panorama: rows and columns of their own
// heights and widths, a selection of cells kept as a region in cell units
// (one unit a cell), selection by mouse and arrow keys under the selection
// flags, cell drawing through an overridable hook, optional grid lines, a
// focus border on the scroll pane while the table has the keyboard, and page
// breaks at row and column edges.
//
// A cell is a Point: v the row, h the column, both from 0. A cell rectangle
// (Rect in cell units) excludes its bottom and right unless an operation says
// it is inclusive. Pixel positions are the panorama's frame coordinates.
//
// Every select or deselect broadcasts kSelectionChanged with no data, also
// when nothing changed.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/textedit/FontInfo.h"
#include "src/foundation/collections/CCollaborator.h"
#include "src/framework/views/CPanorama.h"

class CMouseTask;
class CPaneBorder;
class CPrinter;
class CRunArray;

// In which order cells are drawn; any other value draws no cells.
enum tTblDrawOrder : SInt32 {
    kTblDrawByRow = 0,
    kTblDrawByColumn = 1,
};

// Bits of the selection flags.
enum : long {
    // One cell at a time: drags never extend or add; Select All is disabled.
    kTblSingleCell = 0x0001,
    // A click's first cell replaces the selection even when clicks add;
    // cells reached by dragging are still added.
    kTblClickReplaces = 0x0002,
    // Clicks add to the selection without a modifier key.
    kTblClickAdds = 0x0004,
    // Dragging selects the rectangle from the anchor cell, as Shift does.
    kTblDragExtends = 0x0008,
};

// True when the region is one rectangle (or empty).
bool IsRectRgn(RgnHandle rgn);

class CTable : public CPanorama {
public:
    static constexpr ChangeReason kSelectionChanged = 'TAB0';

    CTable() = default;
    // Gives up the selection region and both run arrays.
    ~CTable() override;

    // The panorama's placement; the table starts without cells, with the
    // default column width the pane's width (50 when 0) and the default row
    // height the line height of its font + 2.
    void ITable(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
                SizingOption hSizing, SizingOption vSizing);
    // The panorama's template (38 bytes), then big-endian: row count, default
    // row height, column count, default column width, selection flags (32),
    // double-click command (32), draw active border, row border pen width,
    // mode and 'PAT ' id, column border pen width, mode and 'PAT ' id; 68
    // bytes in all. A pattern id below 1 is black.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // --- Structure and geometry
    void ScrollToSelection() override;
    // Values of 0 or less keep the current ones; the scroll pane's steps and
    // overlaps follow.
    virtual void SetDefaults(short colWidth, short rowHeight);
    virtual void SetDrawOrder(tTblDrawOrder order) { fDrawOrder = order; }
    // afterRow -1 inserts at the top; new rows take the height of row
    // max(afterRow, 0), or the default height in an empty table. The
    // selection keeps its cell coordinates.
    virtual void AddRow(short count, short afterRow);
    virtual void AddCol(short count, short afterCol);
    // Deselects the rows first; cells below keep their coordinates in the
    // selection.
    virtual void DeleteRow(short count, short firstRow);
    virtual void DeleteCol(short count, short firstCol);
    virtual void SetRowHeight(short row, short height);
    virtual void SetColWidth(short col, short width);
    // (0, 0, rows, columns).
    virtual void GetTableBounds(Rect* bounds) const { *bounds = fCellBounds; }
    virtual short GetRowCount() const { return fCellBounds.bottom; }
    virtual short GetColCount() const { return fCellBounds.right; }
    // -1 outside the table.
    virtual short GetRowHeight(short row) const;
    virtual short GetColWidth(short col) const;
    // Pixel position of the row's top (column's left).
    virtual long GetRowStart(short row) const;
    virtual long GetColStart(short col) const;
    virtual RgnHandle GetSelection() const { return fSelection; }
    virtual long GetSelectionFlags() const { return fSelectionFlags; }
    // The cell's pixels; all zero outside the table.
    virtual void GetCellRect(Point cell, LongRect* rect) const;
    virtual bool IsSelected(Point cell) const;
    // The next cell along a row (hNext), wrapping to the next row with vNext,
    // or down a column (vNext alone); false when no move is left.
    virtual bool NextCell(bool hNext, bool vNext, Point* cell) const;
    // Without next: whether the cell is selected; with next: the first
    // selected cell from the cell on, row by row.
    virtual bool GetSelect(bool next, Point* cell) const;
    // -1 outside the panorama's bounds.
    virtual short FindRow(long v) const;
    virtual short FindCol(long h) const;
    // Cells under the pixels' corners, inclusive; false when the pixels miss
    // the bounds.
    virtual bool PixelsToCells(const LongRect* pixels, Rect* cells) const;
    // From the first cell's top-left to the last cell's bottom-right; false
    // when the cells miss the table.
    virtual bool CellsToPixels(const Rect* cells, LongRect* pixels) const;
    virtual void DoDblClick(Point cell, short modifiers, long when);
    // false when the point is on no cell.
    virtual bool FindHitCell(const LongPt* framePt, Point* cell) const;
    virtual void SetDblClickCmd(long command) { fDblClickCmd = command; }
    long GetDblClickCmd() const { return fDblClickCmd; }

    // --- Invalidation
    virtual void RefreshCell(Point cell);
    virtual void RefreshCellRect(const Rect* cells);
    // Invalidates and has the window update at once.
    virtual void RedrawCellRect(const Rect* cells);

    // --- Appearance
    virtual void SetDrawActiveBorder(bool draw) { fDrawActiveBorder = draw; }
    bool GetDrawActiveBorder() const { return fDrawActiveBorder; }
    // Width 0: no lines.
    virtual void SetRowBorders(short width, short penMode, const Pattern* pattern);
    virtual void SetColBorders(short width, short penMode, const Pattern* pattern);
    virtual void SetSelectionFlags(long flags) { fSelectionFlags = flags; }
    void SetClipCells(bool clip) { fClipCells = clip; }

    // --- Selection
    virtual void SelectCell(Point cell, bool extend, bool redraw);
    // Without extend the cells outside the rectangle are deselected.
    virtual void SelectRect(const Rect* cells, bool extend, bool redraw);
    virtual void DeselectCell(Point cell, bool redraw);
    virtual void DeselectRect(const Rect* cells, bool redraw);
    virtual void DeselectAll(bool redraw);

    virtual void PutTo() {}
    virtual void GetFrom() {}
    // Stored only.
    virtual void SetTableHeader(CPane* header) { fTableHeader = header; }
    virtual CPane* GetTableHeader() const { return fTableHeader; }
    virtual void CreateTextEnvironment();
    // The panorama's bounds become the pixels of all cells.
    virtual void AdjustBounds();
    // A new CTableDragger; null for no tracking.
    virtual CMouseTask* MakeMouseTask(short modifiers);
    virtual void ClickOutsideBounds(Point where, short modifiers, long when);

    // --- Drawing (rectangles in QuickDraw coordinates unless cells)
    virtual void DrawRow(short row, short firstCol, short lastCol, bool active);
    virtual void DrawCol(short col, short firstRow, short lastRow, bool active);
    virtual void DrawCell(Point cell, Rect* rect);
    // Inverts the visible pixels of the cells (inclusive) in hilite mode.
    virtual void DrawCellHilites(Rect* cells);
    // An inclusive cell rectangle.
    virtual void DrawCells(Rect* cells);
    // An exclusive cell rectangle.
    virtual void DrawBorders(Rect* cells);
    // The cells' look follows from drawing: they are refreshed.
    virtual void Hilite(Rect* cells, bool on);
    virtual void HiliteCellRegion(RgnHandle cells, bool on);
    // "row,column".
    virtual void GetCellText(Point cell, short width, Str255 text);

    // --- Overrides
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, Byte keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    bool BecomeGopher(bool becoming) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    // Both points in window coordinates, as click counting gives them.
    bool HitSamePart(Point first, Point second) override;
    void Draw(Rect* area) override;
    void Paginate(CPrinter* printer, short pageWidth, short pageHeight) override;
    void SetScrollPane(CScrollPane* scrollPane) override;

    // The mouse task running a click, if any; a dragger clears it when it goes.
    CMouseTask* GetMouseTask() const { return fMouseTask; }
    void ForgetMouseTask(CMouseTask* task) {
        if (fMouseTask == task) fMouseTask = nullptr;
    }
    Point GetTextIndent() const { return fIndent; }
    Point GetTableOrigin() const { return fTableOrigin; }

protected:
    // The common tail of both initialisers.
    void ITableX();
    // A click or arrow's cell selected alone, scrolled into view.
    void SelectAlone(Point cell);
    // The cells that a frame-coordinate area covers, inclusive; false when
    // none.
    bool VisibleCells(const LongRect* area, Rect* cells) const;
    // The cells' pixels within the aperture, in window coordinates.
    bool CellsInWindow(const Rect* cells, Rect* windRect);
    // Page breaks along one axis: each page ends at a cell edge, or at the
    // page's edge inside a cell wider than the page.
    void BreakPages(CPrinter* printer, bool horizontal, short pageSize) const;
    // The hilites of a selection change, with redraw.
    void ShowSelectionChange();
    // Keeps the visible pixels of the cells out of the clip; false when none
    // show.
    bool CutFromClip(RgnHandle cells);
    void EmptyScratchRegions();
    // The cells of cDeselection shown unselected at once.
    void RedrawDeselection();
    void DrawOneCell(Point cell, bool active);

    Rect fCellBounds{0, 0, 0, 0};
    Point fTableOrigin{0, 0};
    RgnHandle fSelection = nullptr;
    CRunArray* fRowHeights = nullptr;
    CRunArray* fColWidths = nullptr;
    tTblDrawOrder fDrawOrder = kTblDrawByRow;
    short fDefaultRowHeight = 0;
    short fDefaultColWidth = 0;
    long fSelectionFlags = 0;
    FontInfo fFontInfo{};
    Point fIndent{0, 0};
    long fDblClickCmd = 0;
    bool fDrawActiveBorder = false;
    bool fClipCells = false;
    // The aperture in QuickDraw coordinates, recomputed at every drawing pass.
    Rect fDrawAperture{0, 0, 0, 0};
    CPaneBorder* fSavedBorder = nullptr;
    short fRowBorderWidth = 0;
    short fRowBorderMode = patCopy;
    Pattern fRowBorderPat{};
    short fColBorderWidth = 0;
    short fColBorderMode = patCopy;
    Pattern fColBorderPat{};
    CPane* fTableHeader = nullptr;
    CMouseTask* fMouseTask = nullptr;

    // Shared by all tables; empty between selection operations.
    static RgnHandle cNewSelection;
    static RgnHandle cDeselection;
    static RgnHandle cCurrHilite;
};

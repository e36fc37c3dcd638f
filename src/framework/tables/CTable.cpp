/*
 * Keeps a grid of cells, draws it, and handles its selection, keys, clicks and page breaks. The
 * selection is a QuickDraw region in which one point stands for one cell, v the row and h the
 * column, so region calls do the set arithmetic. Changes to it go through SelectRect and
 * DeselectRect, which update fSelection before anything is shown and then broadcast. Structural
 * changes end in AdjustBounds, because hit testing is limited by fBounds. ITableX must run first,
 * as it makes the region and size arrays. Cell rectangles are half-open, except between
 * VisibleCells and the drawing methods, where the last row and column are included.
 */
#include "src/framework/tables/CTable.h"

#include "src/foundation/collections/CRunArray.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/borders/CPaneBorder.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/borders/UTCLAppearance.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/documents/CPrinter.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/tables/CTableDragger.h"
#include "src/framework/text/CColorTextEnvirons.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CWindow.h"

#include "base/Endian.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/Fonts.h"
#include "carbon/drawing/Inversion.h"
#include "carbon/processes/LowMem.h"
#include "carbon/processes/ScriptManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

enum : Byte { kLeftArrow = 123, kRightArrow = 124, kDownArrow = 125, kUpArrow = 126 };
enum : char { kLeftChar = 28, kRightChar = 29, kUpChar = 30, kDownChar = 31 };

// Template data is big-endian on every machine. The result is signed, so the bytes FF FF give -1.
short BigEndian16(const char* data, size_t offset) {
    return short(ReadBE16(reinterpret_cast<const UInt8*>(data) + offset));
}

// Passing through SInt32 keeps the sign where long is wider than 32 bits.
long BigEndian32(const char* data, size_t offset) {
    return long(SInt32(ReadBE32(reinterpret_cast<const UInt8*>(data) + offset)));
}

// Pattern numbers below 1 mean plain black; others are looked up by CPaneBorder.
Pattern BorderPattern(short patternID) {
    Pattern pattern;
    if (patternID < 1) return *GetQDGlobalsBlack(&pattern);
    return CPaneBorder::GetPat(patternID);
}

bool SameCell(Point a, Point b) { return a.v == b.v && a.h == b.h; }

// Colours put back when the scope ends.
class StSaveColors {
public:
    StSaveColors() {
        GetForeColor(&fFore);
        GetBackColor(&fBack);
    }
    ~StSaveColors() {
        RGBForeColor(&fFore);
        RGBBackColor(&fBack);
    }
    StSaveColors(const StSaveColors&) = delete;
    StSaveColors& operator=(const StSaveColors&) = delete;

private:
    RGBColor fFore;
    RGBColor fBack;
};

} // namespace

// Subtracts the region from its own bounding box: if nothing is left, the region fills the box. An
// L-shaped region leaves its missing corner and answers false, while an empty region answers true,
// so callers that care test for emptiness separately.
bool IsRectRgn(RgnHandle rgn) {
    Rect bounds;
    GetRegionBounds(rgn, &bounds);
    RgnHandle whole = FailNIL(NewRgn());
    RectRgn(whole, &bounds);
    DiffRgn(whole, rgn, whole);
    bool rectangular = EmptyRgn(whole);
    DisposeRgn(whole);
    return rectangular;
}

// Scratch regions shared by all tables, valid only within one selection change. They are emptied
// before the change is broadcast, so an observer may start another change.
RgnHandle CTable::cNewSelection = nullptr;
RgnHandle CTable::cDeselection = nullptr;
RgnHandle CTable::cCurrHilite = nullptr;

CTable::~CTable() {
    // Only what this table owns goes; the shared scratch regions stay for other tables.
    if (fSelection) DisposeRgn(fSelection);
    delete fRowHeights;
    delete fColWidths;
    // The scroll pane's own border, taken while the table had the keyboard.
    delete fSavedBorder;
}

// --- Initialisation

void CTable::ITable(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
                    SizingOption hSizing, SizingOption vSizing) {
    // The panorama comes first, since ITableX takes the default column width from the view's width
    // and the cells' origin from its interior.
    IPanorama(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    ITableX();
    SetAutoRefreshOnActivate(true);
    // A table made in code is clicked to select; one from a template takes
    // clicks as its template says.
    SetWantsClicks(true);
}

void CTable::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPanorama::IViewTemp(enclosure, supervisor, data);
    // Resets the selection flags, the double-click command and the borders, so the template's
    // values have to be read after it.
    ITableX();
    short rows = BigEndian16(data, 38), rowHeight = BigEndian16(data, 40);
    short cols = BigEndian16(data, 42), colWidth = BigEndian16(data, 44);
    // Set before any rows or columns are added, because the first ones in an empty table take the
    // default sizes.
    SetDefaults(colWidth, rowHeight);
    if (rows > 0) AddRow(rows, -1);
    if (cols > 0) AddCol(cols, -1);
    fSelectionFlags = BigEndian32(data, 46);
    fDblClickCmd = BigEndian32(data, 50);
    fDrawActiveBorder = BigEndian16(data, 54) != 0;
    // A pen width of 0 or less keeps the borderless setting made by ITableX.
    if (short penWidth = BigEndian16(data, 56); penWidth > 0) {
        Pattern pattern = BorderPattern(BigEndian16(data, 60));
        SetRowBorders(penWidth, BigEndian16(data, 58), &pattern);
    }
    if (short penWidth = BigEndian16(data, 62); penWidth > 0) {
        Pattern pattern = BorderPattern(BigEndian16(data, 66));
        SetColBorders(penWidth, BigEndian16(data, 64), &pattern);
    }
}

void CTable::ITableX() {
    // The three are made together by the first table, so testing one of them is enough.
    if (!cNewSelection) {
        cNewSelection = FailNIL(NewRgn());
        cDeselection = FailNIL(NewRgn());
        cCurrHilite = FailNIL(NewRgn());
    }
    if (!gUtilRgn) gUtilRgn = FailNIL(NewRgn());
    UseLongCoordinates(true);
    fCellBounds = Rect{0, 0, 0, 0};
    fSelection = FailNIL(NewRgn());
    fRowHeights = new CRunArray(3);
    fColWidths = new CRunArray(3);
    fDrawOrder = kTblDrawByRow;
    fClipCells = false;
    fSelectionFlags = 0;
    SetCanBeGopher(true);
    fDrawActiveBorder = false;
    fDblClickCmd = 0;
    CreateTextEnvironment();
    ForceNextPrepare();
    // The font can be measured only after the text environment has been put into the port, so the
    // environment is made first and Prepare is forced to apply it.
    Prepare();
    GetFontInfo(&fFontInfo);
    // The vertical indent is the distance from the cell's top to the text's baseline. With ascent
    // 12, descent 3 and leading 1 the text sits 13 pixels down, and the default row below is 18
    // high.
    fIndent = Point{short(fFontInfo.ascent + 1), 3};
    SetDefaults(fWidth != 0 ? fWidth : 50, short(fFontInfo.ascent + fFontInfo.descent + fFontInfo.leading + 2));
    Pattern black;
    GetQDGlobalsBlack(&black);
    SetRowBorders(0, patCopy, &black);
    SetColBorders(0, patCopy, &black);
    LongRect interior;
    GetInterior(&interior);
    fTableOrigin = Point{short(interior.top), short(interior.left)};
}

void CTable::CreateTextEnvironment() {
    auto* environs = new CColorTextEnvirons(true);
    environs->IColorTextEnvirons();
    // The application font at 12 points stays in force when the window has no Appearance
    // background or the theme font cannot be had.
    TextInfoRec info{applFont, 12, normal, srcOr};
    CWindow* window = GetWindow();
    if (UTCLAppearance::HasAppearance11() && window && window->GetHasAppearanceBackground()) {
        Str255 name;
        SInt16 size;
        Style style;
        if (GetThemeFont(kThemeSystemFont, smSystemScript, name, &size, &style) == noErr) {
            GetFNum(name, &info.fontNumber);
            info.theSize = size;
            info.theStyle = style;
        }
    }
    environs->SetTextInfo(&info);
    AppendEnvirons(environs);
}

void CTable::SetDefaults(short colWidth, short rowHeight) {
    // Zero or a negative size leaves that default alone.
    if (colWidth > 0) fDefaultColWidth = colWidth;
    if (rowHeight > 0) fDefaultRowHeight = rowHeight;
    if (fScrollPane) {
        fScrollPane->SetSteps(fDefaultColWidth, fDefaultRowHeight);
        fScrollPane->SetOverlaps(fDefaultColWidth, fDefaultRowHeight);
    }
}

void CTable::SetScrollPane(CScrollPane* scrollPane) {
    CPanorama::SetScrollPane(scrollPane);
    // Changes neither default; the call only passes the present sizes on to the new scroll pane as
    // its steps and overlaps.
    SetDefaults(0, 0);
}

// --- Structure

void CTable::AddRow(short count, short afterRow) {
    if (count < 1) return;
    short rows = GetRowCount();
    // -1 inserts before the first row, and a number past the end appends. An empty table always
    // gives -1 here.
    afterRow = std::clamp<short>(afterRow, -1, short(rows - 1));
    // New rows copy the height of the row they follow, or of row 0 when they go in front; -1 comes
    // back only from an empty table.
    short height = GetRowHeight(std::max<short>(afterRow, 0));
    if (height == -1) height = fDefaultRowHeight;
    // The array counts from 1, hence + 2: two rows added after row 1 go in at index 3 and become
    // rows 2 and 3. Everything from row 2 down is then refreshed, since the later rows have moved.
    fRowHeights->InsertValue(afterRow + 2, height, count);
    fCellBounds.bottom = short(rows + count);
    AdjustBounds();
    Rect changed{short(afterRow + 1), 0, fCellBounds.bottom, fCellBounds.right};
    RefreshCellRect(&changed);
}

// Columns follow the same rules as rows in AddRow. In a table of three columns, afterCol 9 is
// brought down to 2 and the new widths go in at index 4, at the end.
void CTable::AddCol(short count, short afterCol) {
    if (count < 1) return;
    short cols = GetColCount();
    afterCol = std::clamp<short>(afterCol, -1, short(cols - 1));
    short width = GetColWidth(std::max<short>(afterCol, 0));
    if (width == -1) width = fDefaultColWidth;
    fColWidths->InsertValue(afterCol + 2, width, count);
    fCellBounds.right = short(cols + count);
    AdjustBounds();
    Rect changed{0, short(afterCol + 1), fCellBounds.bottom, fCellBounds.right};
    RefreshCellRect(&changed);
}

void CTable::DeleteRow(short count, short firstRow) {
    short rows = GetRowCount();
    if (count < 1 || rows == 0) return;
    firstRow = std::clamp<short>(firstRow, 0, short(rows - 1));
    // Counts reaching past the end are cut: deleting 9 rows from row 3 of 5 removes two.
    count = std::min<short>(count, short(rows - firstRow));
    Rect gone{firstRow, 0, short(firstRow + count), fCellBounds.right};
    // Must happen while fCellBounds still holds the rows, because DeselectRect ignores cells
    // outside it.
    DeselectRect(&gone, true);
    // The same index is deleted each time, as the following heights move down into its place.
    for (short i = 0; i < count; ++i) fRowHeights->DeleteValue(firstRow + 1);
    fCellBounds.bottom = short(std::max(0, rows - count));
    AdjustBounds();
    Refresh();
}

// As with rows, the columns are deselected before the bounds shrink, and the width at one fixed
// index is deleted count times.
void CTable::DeleteCol(short count, short firstCol) {
    short cols = GetColCount();
    if (count < 1 || cols == 0) return;
    firstCol = std::clamp<short>(firstCol, 0, short(cols - 1));
    count = std::min<short>(count, short(cols - firstCol));
    Rect gone{0, firstCol, fCellBounds.bottom, short(firstCol + count)};
    DeselectRect(&gone, true);
    for (short i = 0; i < count; ++i) fColWidths->DeleteValue(firstCol + 1);
    fCellBounds.right = short(std::max(0, cols - count));
    AdjustBounds();
    Refresh();
}

void CTable::SetRowHeight(short row, short height) {
    if (row < 0 || row >= GetRowCount()) return;
    Rect below{row, 0, fCellBounds.bottom, fCellBounds.right};
    // Refreshed on both sides of the change: this call covers the pixels the rows fill now, the
    // later one those they fill afterwards, which differ because every row below moves.
    RefreshCellRect(&below);
    fRowHeights->SetValue(row + 1, height);
    AdjustBounds();
    RefreshCellRect(&below);
}

void CTable::SetColWidth(short col, short width) {
    if (col < 0 || col >= GetColCount()) return;
    Rect right{0, col, fCellBounds.bottom, fCellBounds.right};
    RefreshCellRect(&right);
    // The columns to the right shift with the new width, so the area is refreshed before and
    // after, as for a row's height.
    fColWidths->SetValue(col + 1, width);
    AdjustBounds();
    RefreshCellRect(&right);
}

void CTable::AdjustBounds() {
    LongRect bounds;
    // The start of the row one past the last is the bottom of the table, and likewise for columns.
    // The bounds begin at 0, so they include the margin before fTableOrigin.
    SetLongRect(&bounds, 0, 0, GetColStart(GetColCount()), GetRowStart(GetRowCount()));
    SetBounds(&bounds);
}

// --- Geometry

short CTable::GetRowHeight(short row) const {
    // -1 means that there is no such row; AddRow relies on it to fall back on the default height.
    if (row < 0 || row >= GetRowCount()) return -1;
    return short(fRowHeights->GetValue(row + 1));
}

short CTable::GetColWidth(short col) const {
    if (col < 0 || col >= GetColCount()) return -1;
    return short(fColWidths->GetValue(col + 1));
}

// Sums the heights of the rows before this one, so row may equal the row count and then gives the
// table's bottom. With the origin at 2 and rows 18 high, row 3 starts at 2 + 54 = 56.
long CTable::GetRowStart(short row) const {
    if (row <= 0) return fTableOrigin.v;
    return fTableOrigin.v + fRowHeights->SumRange(1, row);
}

long CTable::GetColStart(short col) const {
    if (col <= 0) return fTableOrigin.h;
    return fTableOrigin.h + fColWidths->SumRange(1, col);
}

void CTable::GetCellRect(Point cell, LongRect* rect) const {
    // A cell outside the table gives an empty rectangle, which RefreshCell recognises and skips.
    if (cell.v < 0 || cell.v >= GetRowCount() || cell.h < 0 || cell.h >= GetColCount()) {
        SetLongRect(rect, 0, 0, 0, 0);
        return;
    }
    rect->top = GetRowStart(cell.v);
    rect->left = GetColStart(cell.h);
    rect->bottom = rect->top + GetRowHeight(cell.v);
    rect->right = rect->left + GetColWidth(cell.h);
}

short CTable::FindRow(long v) const {
    if (v < 0 || v >= fBounds.bottom || GetRowCount() == 0) return -1;
    // FindSum answers an index counted from 1; anything below that is reported as -1, no row.
    long index = fRowHeights->FindSum(v - fTableOrigin.v);
    return index > 0 ? short(index - 1) : short(-1);
}

short CTable::FindCol(long h) const {
    if (h < 0 || h >= fBounds.right || GetColCount() == 0) return -1;
    long index = fColWidths->FindSum(h - fTableOrigin.h);
    return index > 0 ? short(index - 1) : short(-1);
}

// Both coordinates are set even on a miss, with -1 for the one that found nothing, so callers that
// ignore the result can still get a cell that does not exist.
bool CTable::FindHitCell(const LongPt* framePt, Point* cell) const {
    cell->v = FindRow(framePt->v);
    cell->h = FindCol(framePt->h);
    return cell->v >= 0 && cell->h >= 0;
}

// Takes a half-open cell rectangle and cuts it to the table first. When no cell is left, the
// answer is false and the pixels are empty, so callers can pass the bounds of an empty region.
bool CTable::CellsToPixels(const Rect* cells, LongRect* pixels) const {
    Rect inside;
    if (!SectRect(cells, &fCellBounds, &inside)) {
        SetLongRect(pixels, 0, 0, 0, 0);
        return false;
    }
    pixels->top = GetRowStart(inside.top);
    pixels->left = GetColStart(inside.left);
    pixels->bottom = GetRowStart(short(inside.bottom - 1)) + GetRowHeight(short(inside.bottom - 1));
    pixels->right = GetColStart(short(inside.right - 1)) + GetColWidth(short(inside.right - 1));
    return true;
}

// The corners are the first and the last pixel, so that the cells touched by
// the pixels' bottom and right edges are not counted.
bool CTable::PixelsToCells(const LongRect* pixels, Rect* cells) const {
    LongRect inside;
    if (!SectLongRect(pixels, &fBounds, &inside) || !VisibleCells(&inside, cells)) {
        *cells = Rect{0, 0, 0, 0};
        return false;
    }
    return true;
}

// Answers the cells an area touches, last row and column included. For rows 18 high from origin 0,
// an area from 0 to 36 gives rows 0 to 1, because its last pixel is 35; looking up 36 itself would
// add row 2.
bool CTable::VisibleCells(const LongRect* area, Rect* cells) const {
    LongRect inside;
    if (!SectLongRect(area, &fBounds, &inside)) return false;
    // An area that begins in the margin is moved to the first cell, which would otherwise not be
    // found.
    inside.top = std::max<long>(inside.top, fTableOrigin.v);
    inside.left = std::max<long>(inside.left, fTableOrigin.h);
    if (inside.top >= inside.bottom || inside.left >= inside.right) return false;
    *cells = Rect{FindRow(inside.top), FindCol(inside.left), FindRow(inside.bottom - 1), FindCol(inside.right - 1)};
    return cells->top >= 0 && cells->left >= 0 && cells->bottom >= 0 && cells->right >= 0;
}

// --- Selection queries

bool CTable::IsSelected(Point cell) const { return PtInRgn(Point{cell.v, cell.h}, fSelection); }

// With hNext it steps along the row, and with vNext as well it wraps to the start of the next one;
// vNext alone steps down the column. At the end it answers false and leaves the cell unchanged.
bool CTable::NextCell(bool hNext, bool vNext, Point* cell) const {
    short rows = GetRowCount(), cols = GetColCount();
    if (cell->v < 0 || cell->v >= rows || cell->h < 0 || cell->h >= cols) return false;
    if (hNext) {
        if (cell->h < cols - 1) {
            ++cell->h;
            return true;
        }
        if (vNext && cell->v < rows - 1) {
            cell->h = 0;
            ++cell->v;
            return true;
        }
        return false;
    }
    if (vNext && cell->v < rows - 1) {
        ++cell->v;
        return true;
    }
    return false;
}

// With next, the search starts at the given cell itself and runs row by row. To go on after a hit
// the caller must first step past it, for example with NextCell, or it gets the same cell again.
bool CTable::GetSelect(bool next, Point* cell) const {
    if (EmptyRgn(fSelection)) return false;
    if (cell->v < 0 || cell->v >= GetRowCount() || cell->h < 0 || cell->h >= GetColCount()) return false;
    if (!next) return IsSelected(*cell);
    Point scan = *cell;
    do {
        if (IsSelected(scan)) {
            *cell = scan;
            return true;
        }
    } while (NextCell(true, true, &scan));
    return false;
}

// --- Selecting

void CTable::SelectCell(Point cell, bool extend, bool redraw) {
    Rect one{cell.v, cell.h, short(cell.v + 1), short(cell.h + 1)};
    SelectRect(&one, extend, redraw);
}

void CTable::SelectRect(const Rect* cells, bool extend, bool redraw) {
    Rect inside;
    // A rectangle wholly outside the table changes nothing, even when the old selection was to be
    // replaced.
    if (!SectRect(cells, &fCellBounds, &inside)) return;
    RectRgn(cNewSelection, &inside);
    if (!extend && !EmptyRgn(fSelection)) {
        // Splits the old selection into what goes and what stays. With rows 0 to 2 selected and
        // rows 2 to 4 asked for, rows 0 and 1 go to cDeselection and fSelection keeps row 2;
        // below, cNewSelection shrinks to rows 3 and 4. Only the differences are hilited.
        DiffRgn(fSelection, cNewSelection, cDeselection);
        DiffRgn(fSelection, cDeselection, fSelection);
    } else {
        SetEmptyRgn(cDeselection);
    }
    DiffRgn(cNewSelection, fSelection, cNewSelection);
    // Has to precede the union: it records the cells that are already shown selected and remain
    // so, which ShowSelectionChange may keep out of the clip.
    CopyRgn(fSelection, cCurrHilite);
    UnionRgn(fSelection, cNewSelection, fSelection);
    if (redraw) {
        ShowSelectionChange();
    } else {
        Rect bounds;
        // Without redraw the changed cells are only marked for a later update, by the bounding box
        // of each region.
        RefreshCellRect(GetRegionBounds(cDeselection, &bounds));
        RefreshCellRect(GetRegionBounds(cNewSelection, &bounds));
    }
    // Emptied before the broadcast, since an observer may select again and needs the shared
    // regions.
    EmptyScratchRegions();
    BroadcastChange(kSelectionChanged, nullptr);
}

// A deselection and a new selection that are both ragged but together make
// the old and the new rectangle are shown as those two rectangles; a ragged
// new selection that completes the cells already shown selected to a
// rectangle is shown as that rectangle, with the cells already shown kept
// out of the clip so that they are not drawn again.
void CTable::ShowSelectionChange() {
    Prepare();
    if (!EmptyRgn(cDeselection) && !IsRectRgn(cDeselection) && !IsRectRgn(cNewSelection)) {
        UnionRgn(cDeselection, fSelection, gUtilRgn);
        if (IsRectRgn(gUtilRgn)) {
            CopyRgn(gUtilRgn, cDeselection);
            UnionRgn(cNewSelection, fSelection, cNewSelection);
        }
    }
    bool clipCut = false;
    // Extending a block of 2 by 2 cells to 3 by 3 adds an L-shaped region. Hilite works on
    // bounding boxes, so the whole 3 by 3 block is shown, with the old 2 by 2 block cut from the
    // clip.
    if (!EmptyRgn(cNewSelection) && !IsRectRgn(cNewSelection) && IsRectRgn(cCurrHilite)) {
        UnionRgn(cNewSelection, cCurrHilite, gUtilRgn);
        if (IsRectRgn(gUtilRgn)) {
            // Copied before the cut, because CutFromClip overwrites gUtilRgn.
            CopyRgn(gUtilRgn, cNewSelection);
            clipCut = CutFromClip(cCurrHilite);
        }
    }
    HiliteCellRegion(cDeselection, false);
    HiliteCellRegion(cNewSelection, true);
    // The clip still lacks the cut cells; the next Prepare has to set it up again, or later
    // drawing would leave them out.
    if (clipCut) ForceNextPrepare();
}

// True means that the clip was changed and the caller must have it restored. When the cells are
// empty or out of sight, the clip is left alone.
bool CTable::CutFromClip(RgnHandle cells) {
    Rect bounds, shown;
    LongRect pixels;
    if (EmptyRgn(cells) || !CellsToPixels(GetRegionBounds(cells, &bounds), &pixels) || !SectAperture(&pixels, &shown))
        return false;
    RgnHandle clip = FailNIL(NewRgn());
    GetClip(clip);
    SetEmptyRgn(gUtilRgn);
    RectRgn(gUtilRgn, &shown);
    DiffRgn(clip, gUtilRgn, clip);
    SetClip(clip);
    DisposeRgn(clip);
    return true;
}

void CTable::EmptyScratchRegions() {
    SetEmptyRgn(cNewSelection);
    SetEmptyRgn(cDeselection);
    SetEmptyRgn(cCurrHilite);
    SetEmptyRgn(gUtilRgn);
}

void CTable::DeselectCell(Point cell, bool redraw) {
    Rect one{cell.v, cell.h, short(cell.v + 1), short(cell.h + 1)};
    DeselectRect(&one, redraw);
}

void CTable::DeselectAll(bool redraw) {
    Rect bounds;
    // For an empty selection the bounds are empty as well, so DeselectRect returns at once and
    // nothing is broadcast.
    DeselectRect(GetRegionBounds(fSelection, &bounds), redraw);
}

// Without redraw nothing is even marked for update, unlike in SelectRect, so the caller has to see
// to the screen. The broadcast goes out even when none of the cells was selected, as long as the
// rectangle touches the table.
void CTable::DeselectRect(const Rect* cells, bool redraw) {
    Rect inside;
    if (!SectRect(cells, &fCellBounds, &inside)) return;
    RectRgn(cDeselection, &inside);
    SectRgn(cDeselection, fSelection, cDeselection);
    if (!EmptyRgn(cDeselection)) {
        DiffRgn(fSelection, cDeselection, fSelection);
        if (redraw) RedrawDeselection();
    }
    SetEmptyRgn(cDeselection);
    BroadcastChange(kSelectionChanged, nullptr);
}

void CTable::RedrawDeselection() {
    Rect bounds;
    GetRegionBounds(cDeselection, &bounds);
    Prepare();
    if (IsRectRgn(cDeselection)) {
        Hilite(&bounds, false);
        return;
    }
    LongRect pixels;
    Rect shown;
    // For a ragged deselection the whole bounding box is erased and drawn again. Cells in it that
    // remain selected come back with their hilite, because fSelection has already been reduced.
    if (!CellsToPixels(&bounds, &pixels) || !SectAperture(&pixels, &shown)) return;
    RGBColor back;
    GetBackColor(&back);
    EraseRect(&shown);
    // DrawCells counts the last row and column in, so the region's half-open bounds lose one on
    // each side.
    Rect inclusive{bounds.top, bounds.left, short(bounds.bottom - 1), short(bounds.right - 1)};
    DrawCells(&inclusive);
    RGBBackColor(&back);
}

void CTable::ClickOutsideBounds(Point /*where*/, short /*modifiers*/, long /*when*/) { DeselectAll(true); }

// Draws nothing itself but marks the cells for update, and the update reads fSelection. That is
// why on is not needed here and why the selection must be changed before this is called.
void CTable::Hilite(Rect* cells, bool /*on*/) { RefreshCellRect(cells); }

// Passes on the bounding box, so a ragged region also covers cells outside it.
void CTable::HiliteCellRegion(RgnHandle cells, bool on) {
    if (EmptyRgn(cells)) return;
    Rect bounds;
    GetRegionBounds(cells, &bounds);
    Hilite(&bounds, on);
}

// --- Invalidation

void CTable::RefreshCell(Point cell) {
    LongRect pixels;
    GetCellRect(cell, &pixels);
    if (!EmptyLongRect(&pixels)) RefreshLongRect(&pixels);
}

void CTable::RefreshCellRect(const Rect* cells) {
    LongRect pixels;
    if (CellsToPixels(cells, &pixels)) RefreshLongRect(&pixels);
}

void CTable::RedrawCellRect(const Rect* cells) {
    RefreshCellRect(cells);
    // A refresh only marks the area; this makes the window draw it now.
    if (CWindow* window = GetWindow()) window->Update();
}

// --- Commands and keys

void CTable::DoCommand(long command) {
    if (command == kSelectAllCommand) {
        Rect all = fCellBounds;
        // Extending leaves cells that are already selected out of the new selection, so they are
        // not hilited again.
        SelectRect(&all, true, true);
        return;
    }
    CPanorama::DoCommand(command);
}

void CTable::UpdateMenus() {
    CPanorama::UpdateMenus();
    if (!(fSelectionFlags & kTblSingleCell) && gBartender) gBartender->EnableCmd(kSelectAllCommand);
}

void CTable::DoDblClick(Point /*cell*/, short /*modifiers*/, long /*when*/) {
    if (fDblClickCmd != 0) DoCommand(fDblClickCmd);
}

void CTable::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    short dv = 0, dh = 0;
    switch (keyCode) {
    case kLeftArrow: dh = -1; break;
    case kRightArrow: dh = 1; break;
    case kDownArrow: dv = 1; break;
    case kUpArrow: dv = -1; break;
    default:
        // The character is looked at only when the key code is not an arrow's. Keys that are no
        // arrows at all go to the panorama.
        switch (theChar) {
        case kLeftChar: dh = -1; break;
        case kRightChar: dh = 1; break;
        case kUpChar: dv = -1; break;
        case kDownChar: dv = 1; break;
        default: CPanorama::DoKeyDown(theChar, keyCode, event); return;
        }
    }
    Prepare();
    // With nothing selected, any arrow selects the first cell.
    Point target{0, 0};
    if (!EmptyRgn(fSelection)) {
        Rect bounds;
        GetRegionBounds(fSelection, &bounds);
        // Arrows move a selection of exactly one cell; a larger one is left as it is.
        if (bounds.bottom - bounds.top != 1 || bounds.right - bounds.left != 1) return;
        target = Point{short(bounds.top + dv), short(bounds.left + dh)};
    }
    // There is no wrapping at the edges, and in an empty table even the first cell fails this
    // test.
    if (target.v < 0 || target.v >= GetRowCount() || target.h < 0 || target.h >= GetColCount()) return;
    SelectCell(target, false, true);
    ScrollToSelection();
}

void CTable::DoAutoKey(char theChar, Byte keyCode, EventRecord* event) { DoKeyDown(theChar, keyCode, event); }

void CTable::ScrollToSelection() {
    if (EmptyRgn(fSelection) || EmptyLongRect(&fAperture)) return;
    Rect bounds;
    GetRegionBounds(fSelection, &bounds);
    LongRect first, last;
    GetCellRect(Point{bounds.top, bounds.left}, &first);
    GetCellRect(Point{short(bounds.bottom - 1), short(bounds.right - 1)}, &last);
    short hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    LongPt position = fPosition;
    // Scrolls no further than needed. With rows 18 high and a frame of 100 at position 0, row 6
    // ends at 126, so the position becomes 26 and the row stands at the frame's bottom. A
    // selection above the frame is brought down until its last row is at the top.
    if (first.bottom >= fPosition.v + vSpan)
        position.v = first.bottom - vSpan;
    else if (last.top < fPosition.v)
        position.v = last.top;
    if (first.right >= fPosition.h + hSpan)
        position.h = first.right - hSpan;
    else if (last.left < fPosition.h)
        position.h = last.left;
    if (!EqualLongPt(&position, &fPosition)) ScrollTo(&position, true);
}

// --- Mouse

void CTable::DoClick(Point hitPt, short modifiers, long when) {
    LongPt where;
    QDToFrame(hitPt, &where);
    if (!PtInLongRect(&where, &fBounds)) {
        ClickOutsideBounds(hitPt, modifiers, when);
        return;
    }
    if (gClicks == 2) {
        Point cell;
        FindHitCell(&where, &cell);
        DoDblClick(cell, modifiers, when);
        return;
    }
    CMouseTask* task = MakeMouseTask(modifiers);
    if (!task) return;
    fMouseTask = task;
    LongRect pin = fBounds;
    // The bounds' bottom and right edges belong to no cell, so the pin is drawn in by a pixel to
    // keep the tracked point on the cells.
    InsetLongRect(&pin, 1, 1);
    try {
        TrackMouse(task, &where, &pin);
    } catch (...) {
        // The table owns the task that MakeMouseTask returns, so it is deleted here too before the
        // exception goes on.
        delete task;
        throw;
    }
    delete task;
}

// The caller gets ownership of the new task and has to delete it. Subclasses may return null,
// which DoClick takes as no tracking.
CMouseTask* CTable::MakeMouseTask(short modifiers) {
    auto* dragger = new CTableDragger;
    dragger->ITableDragger(this, modifiers, fSelectionFlags);
    return dragger;
}

// Takes both points in window coordinates. Two points that miss the cells do not count as the same
// part.
bool CTable::HitSamePart(Point first, Point second) {
    LongPt a, b;
    WindToFrame(first, &a);
    WindToFrame(second, &b);
    Point cellA, cellB;
    return FindHitCell(&a, &cellA) && FindHitCell(&b, &cellB) && SameCell(cellA, cellB);
}

// --- Focus border

bool CTable::BecomeGopher(bool becoming) {
    if (!CPanorama::BecomeGopher(becoming)) return false;
    if (!fDrawActiveBorder || !fScrollPane) return true;
    if (!becoming) {
        fScrollPane->SetBorder(fSavedBorder);
        // The border now belongs to the scroll pane; without this the destructor would delete it
        // as well.
        fSavedBorder = nullptr;
        return true;
    }
    CWindow* window = GetWindow();
    bool themed = UTCLAppearance::HasAppearance11() && window && window->GetHasAppearanceBackground();
    // A copy is kept, made in the border's own class so that an Appearance border does not come
    // back as a plain one. In a themed window a fresh Appearance border is saved instead.
    if (CPaneBorder* own = fScrollPane->GetBorder()) {
        delete fSavedBorder;
        if (themed)
            fSavedBorder = new CPaneBorderAppearance(this, true);
        else if (auto* appearance = dynamic_cast<CPaneBorderAppearance*>(own))
            fSavedBorder = new CPaneBorderAppearance(*appearance);
        else
            fSavedBorder = new CPaneBorder(*own);
        fScrollPane->SetBorder(nullptr);
    }
    if (themed) {
        fScrollPane->SetBorder(new CPaneBorderAppearance(this, true));
        return true;
    }
    auto* focus = new CPaneBorder(CPaneBorder::kBorderFrame);
    focus->SetPenSize(2, 2);
    Rect margin{-1, -1, 1, 1};
    focus->SetMargin(&margin);
    fScrollPane->SetBorder(focus);
    return true;
}

// --- Drawing

void CTable::SetRowBorders(short width, short penMode, const Pattern* pattern) {
    fRowBorderWidth = width;
    fRowBorderMode = penMode;
    // The pattern is copied, so callers may pass a local one, as IViewTemp does.
    fRowBorderPat = *pattern;
}

void CTable::SetColBorders(short width, short penMode, const Pattern* pattern) {
    fColBorderWidth = width;
    fColBorderMode = penMode;
    fColBorderPat = *pattern;
}

void CTable::Draw(Rect* area) {
    EraseRect(area);
    LongRect frameArea;
    QDToFrameR(area, &frameArea);
    Rect cells;
    if (VisibleCells(&frameArea, &cells)) DrawCells(&cells);
}

void CTable::DrawCells(Rect* cells) {
    // The cells come with the last row and column included, while DrawBorders expects a half-open
    // rectangle.
    Rect exclusive{cells->top, cells->left, short(cells->bottom + 1), short(cells->right + 1)};
    DrawBorders(&exclusive);
    bool active = IsActive();
    // Kept in port coordinates for DrawOneCell, which cuts each cell's clip to it.
    FrameToQDR(&fAperture, &fDrawAperture);
    if (fDrawOrder == kTblDrawByRow)
        for (short row = cells->top; row <= cells->bottom; ++row) DrawRow(row, cells->left, cells->right, active);
    else if (fDrawOrder == kTblDrawByColumn)
        for (short col = cells->left; col <= cells->right; ++col) DrawCol(col, cells->top, cells->bottom, active);
    // Drawing the cells has narrowed the clip to the last one, so the pane's own clip is set up
    // again.
    if (fClipCells) {
        ForceNextPrepare();
        Prepare();
    }
}

void CTable::DrawRow(short row, short firstCol, short lastCol, bool active) {
    for (short col = firstCol; col <= lastCol; ++col) DrawOneCell(Point{row, col}, active);
}

void CTable::DrawCol(short col, short firstRow, short lastRow, bool active) {
    for (short row = firstRow; row <= lastRow; ++row) DrawOneCell(Point{row, col}, active);
}

void CTable::DrawOneCell(Point cell, bool active) {
    LongRect pixels;
    GetCellRect(cell, &pixels);
    Rect rect;
    FrameToQDR(&pixels, &rect);
    bool selected = IsSelected(cell);
    // The hilite goes down before the contents, so the text is drawn over it. An inactive table
    // gets none here.
    if (active && selected) {
        Rect one{cell.v, cell.h, cell.v, cell.h};
        DrawCellHilites(&one);
    }
    if (fClipCells) {
        Rect clip;
        // A cell with no part in the aperture is skipped altogether.
        if (!SectRect(&rect, &fDrawAperture, &clip)) return;
        ClipRect(&clip);
    }
    // Undoes the colours set here and any that DrawCell sets, so one cell's colours do not reach
    // the next.
    StSaveColors saved;
    if (selected) {
        RGBColor hilite;
        LMGetHiliteRGB(&hilite);
        RGBBackColor(&hilite);
    }
    DrawCell(cell, &rect);
}

void CTable::DrawCellHilites(Rect* cells) {
    // Hilites belong to the screen and are left off the printed page.
    if (fPrinting) return;
    Rect exclusive{cells->top, cells->left, short(cells->bottom + 1), short(cells->right + 1)};
    LongRect pixels;
    Rect shown;
    if (!CellsToPixels(&exclusive, &pixels) || !SectAperture(&pixels, &shown)) return;
    StSaveColors saved;
    // Clearing this bit makes the next InvertRect swap the background with the user's hilite
    // colour instead of inverting the pixels. QuickDraw sets the bit again after that one call, so
    // it must be cleared each time. Inverting the same area twice removes the hilite.
    LMSetHiliteMode(UInt8(LMGetHiliteMode() & ~(1 << pHiliteBit)));
    InvertRect(&shown);
}

void CTable::DrawCell(Point cell, Rect* rect) {
    Str255 text;
    GetCellText(cell, short(rect->right - rect->left - fIndent.h), text);
    if (text[0] == 0) return;
    CFDraw::DrawString(TCFString(text), CFDrawContext(kThemeCurrentPortFont), rect->left + fIndent.h,
                       rect->top + fIndent.v, 0, truncEnd);
}

// A stand-by text for tables that do not supply their own: row 3, column 1 reads 3,1. Str255 is a
// Pascal string, so the length goes into the first byte and there is no closing zero.
void CTable::GetCellText(Point cell, short /*width*/, Str255 text) {
    char buffer[32];
    int length = std::snprintf(buffer, sizeof buffer, "%d,%d", cell.v, cell.h);
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(text + 1, buffer, size_t(length));
}

void CTable::DrawBorders(Rect* cells) {
    LongRect pixels;
    if (!CellsToPixels(cells, &pixels)) return;
    // On paper the row lines run to the table's right edge, even past the last column being drawn.
    if (fPrinting) pixels.right = fBounds.right;
    Rect qd;
    FrameToQDR(&pixels, &qd);
    if (fColBorderWidth > 0) {
        PenPat(&fColBorderPat);
        PenMode(fColBorderMode);
        PenSize(fColBorderWidth, fColBorderWidth);
        // A line is drawn along a column's left edge, starting with column 1, so the table gets
        // lines between its cells but none before the first or after the last. Rows are treated
        // the same way below.
        for (short col = std::max<short>(cells->left, 1); col < cells->right; ++col) {
            LongPt top{pixels.top, SInt32(GetColStart(col))};
            Point at;
            FrameToQD(&top, &at);
            MoveTo(at.h, qd.top);
            // The pen hangs below and to the right of its point, so stopping one short keeps a
            // one-pixel line inside the cells.
            LineTo(at.h, short(qd.bottom - 1));
        }
    }
    if (fRowBorderWidth > 0) {
        PenPat(&fRowBorderPat);
        PenMode(fRowBorderMode);
        PenSize(fRowBorderWidth, fRowBorderWidth);
        for (short row = std::max<short>(cells->top, 1); row < cells->bottom; ++row) {
            LongPt left{SInt32(GetRowStart(row)), pixels.left};
            Point at;
            FrameToQD(&left, &at);
            MoveTo(qd.left, at.v);
            LineTo(short(qd.right - 1), at.v);
        }
    }
    // Resets the pen to its defaults instead of to what the caller had set.
    PenNormal();
}

// --- Printing

void CTable::Paginate(CPrinter* printer, short pageWidth, short pageHeight) {
    printer->ResetPagination();
    // The old breaks are already cleared, so an empty table ends up with none.
    if (GetRowCount() == 0 || GetColCount() == 0) return;
    BreakPages(printer, true, pageWidth);
    BreakPages(printer, false, pageHeight);
}

// A page ends before the column (row) that the page's edge cuts; when that
// column starts the page itself, it is wider than the page and the page ends
// at the page's edge inside it, so that every page moves on.
void CTable::BreakPages(CPrinter* printer, bool horizontal, short pageSize) const {
    // A page without size would never move x forward, and the loop would not end.
    if (pageSize < 1) return;
    long end = horizontal ? fBounds.right : fBounds.bottom;
    short last = short((horizontal ? GetColCount() : GetRowCount()) - 1);
    long x = 0;
    short page = 1;
    do {
        long edge = x + pageSize;
        short cell = horizontal ? FindCol(edge) : FindRow(edge);
        // An edge at or beyond the table's end hits no cell; the last one stands in, and its end
        // then closes the final page.
        if (cell < 0) cell = last;
        long start = horizontal ? GetColStart(cell) : GetRowStart(cell);
        long cellEnd = start + (horizontal ? GetColWidth(cell) : GetRowHeight(cell));
        // With columns 50 wide from 0 and a page of 120, the edge at 120 cuts column 2, so the
        // page ends at 100. The next edge, 220, cuts column 4 and the break falls at 200.
        long next = edge >= cellEnd ? cellEnd : start;
        // A column 300 wide on the same page starts at x itself, which would give no progress, so
        // the break goes to the edge at 120, inside the column.
        if (next <= x) next = edge;
        x = next;
        if (horizontal)
            printer->SetHorizPageBreak(page++, x);
        else
            printer->SetVertPageBreak(page++, x);
    } while (x < end);
}

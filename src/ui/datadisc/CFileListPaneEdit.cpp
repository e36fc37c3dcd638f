// The pane's behaviour: rows coming and going under the selection, folders
// opening and closing, clicks, the rubber band, Clear and New Folder.
#include "src/ui/datadisc/CFileListPane.h"

#include "src/foundation/collections/CRunArray.h"
#include "src/foundation/messages/CACurs.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/tables/StDeferredArrayPaneUpdate.h"
#include "src/framework/views/CControl.h"
#include "src/ui/datadisc/FileListManager.h"
#include "src/ui/outline/CSelectionDragger.h"
#include "src/ui/outline/UTriangle.h"

#include <algorithm>
#include <memory>

namespace {

// Far enough below any row to stand for "to the end".
constexpr short kLastCellRow = 32000;
constexpr short kLastCellCol = 32000;

// Half-open, so the bottom and right edges lie outside: a rectangle from 10 to 26 holds 10 to 25.
bool Inside(const Rect& r, Point p) {
    return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

// The region's part from row first down, taken out of region.
RgnHandle CutFromRow(RgnHandle region, short first) {
    // Selection regions are in cell units, with the row as the vertical coordinate. The caller
    // must dispose of the returned region; the one passed in keeps only the rows above first.
    RgnHandle part = NewRgn();
    SetRectRgn(part, 0, first, kLastCellCol, kLastCellRow);
    SectRgn(region, part, part);
    DiffRgn(region, part, region);
    return part;
}

} // namespace

// --- The selection across row changes

void CFileListPane::InsertRowsIntoSelection(short count, short afterRow) {
    // With nothing selected below afterRow there is nothing to move. Otherwise the lower part
    // shifts by count: with rows 2 and 5 selected, three rows added after row 3 leave 2 alone and
    // turn 5 into 8.
    if (afterRow >= GetLastSelection()) return;
    RgnHandle moved = CutFromRow(fSelection, short(afterRow + 1));
    OffsetRgn(moved, 0, count);
    UnionRgn(fSelection, moved, fSelection);
    DisposeRgn(moved);
}

// Cuts the selection from fromRow down, shifts that part up by count and puts back what still lies
// at fromRow or below. With rows 1, 4 and 6 selected, deleting two rows from row 3 sends 4 to 2,
// where it is dropped, and 6 to 4, leaving 1 and 4.
void CFileListPane::DeleteRowsFromSelection(short count, short fromRow) {
    if (GetLastSelection() < fromRow) return;
    RgnHandle gone = NewRgn();
    SetRectRgn(gone, 0, fromRow, kLastCellCol, short(fromRow + count));
    SectRgn(fSelection, gone, gone);
    // Tested before the shift, while the deleted rows can still be told apart. Dependents hear of
    // a change when a selected row goes, not when the selection merely moves up.
    const bool lost = !EmptyRgn(gone);
    DisposeRgn(gone);
    RgnHandle moved = CutFromRow(fSelection, fromRow);
    OffsetRgn(moved, 0, short(-count));
    // The deleted rows went up above fromRow: they leave the selection.
    RgnHandle below = NewRgn();
    SetRectRgn(below, 0, fromRow, kLastCellCol, kLastCellRow);
    SectRgn(moved, below, moved);
    UnionRgn(fSelection, moved, fSelection);
    DisposeRgn(below);
    DisposeRgn(moved);
    if (lost) BroadcastChange(kSelectionChanged, nullptr);
}

void CFileListPane::AddRow(short count, short afterRow) {
    if (count < 1) return;
    Prepare();
    const short rows = GetRowCount();
    afterRow = std::clamp<short>(afterRow, -1, short(rows - 1));
    // The selection shifts while the old row numbers still hold. An afterRow of -1 inserts before
    // the first row, and is also what the clamp gives for an empty list.
    InsertRowsIntoSelection(count, afterRow);
    CDraggableArrayPane::AddRow(count, afterRow);
    // The picture of an empty list goes.
    if (rows == 0) Refresh();
}

void CFileListPane::DeleteRow(short count, short fromRow) {
    const short rows = GetRowCount();
    if (count < 1 || rows == 0) return;
    Prepare();
    // After both limits the range lies inside the list: of 10 rows, a request for 5 from row 8
    // deletes rows 8 and 9.
    fromRow = std::clamp<short>(fromRow, 0, short(rows - 1));
    count = std::min<short>(count, short(rows - fromRow));
    DeleteRowsFromSelection(count, fromRow);
    // Runs to the old last row, because all rows below the deleted ones move up. It is marked
    // before the heights and the cell bounds change.
    Rect changed{fromRow, 0, rows, GetColCount()};
    RefreshCellRect(&changed);
    for (short i = 0; i < count; ++i)
        fRowHeights->DeleteValue(fromRow + 1);
    fCellBounds.bottom = short(std::max(0, rows - count));
    AdjustBounds();
    if (GetRowCount() == 0) Refresh();
}

// --- Opening, closing, descending

void CFileListPane::OpenNode(long row, bool all) {
    if (!fManager) return;
    {
        // The inner block ends the deferral before the folder's own row is refreshed. That row
        // stays in place, but its triangle has to show the new state.
        StDeferredArrayPaneUpdate deferred(this, short(row + 1));
        if (gACurs) gACurs->StartSpinning(kOpenSpin);
        fManager->OpenNode(row, all);
    }
    RefreshCell(Point{short(row), 0});
}

void CFileListPane::CloseNode(long row, bool all) {
    if (!fManager) return;
    {
        StDeferredArrayPaneUpdate deferred(this, short(row + 1));
        if (gACurs) gACurs->StartSpinning(kCloseSpin);
        fManager->CloseNode(row, all);
    }
    RefreshCell(Point{short(row), 0});
}

bool CFileListPane::SelectionIsContainer() {
    // An empty selection is no container; otherwise a single selected file is enough to answer
    // false.
    if (!fManager || GetFirstSelection() < 0) return false;
    for (short row = GetFirstSelection(); row <= GetLastSelection(); ++row)
        if (IsSelected(Point{row, 0}) && !fManager->IsContainer(row)) return false;
    return true;
}

void CFileListPane::OpenSelection(bool all) {
    if (!fManager) return;
    // From the bottom up, so the rows still to visit keep their numbers.
    for (short row = GetLastSelection(); row >= 0; --row)
        if (IsSelected(Point{row, 0}) && fManager->IsContainer(row) && !fManager->IsOpen(row))
            OpenNode(row, all);
}

void CFileListPane::CloseSelection(bool all) {
    if (!fManager) return;
    // Top down works here because closing a folder pulls later selected rows up, and the last
    // selection is asked again on each pass. With an open folder at 2 holding rows 3 to 5, a
    // selected row 6 becomes 3 and is visited next.
    for (short row = std::max<short>(GetFirstSelection(), 0); row <= GetLastSelection(); ++row)
        if (IsSelected(Point{row, 0}) && fManager->IsContainer(row) && fManager->IsOpen(row))
            CloseNode(row, all);
}

void CFileListPane::GotoLevel(long level) {
    if (!fManager) return;
    // Row numbers stand for other nodes once the level changes, so the selection is dropped first.
    DeselectAll(true);
    StDeferredArrayPaneUpdate deferred(this, 0);
    fManager->GotoLevel(level);
}

void CFileListPane::RefreshHierarchy() {
    if (!fManager) return;
    DeselectAll(true);
    StDeferredArrayPaneUpdate deferred(this, 0);
    fManager->RefreshHierarchy(0);
}

void CFileListPane::AdjustDescentListPopup() {
    if (fPopup && fManager) fPopup->ShowDescentList(*fManager);
}

void CFileListPane::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (provider && provider == fPopup && info &&
        (reason == CStdPopupControl::kItemChanged || reason == CControl::kValueChanged)) {
        // Menu items count from 1 and levels from 0, so item 1 goes to level 0.
        GotoLevel(*static_cast<const short*>(info) - 1);
        return;
    }
    CDraggableArrayPane::ProviderChanged(provider, reason, info);
}

// --- Clicks

void CFileListPane::ToggleFromTriangle(long row, bool all) {
    if (fManager->IsOpen(row))
        CloseNode(row, all);
    else
        OpenNode(row, all);
}

void CFileListPane::DoClick(Point hitPt, short modifiers, long when) {
    LongPt at;
    QDToFrame(hitPt, &at);
    Point cell;
    if (fManager && FindHitCell(&at, &cell) && fManager->IsContainer(cell.v)) {
        Rect triangle = GetTriangleRect(cell);
        Point framePt{short(at.v), short(at.h)};
        // A press inside the triangle ends here even if the tracking is abandoned, so it neither
        // selects the row nor starts a drag. The hit test is in frame coordinates, while the
        // tracking takes port coordinates.
        if (Inside(triangle, framePt)) {
            Rect qd = ToQD(triangle);
            if (UTriangle::TriangleClicked(hitPt, qd.left, qd.top, fManager->IsOpen(cell.v))) {
                ToggleFromTriangle(cell.v, (modifiers & optionKey) != 0);
                LongRect r;
                GetCellRect(Point{cell.v, 0}, &r);
                LongRect strip{r.top, triangle.left, r.bottom, triangle.left + kTriangleStripWidth};
                RefreshLongRect(&strip);
                // The next click on the triangle is a click of its own.
                gClicks = 0;
            }
            return;
        }
    }
    CDraggableArrayPane::DoClick(hitPt, modifiers, when);
}

void CFileListPane::DoDblClick(Point cell, short modifiers, long when) {
    if (!fManager || cell.v < 0 || cell.v >= GetRowCount() || !fManager->IsContainer(cell.v)) {
        CDraggableArrayPane::DoDblClick(cell, modifiers, when);
        return;
    }
    CancelSelectChore();
    ResetAutoInlineTimer();
    // Deselects before descending, as the rows are about to show another folder's contents.
    DeselectAll(true);
    StDeferredArrayPaneUpdate deferred(this, 0);
    fManager->DescendIntoNode(cell.v);
}

CMouseTask* CFileListPane::MakeMouseTask(short modifiers) {
    if (GetRowCount() == 0) return nullptr;
    return new CSelectionDragger(this, modifiers, GetSelectionFlags());
}

CMouseTask* CFileListPane::MakeSelectionTask(short modifiers) {
    // Names the table's version outright, because this class overrides MakeMouseTask with the
    // rubber band.
    return CTable::MakeMouseTask(modifiers);
}

void CFileListPane::ClickOutsideBounds(Point where, short modifiers, long /*when*/) {
    std::unique_ptr<CMouseTask> task(MakeMouseTask(modifiers));
    if (!task) return;
    fMouseTask = task.get();
    LongPt start;
    QDToFrame(where, &start);
    // The click lies below the rows, so the tracking area reaches one pane height further down,
    // then shrinks by a pixel on each side. Bounds from 0 to 200 in a pane 300 high give 1 to 499.
    LongRect pin = fBounds;
    pin.bottom += fHeight;
    pin.top += 1;
    pin.left += 1;
    pin.bottom -= 1;
    pin.right -= 1;
    TrackMouse(task.get(), &start, &pin);
}

// --- Edits

void CFileListPane::DoClear() {
    if (!fManager) return;
    // Asks for the first selected row afresh each time, since every removal renumbers the rest.
    // Closing an open folder also takes its inner rows out of the selection, so they are not
    // removed a second time.
    for (short row = GetFirstSelection(); row >= 0; row = GetFirstSelection()) {
        if (fManager->IsContainer(row) && fManager->IsOpen(row)) CloseNode(row, false);
        fManager->RemoveNode(row);
    }
    ScrollBackIntoRows();
}

void CFileListPane::ScrollBackIntoRows() {
    if (GetRowCount() == 0) {
        LongPt home{0, 0};
        ScrollTo(&home, true);
        return;
    }
    long extentH = 0, extentV = 0;
    GetExtent(&extentH, &extentV);
    short spanH = 0, spanV = 0;
    GetFrameSpan(&spanH, &spanV);
    LongPt position;
    GetPosition(&position);
    if (position.v <= extentV - spanV && position.h <= extentH - spanH) return;
    // Goes back to the last position that still fills the frame, but not before 0: an extent of 10
    // and a span of 8 turn position 5 into 2, and an extent of 5 gives 0.
    LongPt back{std::max<SInt32>(SInt32(std::min<long>(position.v, extentV - spanV)), 0),
                std::max<SInt32>(SInt32(std::min<long>(position.h, extentH - spanH)), 0)};
    ScrollTo(&back, true);
}

void CFileListPane::NewFolder() {
    if (!fManager) return;
    const bool atTop = fManager->Depth() == 0;
    // A row of -1 leaves the choice of folder to the manager. With one row selected its parent is
    // used, except that the top row itself serves as the parent at depth 0.
    long row = -1;
    if (GetRowCount() > 0) {
        if (CountSelectedCells() == 1) {
            long selected = GetFirstSelection();
            row = selected == 0 && atTop ? 0 : fManager->FindParentNode(selected);
        }
        if (atTop && !fManager->IsOpen(0)) OpenNode(0, false);
    }
    // The row goes in as the parent and comes back as the new folder's row, which is then selected
    // and opened.
    fManager->NewContainerNode(row);
    if (row < 0 || row >= GetRowCount()) return;
    Point cell{short(row), 0};
    SelectCell(cell, false, true);
    ScrollToSelection();
    OpenNode(row, false);
}

// Clicks, drags and reordering of a draggable list's rows.
#include "src/framework/tables/CDraggableArrayPane.h"

#include "base/Clock.h"
#include "carbon/events/Events.h"
#include "src/foundation/collections/CArray.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CMouseTask.h"
#include "src/framework/documents/CDocument.h"
#include "src/framework/drag/CDragTask.h"

#include <memory>

bool CDraggableArrayPane::CellUnder(Point where, Point* cell, LongPt* framePt) {
    QDToFrame(where, framePt);
    return FindHitCell(framePt, cell);
}

// True when the point lies on a cell and within that cell's drag region, which a subclass can
// narrow by overriding GetCellDragRegion. DoDrag asks this before it changes any selection, so a
// press elsewhere leaves the rows as they are.
bool CDraggableArrayPane::InDragRegion(Point where) {
    LongPt framePt;
    Point cell;
    if (!CellUnder(where, &cell, &framePt)) return false;
    if (framePt.v < fBounds.top || framePt.v >= fBounds.bottom || framePt.h < fBounds.left ||
        framePt.h >= fBounds.right)
        return false;
    if (cell.v < 0 || cell.h < 0) return false;
    return InCellDragRegion(where, cell);
}

// Only the bounding box of the cell's region is tested, so a region with holes or notches still
// accepts points inside them. The bottom and right edges are outside.
bool CDraggableArrayPane::InCellDragRegion(Point where, Point cell) {
    RgnHandle region = NewRgn();
    GetCellDragRegion(region, cell);
    Rect bounds;
    GetRegionBounds(region, &bounds);
    DisposeRgn(region);
    // The region is in window coordinates, the point in QuickDraw ones.
    LongPt framePt;
    QDToFrame(where, &framePt);
    Point windPt;
    FrameToWind(&framePt, &windPt);
    return windPt.v >= bounds.top && windPt.v < bounds.bottom && windPt.h >= bounds.left && windPt.h < bounds.right;
}

void CDraggableArrayPane::GetCellDragRegion(RgnHandle region, Point cell) {
    LongRect pixels;
    GetCellRect(cell, &pixels);
    Rect r;
    FrameToWindR(&pixels, &r);
    RectRgn(region, &r);
}

// The casts to UInt16 keep a negative row from spilling into the column's half. Row 3 of column 2
// gives 2 × 65536 + 3 = 131075. The flavours and the outlines of one cell both use this number,
// which ties them to the same drag item.
ItemReference CDraggableArrayPane::GetCellDragItemRef(Point cell) {
    return ItemReference(UInt32(UInt16(cell.h)) * 65536 + UInt16(cell.v));
}

void CDraggableArrayPane::AddCellDragFlavors(Point cell, CDragTask& task) {
    UInt8 bytes[kCellFlavorSize];
    EncodeCell(cell, fDragIdentity, bytes);
    // The sender-only flag keeps the flavour within this program, where the pane identity in its
    // bytes can be resolved.
    task.AddFlavor(GetCellDragItemRef(cell), kCellFlavor, bytes, kCellFlavorSize, flavorSenderOnly);
}

void CDraggableArrayPane::AddDragFlavors(CDragTask& task) {
    Rect bounds;
    if (!SelectionBounds(&bounds)) return;
    // The bounds may enclose cells that are not selected, for instance rows 1 and 4 with a gap
    // between them, so each cell is asked again.
    for (short row = bounds.top; row < bounds.bottom; ++row)
        for (short col = bounds.left; col < bounds.right; ++col)
            if (IsSelected(Point{row, col})) AddCellDragFlavors(Point{row, col}, task);
}

void CDraggableArrayPane::GetDragRegion(CDragTask& task) {
    Rect bounds;
    if (!SelectionBounds(&bounds)) return;
    LongRect aperture = fAperture;
    RgnHandle region = NewRgn();
    // The regions are in window coordinates: the drag takes them to global
    // ones from the port's origin.
    SetOrigin(0, 0);
    for (short row = bounds.top; row < bounds.bottom; ++row)
        for (short col = bounds.left; col < bounds.right; ++col) {
            Point cell{row, col};
            if (!IsSelected(cell)) continue;
            LongRect pixels;
            GetCellRect(cell, &pixels);
            LongRect visible;
            // A selected cell scrolled out of sight still has its flavours in the drag but gets no
            // outline.
            if (!SectLongRect(&pixels, &aperture, &visible)) continue;
            GetCellDragRegion(region, cell);
            task.SetItemRegion(GetCellDragItemRef(cell), region);
        }
    DisposeRgn(region);
    // The origin was moved to 0, 0 above, so the pane's own drawing set-up has to be forced back
    // before anything else draws.
    ForceNextPrepare();
    Prepare();
}

void CDraggableArrayPane::SelectionDraggedToTrash() { DoCommand(kTrashCommand); }

// Runs the mouse task's first and last steps at one point, which gives the click its usual effect
// on the selection without following the mouse. The movement is left for DoDrag to interpret.
void CDraggableArrayPane::SelectWithoutTracking(short modifiers, LongPt* framePt) {
    std::unique_ptr<CMouseTask> task(MakeSelectionTask(modifiers));
    if (!task) return;
    task->BeginTracking(framePt);
    task->EndTracking(framePt, framePt, framePt);
}

bool CDraggableArrayPane::DoDrag(EventRecord* event, Point hitPt) {
    fDragBegun = false;
    Prepare();
    CancelSelectChore();
    if (!InDragRegion(hitPt)) return false;
    // DoClick reads this flag: the press has already had its effect on the selection here, so
    // DoClick must not track it a second time, even when this method goes on to answer false.
    fDragBegun = true;
    LongPt framePt;
    Point cell;
    CellUnder(hitPt, &cell, &framePt);
    short modifiers = short(event->modifiers);
    // A press on an unselected row selects it first, so that the drag carries the row under the
    // mouse. A selected row is left alone unless Command is down, since selecting now would break
    // up a multiple selection about to be dragged.
    if (!IsSelected(cell) || (modifiers & cmdKey)) SelectWithoutTracking(modifiers, &framePt);
    // Asked again because the selection step may have left the cell unselected, as a Command-click
    // can; then there is nothing to drag.
    if (!IsSelected(cell) || PaneInterceptsDrag(hitPt, modifiers)) return false;
    CancelSelectChore();
    Prepare();
    UInt32 t0 = TickCount();
    UInt32 doubleClick = GetDblTime();
    // The mouse went up without moving far enough, so this was a click. If it was short and had
    // neither Command nor Shift, the row is to be selected alone, but only once a second click can
    // no longer come. Pressed at tick 1000 with a double-click time of 30, the chore gets deadline
    // 1030.
    if (!WaitMouseMoved(event->where)) {
        if (TickCount() < t0 + doubleClick && !(modifiers & (cmdKey | shiftKey)))
            CreateSelectChore(cell, long(t0 + doubleClick));
        return false;
    }
    return RunDrag(event, cell);
}

bool CDraggableArrayPane::RunDrag(EventRecord* event, Point cell) {
    CDragTask task(*event);
    AddDragFlavors(task);
    GetDragRegion(task);
    GetDragImage(task, cell);
    task.DoDrag();
    if (task.DraggedToTrash()) SelectionDraggedToTrash();
    return true;
}

void CDraggableArrayPane::DoClick(Point hitPt, short modifiers, long when) {
    LongPt framePt;
    QDToFrame(hitPt, &framePt);
    if (framePt.v < fBounds.top || framePt.v >= fBounds.bottom || framePt.h < fBounds.left ||
        framePt.h >= fBounds.right) {
        ClickOutsideBounds(hitPt, modifiers, when);
        return;
    }
    // A third or later click of a series counts as a double-click too.
    if (gClicks >= 2) {
        Point cell;
        FindHitCell(&framePt, &cell);
        DoDblClick(cell, modifiers, when);
        return;
    }
    if (!fDragBegun) {
        std::unique_ptr<CMouseTask> task(MakeMouseTask(modifiers));
        if (task) {
            LongRect pin = fBounds;
            // The pin reaches one frame height below the last row, less a pixel: bounds of 0 to
            // 200 in a frame 100 high give 1 to 299. Tracking can thus follow the mouse past the
            // end of the list.
            pin.bottom += fHeight;
            pin.top += 1;
            pin.left += 1;
            pin.bottom -= 1;
            pin.right -= 1;
            TrackMouse(task.get(), &framePt, &pin);
        }
    }
    fDragBegun = false;
    // Comes after the tracking, so the delay before an edit counts from its end and not from the
    // press.
    if (CanInlineEdit()) IEHandleClick(hitPt, modifiers, when);
}

void CDraggableArrayPane::DoDblClick(Point cell, short modifiers, long when) {
    // Both pending effects of the first click are dropped; otherwise the row would be reselected
    // or its title opened for editing after the double-click had been handled.
    CancelSelectChore();
    ResetAutoInlineTimer();
    CArrayPane::DoDblClick(cell, modifiers, when);
}

// --- Delayed selection

void CDraggableArrayPane::CSelectChore::Perform(long* maxSleep) {
    // A null pane marks a chore that has acted. It stays registered until CancelSelectChore
    // removes it and only caps the sleep.
    if (!fPane) {
        if (maxSleep && *maxSleep > 1000) *maxSleep = 1000;
        return;
    }
    // The deadline tick itself still waits: with deadline 1030 the selection happens at 1031 at
    // the earliest.
    if (long(TickCount()) <= fDeadline) {
        if (maxSleep && *maxSleep > 1) *maxSleep = 1;
        return;
    }
    CDraggableArrayPane* pane = fPane;
    // Cleared before selecting, because the selection is broadcast and an observer could bring
    // control back here or cancel this chore. For the same reason no field is read after
    // SelectCell.
    fPane = nullptr;
    // When that row is already the whole selection, nothing is redrawn or broadcast.
    if (pane->GetFirstSelection() != fCell.v || pane->GetLastSelection() != fCell.v) {
        pane->Prepare();
        pane->SelectCell(fCell, false, true);
    }
    if (maxSleep && *maxSleep > 1) *maxSleep = 1;
}

// The pane owns the chore and has at most one at a time, since a new one replaces the old.
void CDraggableArrayPane::CreateSelectChore(Point cell, long deadline) {
    CancelSelectChore();
    fSelectChore = new CSelectChore(this, deadline, cell);
    if (gApplication) gApplication->AssignIdleChore(fSelectChore);
}

void CDraggableArrayPane::CancelSelectChore() {
    if (!fSelectChore) return;
    // Taken off the application's idle list before it is deleted, so that the list does not keep a
    // pointer to a dead chore.
    if (gApplication) gApplication->CancelIdleChore(fSelectChore);
    delete fSelectChore;
    fSelectChore = nullptr;
}

// --- Reordering

void CDraggableArrayPane::MoveSelection(Point target) {
    short n = CountSelectedCells();
    if (n == 0 || !fArray) return;
    short row = target.v;
    // A target just before or just after a selected row is ignored. This also keeps
    // MoveItemsToIndex from meeting an index equal to its destination, which it answers with an
    // error.
    if (IsSelected(Point{row, 0}) || IsSelected(Point{short(row - 1), 0})) return;
    BroadcastChange(kMoveBegins, nullptr);
    if (n == 1) MoveOneRow(GetFirstSelection(), row);
    else MoveRows(row);
    ScrollToSelection();
    if (auto* document = dynamic_cast<CDocument*>(GetSupervisor())) document->SetChanged(true);
    BroadcastChange(kMoveEnds, nullptr);
    BroadcastChange(kSelectionChanged, nullptr);
}

void CDraggableArrayPane::MoveOneRow(short first, short target) {
    Prepare();
    DeselectAll(true);
    // Taking the row out shifts the later ones up by one. Row 2 dropped before row 5 ends as row
    // 4, and the array, which counts from 1, is told to move item 3 to 5.
    short newRow = first <= target ? short(target - 1) : target;
    fArray->MoveItemToIndex(first + 1, newRow + 1);
    SelectCell(Point{newRow, 0}, false, true);
}

void CDraggableArrayPane::MoveRows(short target) {
    CArray list(sizeof(SInt32), 4);
    // The list has to be built before the selection is cleared, as it is read from it.
    BuildSelectionList(list);
    DeselectAll(false);
    Prepare();
    // Array indexes count from 1 and rows from 0. Rows 1 and 2 dropped before row 5 are items 2
    // and 3 with destination 6; the answer 4 makes row 3 the first of the moved rows, and rows 3
    // and 4 are selected.
    short newFirst = short(MoveItemsToIndex(*fArray, list, target + 1) - 1);
    Rect rows{newFirst, 0, short(newFirst + list.GetNumItems()), 1};
    SelectRect(&rows, false, false);
}

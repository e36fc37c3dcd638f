// Rows dragged out of the table (flavours, per-row outlines and an image),
// dropped back into it to reorder the storage, dragged to the trash to
// remove them, and the scrolling while a drag hovers beyond the table's
// visible edge.
#include "src/hiview/tables/TTableView.h"

#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"
#include "src/builders/CBBArray.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/drag/CDropData.h"
#include "src/media/pictures/StCGBitmapContext.h"
#include "src/hiview/views/StRegion.h"
#include "src/hiview/views/StWindowPortAtOrigin.h"
#include "src/hiview/events/UCarbonEvents.h"

#include <algorithm>
#include <cmath>

namespace {

// Index lists hold 4-byte rows.
constexpr long kRowSize = 4;
constexpr short kRowBlockSize = 3;

// Points beyond the edge per step of speed, the most steps, and rows a
// second per step.
constexpr double kAutoscrollDistance = 50;
constexpr double kAutoscrollMaxSteps = 3;
constexpr double kAutoscrollRowsPerStep = 2;

constexpr CGFloat kInsertionMarkHeight = 2;

// A bitmap the size of the area. Its origin is at the bottom-left, so a
// row's frame, measured from the area's top, is turned upside down.
CGImageRef CreateVisibleRowsImage(TTableView& table, const CHIView& area) {
    HIRect bounds = area.Bounds();
    if (bounds.size.width < 1 || bounds.size.height < 1) return nullptr;
    StCGBitmapContext context((unsigned long)bounds.size.width, (unsigned long)bounds.size.height);
    for (TTableViewCell* cell = table.GetFirstCell(); cell; cell = table.GetNextCell(cell)) {
        if (!cell->GetIsSelected() || !table.CellIsVisible(*cell)) continue;
        CGImageRef picture = cell->GetCHIView().CreateOffscreenImage();
        if (!picture) continue;
        HIRect frame = cell->Frame();
        HIViewConvertRect(&frame, table.GetViewRef(), area);
        frame.origin.x -= bounds.origin.x;
        frame.origin.y = bounds.size.height - (frame.origin.y - bounds.origin.y) - frame.size.height;
        CGContextDrawImage(context, frame, picture);
        CGImageRelease(picture);
    }
    return context.GetCGImage(true);
}

SInt32 RowAt(const CBBArray& rows, long index) {
    SInt32 row = 0;
    rows.GetArrayItem(&row, index);
    return row;
}

} // namespace

// --- Dragging rows out

OSStatus TTableView::DoDrag(STableIndex row, TCarbonEvent& event) {
    EventRecord record{};
    UCarbonEvents::MakeOldEventRecord(event, record);
    if (WaitMouseMoved(record.where)) {
        CDragTask task(record);
        AddDragFlavors(task);
        GetDragRegion(task);
        GetDragImage(task);
        task.DoDrag();
        if (task.DraggedToTrash()) SelectionDraggedToTrash();
        return noErr;
    }
    // Released where it was pressed: a click on one row of several leaves
    // that row alone.
    STableIndex first = GetFirstSelectedIndex();
    if (first != 0 && (first != GetLastSelectedIndex() || first != row)) {
        DeselectAll(true);
        SelectCell(row, false, true);
    }
    return eventNotHandledErr;
}

void TTableView::AddDragFlavors(CDragTask& task) {
    for (TTableViewCell* cell = GetFirstCell(); cell; cell = GetNextCell(cell))
        if (cell->GetIsSelected()) AddCellDragFlavors(task, *cell);
}

void TTableView::AddCellDragFlavors(CDragTask& task, TTableViewCell& cell) { cell.AddCellDragFlavors(task); }

DragItemRef TTableView::GetCellDragItemRef(TTableViewCell& cell) { return DragItemRef(SInt32(cell.GetCellIndex())); }

void TTableView::GetCellDragRegion(RgnHandle region, TTableViewCell& cell) { cell.GetCellDragRegion(region); }

// Each selected row that shows is an item of its own with its own outline,
// in the window port's coordinates.
void TTableView::GetDragRegion(CDragTask& task) {
    StWindowPortAtOrigin port(GetOwner());
    StRegion region;
    for (TTableViewCell* cell = GetFirstCell(); cell; cell = GetNextCell(cell)) {
        if (!cell->GetIsSelected() || !CellIsVisible(*cell)) continue;
        SetEmptyRgn(region);
        GetCellDragRegion(region, *cell);
        task.SetItemRegion(GetCellDragItemRef(*cell), region);
    }
}

// One row shows its own picture under the mouse; several show the visible
// area with the pictures of the selected rows that show, where they stand.
void TTableView::GetDragImage(CDragTask& task) {
    StWindowPortAtOrigin port(GetOwner());
    CGImageRef image = nullptr;
    HIPoint offset{};
    if (GetNumSelectedCells() == 1) {
        TTableViewCell* cell = GetFirstSelectedCell();
        image = cell->GetCHIView().CreateOffscreenImage();
        CGPoint mouse = cell->GetViewMouse();
        offset = CGPointMake(-mouse.x, -mouse.y);
    } else {
        CHIView area = GetCHIView().GetSuperview();
        TViewPlus* areaView = area.GetTViewPlus(false);
        if (!areaView) return;
        image = CreateVisibleRowsImage(*this, area);
        CGPoint mouse = areaView->GetViewMouse();
        offset = CGPointMake(-mouse.x, -mouse.y);
    }
    if (!image) return;
    SetDragImageWithCGImage(task.GetDragReference(), image, &offset, 0);
    CGImageRelease(image);
}

void TTableView::SelectionDraggedToTrash() {
    if (!fStorage) return;
    CBBArray rows(kRowSize, kRowBlockSize);
    BuildSelectionList(rows);
    fStorage->RemoveItems(rows);
}

// --- Dropping rows

// Before the row whose upper half holds the mouse, else after it; after the
// last row when no row is under the mouse.
long TTableView::FindInsertionPosition(DragRef drag) {
    CGPoint mouse = GetViewDragMouse(drag);
    TTableViewCell* cell = FindHitCell(mouse);
    if (!cell) return GetNumRows() + 1;
    HIRect upper = cell->Frame();
    upper.size.height /= 2;
    STableIndex row = cell->GetCellIndex();
    return CGRectContainsPoint(upper, mouse) ? long(row) : long(row) + 1;
}

// A bar at the top of the row the drop goes before; after the last row it
// lies inside that row's bottom edge, so the table need not grow for it.
void TTableView::DrawDragInsertionMark(RgnHandle, CGContextRef context, SInt32 position) {
    SInt32 rows = GetNumRows();
    TTableViewCell* cell = GetCell(position <= rows ? position : rows);
    if (!cell || position < 1) return;
    HIRect frame = cell->Frame();
    CGFloat top = position <= rows ? CGRectGetMinY(frame) : CGRectGetMaxY(frame) - kInsertionMarkHeight;
    CGContextFillRect(context, CGRectMake(CGRectGetMinX(frame), top, frame.size.width, kInsertionMarkHeight));
}

// Only this table's own rows reorder it; any other drop goes to the owner.
void TTableView::DropData(CDropData* data) {
    if (data && data->flavor == kCellFlavor && data->data.GetNumItems() > 0 && data->position >= 0 &&
        data->data.GetElementSize() == kCellFlavorSize) {
        UInt8 bytes[kCellFlavorSize];
        data->data.GetArrayItem(bytes, 1);
        UInt32 number = 0;
        SInt32 row = 0;
        if (UnpackCellFlavor(bytes, sizeof bytes, &number, &row) && FindLiveTable(number) == this) {
            MoveSelection(STableIndex(SInt32(data->position)));
            return;
        }
    }
    TScrollingView::DropData(data);
}

// target: the row the selection goes before, the row count plus 1 for the
// end.
void TTableView::MoveSelection(STableIndex target) {
    SInt32 selected = GetNumSelectedCells();
    if (selected == 0) return;
    // At the edge of the selection or inside it nothing moves.
    if (CellIsSelected(target - 1) || CellIsSelected(target)) return;
    if (!fStorage) return;
    if (selected == 1) {
        STableIndex from = GetFirstSelectedIndex();
        DeselectAll(true);
        STableIndex to = target >= from ? STableIndex(target - 1) : target;
        fStorage->MoveItemToIndex(from, to);
        SelectCell(to, false, false);
    } else {
        CBBArray rows(kRowSize, kRowBlockSize);
        BuildSelectionList(rows);
        DeselectAll(true);
        STableIndex first = MoveItemsToIndex(fStorage, &rows, target);
        SelectCells(first, rows.GetNumItems(), false, true);
    }
    ScrollToSelection();
    SendTableEvent(kSelectionChanged, 0);
}

// The rows above the target each move down to just above it, one by one, so
// that each earlier move takes one row from above and the next row to move
// has slid up by the number moved so far; the rows below each move up to just
// after those already gathered there.
STableIndex TTableView::MoveItemsToIndex(TTableStorage* storage, CBBArray* rows, STableIndex target) {
    SInt32 to = target, fromAbove = 0, fromBelow = 0, previous = 0;
    long count = rows->GetNumItems();
    for (long i = 1; i <= count; ++i) {
        SInt32 row = RowAt(*rows, i);
        if (i == 1 && row <= to) --to;
        if (i > 1 && row <= previous) Failure(paramErr, 0);
        previous = row;
        if (row < to) {
            storage->MoveItemToIndex(row - fromAbove, to);
            ++fromAbove;
        } else if (row > to) {
            storage->MoveItemToIndex(row, to + fromBelow + (fromAbove > 0 ? 1 : 0));
            ++fromBelow;
        } else {
            Failure(paramErr, 0);
        }
    }
    return fromAbove > 0 ? to - fromAbove + 1 : to;
}

// The speed grows with the distance beyond the visible edge, up to full
// speed 150 points out.
void TTableView::TimedAutoscroll(Point globalMouse, double elapsed) {
    CGPoint mouse = GlobalPointToView(globalMouse);
    HIRect visible = GetCHIView().GetVisibleBounds();
    CGPoint position = GetScrollPosition();
    CGFloat line = GetScrollableLineSize().height;
    double beyond = 0;
    if (mouse.y > CGRectGetMaxY(visible))
        beyond = mouse.y - CGRectGetMaxY(visible);
    else if (mouse.y < CGRectGetMinY(visible))
        beyond = -(CGRectGetMinY(visible) - mouse.y);
    if (beyond != 0) {
        double speed = kAutoscrollRowsPerStep * std::min(std::fabs(beyond) / kAutoscrollDistance, kAutoscrollMaxSteps);
        position.y += CGFloat(std::copysign(speed * line * elapsed, beyond));
    }
    ScrollTo(position);
    ScrollIntoView();
}

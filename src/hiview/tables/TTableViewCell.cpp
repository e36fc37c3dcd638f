/*
 * Gives a row its own view, which learns its number from its view id and its table from its
 * superview. Drags and data requests are passed on to that table with the row, so the cell must be
 * inside a table when they arrive. The selected state is kept here, and a change of it leads to a
 * redraw.
 */
#include "src/hiview/tables/TTableViewCell.h"

#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/tables/TTableView.h"
#include "src/hiview/views/UHIView.h"
#include "src/hiview/tables/UTTableUtils.h"

#include <cmath>

STableIndex::STableIndex(TTableViewCell& cell) : fRow(cell.GetCellIndex()) {}

TTableViewCell::TTableViewCell(HIViewRef view) : TContainerView(view) {
    // Redrawn when the window's activation or the view's enabling changes,
    // since the selection's colour follows them.
    ChangeAutoInvalidateFlags(kAutoInvalidateOnActivate | kAutoInvalidateOnEnable, 0);
    ActivateInterface(kDragAndDrop);
}

void TTableViewCell::Draw(RgnHandle, CGContextRef context) { DrawCellBackground(context); }

bool TTableViewCell::DragEnter(DragRef drag) { return GetTableView()->DragEnterCell(drag, GetCellIndex()); }

bool TTableViewCell::DragWithin(DragRef drag) { return GetTableView()->DragWithinCell(drag, GetCellIndex()); }

bool TTableViewCell::DragLeave(DragRef drag) { return GetTableView()->DragLeaveCell(drag, GetCellIndex()); }

void TTableViewCell::DoDragReceive(DragRef drag) { GetTableView()->DoCellDragReceive(drag, GetCellIndex()); }

void TTableViewCell::BindSubviews() {}

void TTableViewCell::UpdateCell() {}

void TTableViewCell::UpdateCellNumber() {}

// Read afresh each time, so the table renumbers a cell just by changing its view id.
STableIndex TTableViewCell::GetCellIndex() { return GetCHIView().GetHIViewID().id; }

void* TTableViewCell::GetCellData() { return GetTableView()->GetCellData(GetCellIndex()); }

void TTableViewCell::SetIsSelected(bool selected) {
    if (selected == fSelected) return;
    // Stored before the hook runs, so an override that asks GetIsSelected sees the new state.
    // Setting the same state again does not reach the hook.
    fSelected = selected;
    SelectStateChanged(selected);
}

bool TTableViewCell::GetIsSelected() { return fSelected; }

void TTableViewCell::SelectStateChanged(bool) { Invalidate(); }

void TTableViewCell::DrawCellBackground(CGContextRef context) {
    UTTableUtils::DrawCellBackground(context, Bounds(), GetIsSelected(), GetCellIndex(), IsActive(),
                                     GetUseAlternateBackgroundShading());
}

bool TTableViewCell::GetUseAlternateBackgroundShading() {
    if (fAlternateShading != -1) return fAlternateShading != 0;
    // Asked at each call, so a later change of the table's setting reaches every cell that has
    // none of its own.
    return GetTableView()->GetUseAlternateBackgroundShading();
}

void TTableViewCell::SetUseAlternateBackgroundShading(bool shading) {
    // Compared as a number because the field has three states: false on a cell still at -1 stores
    // 0, and from then on the cell no longer follows the table.
    SInt32 value = shading ? 1 : 0;
    if (value == fAlternateShading) return;
    fAlternateShading = value;
    Invalidate();
}

bool TTableViewCell::CellIsVisible() { return ViewIsReallyVisible(); }

void TTableViewCell::GetCellDragRegion(RgnHandle region) {
    HIRect bounds = Bounds();
    UHIView::ConvertToContentView(bounds, GetCHIView());
    // A QuickDraw Rect lists top, left, bottom, right. Each edge is truncated by itself, so 10.6
    // to 30.6 becomes 10 to 30.
    Rect r{SInt16(std::trunc(CGRectGetMinY(bounds))), SInt16(std::trunc(CGRectGetMinX(bounds))),
           SInt16(std::trunc(CGRectGetMaxY(bounds))), SInt16(std::trunc(CGRectGetMaxX(bounds)))};
    RectRgn(region, &r);
}

void TTableViewCell::AddCellDragFlavors(CDragTask& task) {
    TTableView* table = GetTableView();
    UInt8 data[TTableView::kCellFlavorSize];
    TTableView::PackCellFlavor(data, table->GetTableNumber(), GetCellIndex());
    // The item reference comes from the table, which uses the same one for the row's outline, so
    // data and outline join in one drag item. Sender only keeps the flavour from other
    // applications.
    task.AddFlavor(table->GetCellDragItemRef(*this), TTableView::kCellFlavor, data, sizeof data, flavorSenderOnly);
}

OSStatus TTableViewCell::CellDoubleClicked(TCarbonEvent&) { return eventNotHandledErr; }

TTableView* TTableViewCell::GetTableView() const {
    return GetTViewFromControl<TTableView>(GetCHIView().GetSuperview(), true);
}

/*
 * Builds one cell view for each item of a storage and keeps the views in step as items come and
 * go. A new storage rebuilds every cell; after that, one insertion or removal makes or drops a
 * single view, renumbers the cells below it and shifts them by its height. The view id is the only
 * link between a row and its cell, so lookups and walks go through it. The row count is read from
 * the storage each time, so the storage must have changed before the cells follow.
 */
#include "src/hiview/tables/TTableView.h"

#include "base/Endian.h"
#include "src/hiview/views/GetTViewFromControl.h"

#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// A static inside the function is built on first use, so a table made during static initialisation
// still finds the map ready.
std::unordered_map<UInt32, TTableView*>& LiveTables() {
    static std::unordered_map<UInt32, TTableView*> tables;
    return tables;
}

// 0 is never handed out, so a zeroed flavour names no table.
UInt32 sLastTableNumber = 0;

// Row 3 has the signature 'C3LL' and the id 3. The signature keeps cells apart from other subviews
// that happen to carry the same number.
constexpr THIViewID CellID(STableIndex row) { return THIViewID(TTableViewCell::kCellSignature, row); }

// Raises a flag for one scope and lowers it on every way out, an exception included. It lowers the
// flag rather than restoring the former value, so code must test the flag before raising it again,
// as UpdateCell does.
class StFlag {
public:
    explicit StFlag(bool& flag) : fFlag(flag) { fFlag = true; }
    ~StFlag() { fFlag = false; }
    StFlag(const StFlag&) = delete;
    StFlag& operator=(const StFlag&) = delete;

private:
    bool& fFlag;
};

} // namespace

// Table 2, row 5 becomes 00 00 00 02 00 00 00 05. The caller provides room for all eight bytes.
void TTableView::PackCellFlavor(UInt8* bytes, UInt32 tableNumber, SInt32 row) {
    WriteBE32(bytes, tableNumber);
    WriteBE32(bytes + 4, UInt32(row));
}

bool TTableView::UnpackCellFlavor(const void* bytes, Size size, UInt32* tableNumber, SInt32* row) {
    // The size is checked before anything is read, and on false the two results keep whatever the
    // caller put there.
    if (!bytes || size != kCellFlavorSize) return false;
    const UInt8* p = static_cast<const UInt8*>(bytes);
    *tableNumber = ReadBE32(p);
    *row = SInt32(ReadBE32(p + 4));
    return true;
}

TTableView* TTableView::FindLiveTable(UInt32 tableNumber) {
    auto found = LiveTables().find(tableNumber);
    return found == LiveTables().end() ? nullptr : found->second;
}

TTableView::TTableView(HIViewRef view) : TScrollingView(view), fTableNumber(++sLastTableNumber) {
    LiveTables()[fTableNumber] = this;
}

TTableView::~TTableView() {
    // The map holds plain pointers, so the number goes first: from here on no drag can find a
    // table that is being taken apart.
    LiveTables().erase(fTableNumber);
    RemoveAllCells(false);
    LetGoOfStorage();
}

// A storage that is not owned is unhooked only while it still names this table; it may have been
// given to another since, and that link must stay.
void TTableView::LetGoOfStorage() {
    if (!fStorage) return;
    if (fOwnsStorage)
        delete fStorage;
    else if (fStorage->GetTableView() == this)
        fStorage->SetTableView(nullptr);
    fStorage = nullptr;
}

// --- Events

OSStatus TTableView::BoundsChanged(UInt32, const CGRect& startFrame, const CGRect& currentFrame, RgnHandle) {
    // A change of height alone, such as SetFrameHeight makes, leaves the cells as they are; only a
    // new width has to be passed on to them.
    if (startFrame.size.width == currentFrame.size.width) return eventNotHandledErr;
    for (TTableViewCell* cell = GetFirstCell(); cell; cell = GetNextCell(cell)) {
        HIRect frame = cell->Frame();
        frame.origin.x = 0;
        frame.size.width = currentFrame.size.width;
        cell->SetFrame(frame);
    }
    return eventNotHandledErr;
}

ControlPartCode TTableView::HitTest(const CGPoint& point) {
    return CGRectContainsPoint(Bounds(), point) ? kTablePart : ControlPartCode(kControlNoPart);
}

OSStatus TTableView::Track(TCarbonEvent&, ControlPartCode* part) {
    if (part) *part = kControlNoPart;
    return eventNotHandledErr;
}

void TTableView::InitializeSelf(TCarbonEvent& event) {
    TScrollingView::InitializeSelf(event);
    ActivateInterface(kDragAndDrop);
    ActivateInterface(kKeyboardFocus);
    SetBackgroundImageAlpha(kEmptyImageAlpha);
}

OSStatus TTableView::InterceptSubviewClick(EventHandlerCallRef, TCarbonEvent& mouseEvent) {
    return HandleClick(mouseEvent);
}

// The container asks with its own coordinates; the table may be scrolled
// within it.
ControlPartCode TTableView::ScrollingViewHitTest(const CGPoint& point) {
    HIRect frame = Frame();
    // With the table scrolled so that its frame starts at y = -40, a point at 10 in the container
    // lies at 50 in the table.
    CGPoint inTable = CGPointMake(point.x - frame.origin.x, point.y - frame.origin.y);
    return CGRectContainsPoint(Bounds(), inTable) ? kTablePart : kOutsideTablePart;
}

OSStatus TTableView::ScrollingViewTrack(TCarbonEvent&, ControlPartCode* part) {
    if (part) *part = kControlNoPart;
    DeselectAll(true);
    return noErr;
}

// --- Building and maintaining the rows

void TTableView::SetTableStorage(TTableStorage* storage, bool owns) {
    // Given again, the storage stays: deleting it now would leave the table
    // holding it deleted.
    if (storage != fStorage) LetGoOfStorage();
    fStorage = storage;
    // Taken from this call even when the storage is the same, so a second call can hand over
    // ownership or withdraw it.
    fOwnsStorage = owns;
    UpdateTable();
}

// Both halves run without notice, so listeners get one event, sent when the new rows are all in
// place.
void TTableView::UpdateTable() {
    RemoveAllCells(false);
    CreateCellsForStorage(false);
    TableChanged();
}

void TTableView::CreateCellsForStorage(bool notify) {
    if (fStorage) {
        SInt32 count = fStorage->GetNumItems();
        // Ascending, because each cell is placed at the bottom edge of the one before it.
        for (SInt32 row = 1; row <= count; ++row) CreateCellForStorage(row);
    }
    UpdateTableViewFrame();
    if (notify) TableChanged();
}

void TTableView::CreateCellForStorage(STableIndex row) {
    CHIView view = CreateNewCellForData(row);
    TTableViewCell* cell = GetTViewFromControl<TTableViewCell>(view, true);
    CHIView table = GetCHIView();
    if (!(view.GetSuperview() == table)) {
        // A view joins another superview only out of its old one.
        if (!view.GetSuperview().IsNull()) view.RemoveFromSuperview();
        table.AddSubview(view);
    }
    // The id must be set before the cell is filled: GetCellIndex reads the row from it, and
    // UpdateCell below finds the cell by it.
    view.SetHIViewID(CellID(row));
    cell->BindSubviews();
    view.FitToEnclosure(true, false);
    HIRect frame = view.Frame();
    TTableViewCell* above = row > 1 ? FindCellView(row - 1) : nullptr;
    frame.origin.y = above ? CGRectGetMaxY(above->Frame()) : 0;
    view.SetFrame(frame);
    UpdateCell(row);
    view.Show();
    SetLineSize(CGSizeMake(GetScrollableLineSize().width, frame.size.height));
}

// The count already includes the new item. With 4 items after an insertion at row 2, cells 1 to 3
// exist: 3 becomes 4, 2 becomes 3, and the new cell takes the free number 2.
void TTableView::InsertCell(STableIndex row) {
    SInt32 count = GetNumRows();
    if (row < 1 || row > count) return;
    // Highest first, so that no two cells ever share a number.
    for (SInt32 i = count - 1; i >= row; --i) {
        TTableViewCell* cell = FindCellView(i);
        if (!cell) continue;
        cell->GetCHIView().SetHIViewID(CellID(i + 1));
        cell->UpdateCellNumber();
    }
    CreateCellForStorage(row);
    TTableViewCell* added = FindCellView(row);
    CGFloat height = added ? added->Frame().size.height : 0;
    // The new cell was placed directly under row - 1, over the old occupant of that spot, so all
    // the cells after it move down by its height.
    for (SInt32 i = row + 1; i <= count; ++i) {
        if (TTableViewCell* cell = FindCellView(i)) cell->GetCHIView().MoveBy(0, height);
    }
    UpdateTableViewFrame();
    TableChanged();
}

void TTableView::RemoveCell(STableIndex row, STableIndex last) {
    TTableViewCell* cell = FindCellView(row);
    if (!cell) return;
    // Holds the view until the cells below have moved up.
    CHIView gone = cell->GetCHIView();
    CGFloat height = gone.Frame().size.height;
    gone.Hide();
    gone.RemoveFromSuperview();
    // The creation reference, which the cell kept while it was in the table.
    CFRelease(gone.Get());
    // Ascending, so each number is free when it is reused: after row 2 of 4 goes, 3 becomes 2,
    // then 4 becomes 3.
    for (SInt32 i = row + 1; i <= last; ++i) {
        TTableViewCell* below = FindCellView(i);
        if (!below) continue;
        below->GetCHIView().SetHIViewID(CellID(i - 1));
        below->UpdateCellNumber();
        below->GetCHIView().MoveBy(0, -height);
    }
    GetCHIView().ResizeFrame(Rect{0, 0, SInt16(-std::trunc(height)), 0});
    TableChanged();
}

// Collects the cells first, since a view taken out of its superview no longer leads to its next
// sibling. Cells are known by signature, not by the storage's count, so this also works when the
// storage has already been replaced.
void TTableView::RemoveAllCells(bool notify) {
    std::vector<CHIView> cells;
    for (CHIView v = GetCHIView().GetFirstSubview(); !v.IsNull(); v = v.GetNextView())
        if (v.GetHIViewID().signature == TTableViewCell::kCellSignature) cells.push_back(v);
    for (CHIView& cell : cells) {
        cell.Hide();
        cell.RemoveFromSuperview();
        CFRelease(cell.Get());
    }
    cells.clear();
    SetFrameHeight(0);
    if (notify) TableChanged();
}

// With no gaps between cells, the last one's bottom edge is the height of the stack: three cells
// of 20 points give 60, no rows give 0.
void TTableView::UpdateTableViewFrame() {
    TTableViewCell* last = GetCell(GetNumRows());
    SetFrameHeight(last ? CGRectGetMaxY(last->Frame()) : 0);
}

void TTableView::SetFrameHeight(CGFloat height) {
    HIRect frame = Frame();
    frame.size.height = height;
    SetFrame(frame);
}

void TTableView::UpdateCell(STableIndex row) {
    // One flag serves the whole table, so a refresh of a different row asked for during a cell's
    // update is dropped too.
    if (fInCellUpdate) return;
    StFlag updating(fInCellUpdate);
    if (TTableViewCell* cell = GetCell(row)) {
        cell->UpdateCell();
        cell->UpdateCellNumber();
    }
}

// --- Rows and cells

TTableViewCell* TTableView::FindCellView(STableIndex row) const {
    CHIView view = GetCHIView().FindSubviewByIDFlat(CellID(row), false);
    return GetTViewFromControl<TTableViewCell>(view, false);
}

TTableViewCell* TTableView::GetFirstCell() { return GetCell(1); }

// Null starts the walk at row 1. The position is read from the cell's id, so the cells must not be
// renumbered during a walk; a missing cell ends it early.
TTableViewCell* TTableView::GetNextCell(TTableViewCell* cell) {
    if (!cell) return GetCell(1);
    STableIndex row = cell->GetCellIndex();
    return row >= GetNumRows() ? nullptr : GetCell(row + 1);
}

// Rows outside the storage's count are refused even if a view still carries the number, so code in
// the middle of a renumbering uses FindCellView.
TTableViewCell* TTableView::GetCell(STableIndex row) {
    if (row < 1 || row > GetNumRows()) return nullptr;
    return FindCellView(row);
}

void* TTableView::GetCellData(STableIndex row) { return fStorage ? fStorage->GetItemAt(row) : nullptr; }

SInt32 TTableView::GetNumRows() { return fStorage ? fStorage->GetNumItems() : 0; }

void TTableView::TableChanged() {
    SetBackgroundImageAlpha(GetNumRows() > 0 ? kFilledImageAlpha : kEmptyImageAlpha);
    SendTableEvent(kTableChanged, 0);
    ScrollIntoView();
}

void TTableView::ScrollToIndex(STableIndex row) {
    TTableViewCell* cell = GetCell(row);
    CHIView superview = GetCHIView().GetSuperview();
    if (!cell || superview.IsNull()) return;
    HIRect frame = cell->Frame(), table = Frame();
    frame.origin.x += table.origin.x;
    frame.origin.y += table.origin.y;
    HIRect shown = superview.Bounds();
    if (CGRectContainsRect(shown, frame)) return;
    CGPoint position = GetScrollPosition();
    // Scrolls just far enough. If 0 to 100 is shown and the cell spans 120 to 140, the position
    // grows by 40; a cell starting at -30 takes 30 off.
    if (CGRectGetMaxY(frame) > CGRectGetMaxY(shown))
        position.y += CGRectGetMaxY(frame) - CGRectGetMaxY(shown);
    else if (CGRectGetMinY(frame) < CGRectGetMinY(shown))
        position.y -= CGRectGetMinY(shown) - CGRectGetMinY(frame);
    ScrollTo(position);
    ScrollIntoView();
}

void TTableView::ScrollToSelection() {
    if (HaveSelection()) ScrollToIndex(GetFirstSelectedIndex());
}

TTableViewCell* TTableView::FindHitCell(const CGPoint& point) {
    HIViewRef hit = nullptr;
    // The false asks for direct subviews only, so a hit on a control inside a cell still answers
    // the cell.
    if (HIViewGetSubviewHit(GetViewRef(), &point, false, &hit) != noErr) return nullptr;
    return GetTViewFromControl<TTableViewCell>(CHIView(hit), false);
}

bool TTableView::CellIsVisible(TTableViewCell& cell) { return cell.CellIsVisible(); }

// --- Drags over cells

bool TTableView::DragEnterCell(DragRef drag, STableIndex) { return DragEnter(drag); }

bool TTableView::DragWithinCell(DragRef drag, STableIndex) { return DragWithin(drag); }

bool TTableView::DragLeaveCell(DragRef drag, STableIndex) { return DragLeave(drag); }

void TTableView::DoCellDragReceive(DragRef drag, STableIndex) { DoDragReceive(drag); }

// --- Drawing

void TTableView::DrawScrollContainerBackground(RgnHandle region, CGContextRef context, const HIRect& rect) {
    // Later drawing lies on top: the plain colour, then the base class's background, then the
    // hints of an empty table.
    DrawTableBackground(region, context, rect);
    TScrollingView::DrawScrollContainerBackground(region, context, rect);
    if (GetNumRows() == 0) DrawEmptyTable(region, context, rect);
}

// Erases in the window port's background colour, through the context: the
// port's own coordinates are not the view's while views draw.
void TTableView::DrawTableBackground(RgnHandle, CGContextRef context, const HIRect& rect) {
    if (!GetEraseBackground()) return;
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    if (WindowRef window = GetOwner()) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // GetBackColor reads the current port, so the window's port is made current for the call
        // and the former one put back. Without a window the colour stays white.
        SetPortWindowPort(window);
        GetBackColor(&back);
        SetPort(saved);
    }
    CGFloat left = std::trunc(CGRectGetMinX(rect)), top = std::trunc(CGRectGetMinY(rect));
    // The edges are truncated, not the width: from 10.6 to 31.3 gives 10 to 31, a width of 21.
    HIRect whole = CGRectMake(left, top, std::trunc(CGRectGetMaxX(rect)) - left, std::trunc(CGRectGetMaxY(rect)) - top);
    CGContextSetRGBFillColor(context, back.red / 65535.0, back.green / 65535.0, back.blue / 65535.0, 1.0);
    CGContextFillRect(context, whole);
}

void TTableView::DrawEmptyTable(RgnHandle, CGContextRef, const HIRect&) {}

void TTableView::SendTableEvent(UInt32 command, STableIndex row) {
    TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    if (!event.GetEventRef()) return;
    HICommandExtended hiCommand{};
    hiCommand.attributes = kHICommandFromControl;
    hiCommand.commandID = command;
    hiCommand.source.control = GetViewRef();
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
    TTableView* self = this;
    event.SetParameter(kTableParam, kTableParamType, sizeof self, &self);
    SInt32 number = row;
    if (number != 0) event.SetParameter(kRowParam, kRowParamType, sizeof number, &number);
    // Handlers run before this returns and may query the table, so callers finish their changes to
    // the cells first.
    SendEventToEventTarget(event, GetEventTarget());
}

// --- Settings

bool TTableView::GetUseAlternateBackgroundShading() { return fAlternateShading; }

void TTableView::SetUseAlternateBackgroundShading(bool shading) {
    if (shading == fAlternateShading) return;
    fAlternateShading = shading;
    InvalidateScrollingView();
}

bool TTableView::GetEraseBackground() { return fEraseBackground; }

void TTableView::SetEraseBackground(bool erase) {
    if (erase == fEraseBackground) return;
    fEraseBackground = erase;
    Invalidate();
}

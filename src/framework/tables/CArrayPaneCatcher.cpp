/*
 * Follows a drag over an array pane and keeps one insertion position for it. FindInsertionPosition
 * turns the pinned mouse into a position, ShowInsertionPoint and TrackInsertionPoint store it, and
 * ToggleMark draws it. Because the mark is drawn by inversion, each drawing must be paired with
 * one removal at the same position. A drag of rows is checked against this pane both when its
 * flavor is looked up and when it drops. IArrayPaneCatcher must run first, since the pane pointer
 * is used without a test.
 */
#include "src/framework/tables/CArrayPaneCatcher.h"

#include "src/framework/drag/CDropData.h"
#include "src/framework/tables/CArrayPane.h"
#include "src/framework/tables/CDraggableArrayPane.h"

#include <algorithm>
#include <vector>

namespace {

constexpr short kMarkHeight = 2;

// When high lies below low the result is low, so a frame too small for its insets still yields a
// definite point.
long Pin(long value, long low, long high) { return std::max(low, std::min(value, high)); }

} // namespace

void CArrayPaneCatcher::IArrayPaneCatcher(CArrayPane* pane) {
    IPanoramaCatcher(pane);
    fArrayPane = pane;
    fInsertion = kNoPosition;
}

void CArrayPaneCatcher::GetPinnedDragMouse(DragRef drag, LongPt* pt) {
    fArrayPane->Prepare();
    Point mouse{};
    GetDragMouse(drag, &mouse, nullptr);
    GlobalToLocal(&mouse);
    fArrayPane->QDToFrame(mouse, pt);
    LongRect frame;
    fArrayPane->GetFrame(&frame);
    pt->v = Pin(pt->v, frame.top + 1, frame.bottom - 2);
    pt->h = Pin(pt->h, frame.left + 1, frame.right - 2);
    Rect all;
    fArrayPane->GetTableBounds(&all);
    LongRect cells;
    if (!fArrayPane->CellsToPixels(&all, &cells)) return;
    pt->v = Pin(pt->v, cells.top + 1, cells.bottom - 2);
    pt->h = Pin(pt->h, cells.left + 1, cells.right - 2);
}

long CArrayPaneCatcher::FindInsertionPosition(DragRef drag) {
    LongPt pt;
    GetPinnedDragMouse(drag, &pt);
    Point cell{-1, -1};
    if (!fArrayPane->FindHitCell(&pt, &cell) || cell.h < 0 || cell.v < 0) return kNoPosition;
    LongRect r;
    fArrayPane->GetCellRect(cell, &r);
    // In a row from 48 to 64 the middle is 56, so a mouse at 55 gives the row's own number and one
    // at 56 the next.
    return pt.v >= r.top + (r.bottom - r.top) / 2 ? cell.v + 1 : cell.v;
}

void CArrayPaneCatcher::ToggleMark(long position) {
    if (position < 0) return;
    fArrayPane->Prepare();
    LongRect pixels;
    // Position 3 is marked on the last two pixels of row 2; position 0 has no row above it and
    // uses the top two pixels of row 0.
    fArrayPane->GetCellRect(Point{short(std::max(position - 1, 0L)), 0}, &pixels);
    Rect r;
    fArrayPane->FrameToQDR(&pixels, &r);
    if (position > 0) r.top = short(r.bottom - kMarkHeight);
    else r.bottom = short(r.top + kMarkHeight);
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    PenMode(patXor);
    // The outline is one pixel thick and the bar two pixels high, so framing it fills it
    // completely.
    FrameRect(&r);
    SetPenState(&pen);
}

void CArrayPaneCatcher::EnterDropArea(DragRef drag, bool hilite) {
    fDrag = drag;
    CPanoramaCatcher::EnterDropArea(drag, hilite);
}

void CArrayPaneCatcher::LeaveDropArea(DragRef drag) {
    CPanoramaCatcher::LeaveDropArea(drag);
    fDrag = nullptr;
}

void CArrayPaneCatcher::ShowInsertionPoint() {
    if (fDrag) fInsertion = FindInsertionPosition(fDrag);
    ShowMark(fInsertion);
}

void CArrayPaneCatcher::HideInsertionPoint() { HideMark(fInsertion); }

void CArrayPaneCatcher::TrackInsertionPoint(DragRef drag) {
    long position = FindInsertionPosition(drag);
    if (position == fInsertion) return;
    // The old mark goes while fInsertion still holds its position; toggling at the new position
    // instead would leave the old bar on screen.
    if (fInsertionShown) HideMark(fInsertion);
    fInsertion = position;
    if (fInsertionShown) ShowMark(fInsertion);
}

bool CArrayPaneCatcher::NamesOwnPane(const void* bytes, Size size) const {
    Point cell;
    UInt32 identity = 0;
    if (!CDraggableArrayPane::DecodeCell(static_cast<const UInt8*>(bytes), size, &cell, &identity)) return false;
    CDraggableArrayPane* pane = CDraggableArrayPane::FindByDragIdentity(identity);
    return pane && static_cast<CArrayPane*>(pane) == fArrayPane;
}

bool CArrayPaneCatcher::FindAcceptableFlavor(DragRef drag, OSType* flavor, Size* size) {
    if (!CPanoramaCatcher::FindAcceptableFlavor(drag, flavor, size)) return false;
    if (*flavor != CDraggableArrayPane::kCellFlavor) return true;
    // Rows travel only inside the program: a drag from elsewhere never names
    // one of our panes, whatever its bytes say.
    DragAttributes attributes = 0;
    if (GetDragAttributes(drag, &attributes) != noErr || !(attributes & kDragInsideSenderApplication)) return false;
    ItemReference item = 0;
    if (GetDragItemReferenceNumber(drag, 1, &item) != noErr) return false;
    UInt8 bytes[CDraggableArrayPane::kCellFlavorSize]{};
    // Holds the buffer's size going in and the data's size coming out, which DecodeCell then
    // checks.
    Size got = sizeof bytes;
    if (GetFlavorData(drag, item, *flavor, bytes, &got, 0) != noErr) return false;
    return NamesOwnPane(bytes, got);
}

void CArrayPaneCatcher::HiliteDropArea(DragRef drag) {
    // The separators go before the highlight is drawn, and UnhiliteDropArea brings them back only
    // after it has been removed.
    fArrayPane->ShowHideBorders(false);
    CPanoramaCatcher::HiliteDropArea(drag);
}

void CArrayPaneCatcher::UnhiliteDropArea(DragRef drag) {
    CPanoramaCatcher::UnhiliteDropArea(drag);
    fArrayPane->ShowHideBorders(true);
}

void CArrayPaneCatcher::PreScroll(DragRef drag, short dh, short dv) {
    // The highlight comes off before the pixels move, or the scroll would carry it along;
    // PostScroll draws it anew.
    UnhiliteDropArea(drag);
    CPanoramaCatcher::PreScroll(drag, dh, dv);
}

void CArrayPaneCatcher::PostScroll(DragRef drag) {
    CPanoramaCatcher::PostScroll(drag);
    HiliteDropArea(drag);
}

void CArrayPaneCatcher::DropData(CDropData* data) {
    auto* draggable = dynamic_cast<CDraggableArrayPane*>(fArrayPane);
    if (draggable && data->flavor == CDraggableArrayPane::kCellFlavor && data->data.GetNumItems() > 0 &&
        data->position >= 0) {
        std::vector<UInt8> first(size_t(data->data.GetElementSize()));
        data->data.GetArrayItem(first.data(), 1);
        if (NamesOwnPane(first.data(), Size(first.size()))) {
            long rows = draggable->GetRowCount();
            // The position is capped at the row count: 8 in a table of 5 rows becomes 5, the place
            // after the last row.
            draggable->MoveSelection(Point{short(std::min(data->position, rows)), 0});
            return;
        }
    }
    CPanoramaCatcher::DropData(data);
}

// The table's selection, its mouse clicks and its arrow keys. The selection
// is the selected flag of each cell; the table keeps no list of its own, so
// rows that come and go take their flags with them.
#include "src/hiview/tables/TTableView.h"

#include "carbon/processes/Sound.h"
#include "src/builders/CBBArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/system/UEvents.h"

#include <algorithm>

namespace {

// Only this button selects, drags or double-clicks in HandleClick; presses of other buttons are
// passed on.
constexpr UInt16 kPrimaryButton = 1;

// Clears the flag on every way out of a click, a thrown one included.
class StClickGuard {
public:
    explicit StClickGuard(bool& flag) : fFlag(flag) { fFlag = true; }
    ~StClickGuard() { fFlag = false; }
    StClickGuard(const StClickGuard&) = delete;
    StClickGuard& operator=(const StClickGuard&) = delete;

private:
    bool& fFlag;
};

// A click above a selected block extends from the block's last row, one
// below it from the first selected row.
void SelectRangeTo(TTableView& table, STableIndex row) {
    // The index is 0 when nothing is selected, so in a multiple-selection table a click on row 3
    // then selects rows 1 to 3. With rows 4 to 6 selected, a click on row 2 walks the anchor to 6
    // and covers 2 to 6, while a click on row 8 leaves it at 4 and covers 4 to 8.
    STableIndex anchor = table.GetFirstSelectedIndex();
    while (row < anchor && table.CellIsSelected(anchor + 1)) anchor = anchor + 1;
    SInt32 low = std::min<SInt32>(anchor, row), high = std::max<SInt32>(anchor, row);
    bool first = true;
    for (TTableViewCell* cell = table.GetFirstCell(); cell; cell = table.GetNextCell(cell)) {
        STableIndex r = cell->GetCellIndex();
        if (r >= low && r <= high) {
            // The first row in range is selected without extend, which clears the old selection;
            // the rest extend it. Events stay off here, so owners hear once, after the last flag
            // is set.
            table.SelectCell(r, !first, false);
            first = false;
        } else {
            table.DeselectCell(r, false);
        }
    }
    table.SendTableEvent(TTableView::kSelectionChanged, row);
}

} // namespace

// --- Selection

TTableView::eAllowedSelections TTableView::GetAllowedSelections() { return fAllowedSelections; }

// Narrowing the mode trims an existing selection: single keeps just the first selected row, none
// clears every flag. Going to single with zero or one row selected sends no event.
void TTableView::SetAllowedSelections(eAllowedSelections allowed) {
    fAllowedSelections = allowed;
    if (allowed == kSingleSelection && GetNumSelectedCells() > 1)
        SelectCell(GetFirstSelectedIndex(), false, true);
    else if (allowed == kNoSelection)
        DeselectAll(true);
}

// A row without a cell changes no flags, so the old selection survives. In single mode extend is
// ignored; in no-selection mode the flags stay as they are.
void TTableView::SelectCell(STableIndex row, bool extend, bool notify) {
    if (TTableViewCell* cell = GetCell(row)) {
        if (fAllowedSelections == kSingleSelection || (fAllowedSelections == kMultipleSelection && !extend))
            DeselectAll(false);
        if (fAllowedSelections != kNoSelection) cell->SetIsSelected(true);
    }
    // Owners refresh on the announcement even when nothing changed.
    if (notify) SendTableEvent(kSelectionChanged, row);
}

// One announcement for the whole run, whatever notify asks.
void TTableView::SelectCells(STableIndex first, long count, bool extend, bool) {
    // Only the first row uses the caller's extend; the later ones must extend, or each would clear
    // the one before. For rows 4 to 6 with extend false, 4 clears and selects, then 5 and 6 add.
    for (long i = 0; i < count; ++i) SelectCell(first + SInt32(i), i == 0 ? extend : true, false);
    SendTableEvent(kSelectionChanged, 0);
}

void TTableView::DeselectCell(STableIndex row, bool notify) {
    if (TTableViewCell* cell = GetCell(row)) cell->SetIsSelected(false);
    if (notify) SendTableEvent(kSelectionChanged, row);
}

void TTableView::DeselectAll(bool notify) {
    for (TTableViewCell* cell = GetFirstCell(); cell; cell = GetNextCell(cell)) DeselectCell(cell->GetCellIndex(), false);
    if (notify) SendTableEvent(kSelectionChanged, 0);
}

bool TTableView::HaveSelection() { return GetFirstSelectedCell() != nullptr; }

SInt32 TTableView::GetNumSelectedCells() {
    SInt32 count = 0;
    for (TTableViewCell* cell = GetFirstCell(); cell; cell = GetNextCell(cell))
        if (cell->GetIsSelected()) ++count;
    return count;
}

TTableViewCell* TTableView::GetFirstSelectedCell() {
    for (TTableViewCell* cell = GetFirstCell(); cell; cell = GetNextCell(cell))
        if (cell->GetIsSelected()) return cell;
    return nullptr;
}

// Rows count from 1, so 0 means that nothing is selected.
STableIndex TTableView::GetFirstSelectedIndex() {
    TTableViewCell* cell = GetFirstSelectedCell();
    return cell ? cell->GetCellIndex() : STableIndex(0);
}

TTableViewCell* TTableView::GetLastSelectedCell() {
    TTableViewCell* last = nullptr;
    for (TTableViewCell* cell = GetFirstCell(); cell; cell = GetNextCell(cell))
        if (cell->GetIsSelected()) last = cell;
    return last;
}

STableIndex TTableView::GetLastSelectedIndex() {
    TTableViewCell* cell = GetLastSelectedCell();
    return cell ? cell->GetCellIndex() : STableIndex(0);
}

// Starts just below row and returns 0 at the end, so a caller can begin with 0 and loop until 0
// comes back.
STableIndex TTableView::GetNextSelectedIndex(STableIndex row) {
    for (TTableViewCell* cell = GetCell(row + 1); cell; cell = GetNextCell(cell))
        if (cell->GetIsSelected()) return cell->GetCellIndex();
    return 0;
}

bool TTableView::CellIsSelected(STableIndex row) {
    TTableViewCell* cell = GetCell(row);
    return cell && cell->GetIsSelected();
}

// The array isn't emptied here; the selected rows are added to whatever it holds.
void TTableView::BuildSelectionList(CBBArray& rows) {
    for (TTableViewCell* cell = GetFirstCell(); cell; cell = GetNextCell(cell)) {
        if (!cell->GetIsSelected()) continue;
        SInt32 row = cell->GetCellIndex();
        rows.Add(&row);
    }
}

// --- Clicks

OSStatus TTableView::HandleClick(TCarbonEvent& event) {
    // A drag or a double-click handler may run an event loop of its own.
    if (fInClick) return eventNotHandledErr;
    // Built after the test above, so a nested call returns without a guard of its own and leaves
    // the outer click's flag set.
    StClickGuard clicking(fInClick);
    if (event.GetClass() != kEventClassMouse || event.GetKind() != kEventMouseDown) return eventNotHandledErr;
    UInt16 button = 0;
    FailOSErr(event.GetParameter(kEventParamMouseButton, typeMouseButton, sizeof button, &button));
    if (button != kPrimaryButton) return eventNotHandledErr;

    HIPoint where{};
    FailOSErr(event.GetParameter(kEventParamWindowMouseLocation, typeHIPoint, sizeof where, &where));
    FailOSErr(HIViewConvertPoint(&where, nullptr, GetViewRef()));
    TTableViewCell* cell = FindHitCell(where);
    if (!cell) {
        DeselectAll(true);
        return eventNotHandledErr;
    }
    STableIndex row = cell->GetCellIndex();

    if (UEvents::CommandKeyIsDown(event)) {
        if (cell->GetIsSelected())
            DeselectCell(row, true);
        else
            SelectCell(row, true, true);
        return eventNotHandledErr;
    }
    if (UEvents::ShiftKeyIsDown(event)) {
        SelectRangeTo(*this, row);
        return eventNotHandledErr;
    }

    HIViewRef deepest = nullptr;
    FailOSErr(HIViewGetViewForMouseEvent(GetViewRef(), event, &deepest));
    UInt32 clicks = 0;
    event.GetParameter(kEventParamClickCount, &clicks);
    // A press on a row that is already selected keeps the others: with rows 2 to 4 selected,
    // pressing 3 leaves all three selected when a drag starts.
    if (!cell->GetIsSelected()) SelectCell(row, false, true);
    if (clicks == 2) return CellDoubleClicked(row, event);
    // A button or field inside the cell tracks its own click.
    if (!CHIView(deepest).GetWantsClicks() && StillDown()) return DoDrag(row, event);
    return eventNotHandledErr;
}

// The cell gets the first say; the event goes out only when it answers eventNotHandledErr or there
// is no cell. Any other status, errors included, is just returned.
OSStatus TTableView::CellDoubleClicked(STableIndex row, TCarbonEvent& event) {
    TTableViewCell* cell = GetCell(row);
    OSStatus status = cell ? cell->CellDoubleClicked(event) : OSStatus(eventNotHandledErr);
    if (status == eventNotHandledErr) SendTableEvent(kCellDoubleClicked, row);
    return status;
}

// --- Arrow keys

void TTableView::NavigateSelection(int delta) {
    // Several selected rows collapse to the row just outside them, and only the sign of delta
    // counts: rows 3 to 5 go to 2 or 6. Past either end of the table the selection stays as it is.
    SInt32 selected = GetNumSelectedCells();
    if (selected == 0) return;
    STableIndex first = GetFirstSelectedIndex();
    SInt32 next = 0;
    if (selected == 1)
        next = first + delta;
    else if (delta < 0)
        next = first - 1;
    else
        next = GetLastSelectedIndex() + 1;
    if (next < 1 || next > GetNumRows()) return;
    DeselectCell(first, true);
    SelectCell(next, false, true);
    ScrollToIndex(next);
}

// The anchor is the moving end of the range: away from the range it grows
// the range, back into it the range shrinks.
void TTableView::ExtendSelection(int delta) {
    // With rows 3 to 5 and the anchor at 5, delta 1 selects 6 and delta -1 deselects 5 and moves
    // the anchor to 4. One row changes per call, so delta has to be 1 or -1 to keep the range
    // whole.
    SInt32 selected = GetNumSelectedCells();
    if (selected == 0) return;
    STableIndex first = GetFirstSelectedIndex(), last = GetLastSelectedIndex();
    if (selected == 1) {
        fExtensionAnchor = first;
    } else {
        // The anchor is kept between calls, so a selection made by clicks may not end at it; such
        // a range is left alone.
        if (fExtensionAnchor != first && fExtensionAnchor != last) return;
        // A gap shows as a count mismatch: rows 2, 3 and 5 span 4 rows but number 3.
        if (last - first + 1 != selected) {
            SysBeep(0);
            return;
        }
    }
    SInt32 target = fExtensionAnchor + delta;
    if (target < 1 || target > GetNumRows()) return;
    if (target < first || target > last || GetNumRows() < 2)
        SelectCell(target, true, true);
    else
        DeselectCell(fExtensionAnchor, true);
    fExtensionAnchor = target;
    ScrollToIndex(target);
}

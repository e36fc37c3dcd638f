/*
 * Paints the rows of a device list and translates between the table's cells, counted from 0, and
 * the provider's devices, counted from 1. SetProvider hands the provider to the base pane as its
 * array, and ProviderChanged adds a redraw of its own to what the pane does on a change.
 * DrawItemAsCell gets provider and rectangle as arguments, so it can paint a device's row without
 * a table.
 */
#include "src/ui/devices/CDeviceTable.h"

#include "src/foundation/text/TCFString.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/tables/CTable.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/views/CFDrawContext.h"
#include "src/recording/devices/CDeviceProvider.h"

namespace {

constexpr short kFlushRight = -1, kFlushLeft = -2;
constexpr short kTextLeft = 36, kFirstLine = 13, kSecondLine = 26, kRightMargin = 10;

TCFString Counted(const unsigned char* text) {
    return TCFString(text);
}

} // namespace

void CDeviceTable::IDeviceTable(CView* enclosure, CBureaucrat* supervisor) {
    IDraggableArrayPane(enclosure, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    SetDefaults(0, kRowHeight);
    SetSelectionFlags(kTblSingleCell);
    SetDblClickCmd(kSelectCommand);
}

void CDeviceTable::SetProvider(CDeviceProvider* provider) {
    fProvider = provider;
    SetArray(provider, false);
}

long CDeviceTable::GetSelectedIndex() const {
    Point cell{0, 0};
    // The cell counts from 0, so the third row, v = 2, gives device 3; that leaves 0 free to mean
    // no selection.
    return GetSelect(true, &cell) ? cell.v + 1 : 0;
}

void CDeviceTable::SelectIndex(long index) {
    DeselectAll(false);
    // The old selection is gone by now, so an index below 1 or past the last row leaves nothing
    // selected.
    if (index < 1 || index > ElementCount()) return;
    SelectCell(Point{short(index - 1), 0}, false, true);
    ScrollToSelection();
}

void CDeviceTable::DrawCell(Point cell, Rect* cellRect) {
    if (fProvider) DrawItemAsCell(*fProvider, cell.v + 1, *cellRect);
}

void CDeviceTable::DrawItemAsCell(CDeviceProvider& provider, long index, const Rect& rect) {
    unsigned char name[256] = {}, second[256] = {}, third[256] = {};
    provider.GetItemStrings(index, name, second, third);
    CFDrawContext bold(kThemeSmallEmphasizedSystemFont);
    CFDrawContext plain(kThemeSmallSystemFont);
    CFDraw::DrawString(Counted(name), bold.SetJustification(kFlushLeft), rect.left + kTextLeft, rect.top + kFirstLine,
                       0, truncEnd);
    CFDraw::DrawString(Counted(second), CFDrawContext(plain).SetJustification(kFlushLeft), rect.left + kTextLeft,
                       rect.top + kSecondLine, 0, truncEnd);
    if (third[0])
        CFDraw::DrawString(Counted(third), CFDrawContext(plain).SetJustification(kFlushRight),
                           rect.right - kRightMargin, rect.top + kFirstLine, 0, truncEnd);
    if (provider.NthItemIsBusy(index))
        CFDraw::DrawString(TCFString(CDeviceProvider::kStrings, CDeviceProvider::kBusyItem),
                           CFDrawContext(plain).SetJustification(kFlushRight), rect.right - kRightMargin,
                           rect.top + kSecondLine, 0, truncEnd);
}

void CDeviceTable::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    CDraggableArrayPane::ProviderChanged(provider, reason, info);
    if (!fProvider || provider != fProvider) return;
    // A deletion that leaves other devices adds no redraw here; one that empties the list does, as
    // does any other reason.
    if (reason != CArray::kDeleted || fProvider->GetNumItems() == 0) Refresh();
}

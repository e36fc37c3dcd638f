// The device selection dialog's list: one 33-pixel row per device of its
// provider, with the device's name, its bus, its capacity and whether it is
// in use. A double click sends the select command; rows are not dragged.
#pragma once

#include "src/framework/tables/CDraggableArrayPane.h"

class CDeviceProvider;

class CDeviceTable : public CDraggableArrayPane {
public:
    static constexpr short kRowHeight = 33;
    static constexpr long kSelectCommand = 100;

    void IDeviceTable(CView* enclosure, CBureaucrat* supervisor);
    // Shows the provider's devices from now on; the table does not own it.
    void SetProvider(CDeviceProvider* provider);
    CDeviceProvider* GetProvider() const { return fProvider; }
    // The 1-based index of the selected device; 0 with none.
    long GetSelectedIndex() const;
    void SelectIndex(long index);

    void DrawCell(Point cell, Rect* cellRect) override;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void AddDragFlavors(CDragTask&) override {}
    bool InDragRegion(Point) override { return false; }

    // One device's row: the name in bold and the bus below it, the capacity
    // on the right of the first line and the busy mark under it.
    static void DrawItemAsCell(CDeviceProvider& provider, long index, const Rect& rect);

private:
    CDeviceProvider* fProvider = nullptr;
};

// A table storage over a pointer array: the array's items are the rows, and
// whoever edits the array updates the table through the array's change
// notices. The storage does not own the array; it depends on it from its
// construction to its destruction.
#pragma once

#include "src/foundation/collections/CCollaborator.h"
#include "src/hiview/tables/TTableStorage.h"

class CVoidPtrArray;

class TTableStorageCVoidPtrArray : public TTableStorage, public CCollaborator {
public:
    TTableStorageCVoidPtrArray(TTableView* table, CVoidPtrArray* array);

    SInt32 GetNumItems() override;
    STableIndex GetIndexOf(void* item) override;
    void* GetItemAt(STableIndex row) override;
    void MoveItemToIndex(STableIndex from, STableIndex to) override;
    void RemoveItem(STableIndex row) override;

    // Follows the notices of its own array only.
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

    // Null once the array has gone.
    CVoidPtrArray* GetArray() const { return fArray; }

private:
    bool IsRow(STableIndex row) const;

    CVoidPtrArray* fArray;
};

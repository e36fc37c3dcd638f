#include "src/hiview/tables/TTableStorageCVoidPtrArray.h"

#include "src/foundation/collections/CVoidPtrArray.h"

TTableStorageCVoidPtrArray::TTableStorageCVoidPtrArray(TTableView* table, CVoidPtrArray* array)
    : TTableStorage(table), fArray(array) {
    if (fArray) DependUpon(fArray);
}

SInt32 TTableStorageCVoidPtrArray::GetNumItems() { return fArray ? SInt32(fArray->GetNumItems()) : 0; }

STableIndex TTableStorageCVoidPtrArray::GetIndexOf(void* item) {
    return fArray ? SInt32(fArray->FindIndex(item)) : 0;
}

void* TTableStorageCVoidPtrArray::GetItemAt(STableIndex row) { return fArray ? fArray->NthItem(row) : nullptr; }

// The array trusts its indexes; a row past the items would move or delete
// memory behind them, so such a request does nothing.
void TTableStorageCVoidPtrArray::MoveItemToIndex(STableIndex from, STableIndex to) {
    if (IsRow(from) && IsRow(to)) fArray->MoveItemToIndex(from, to);
}

void TTableStorageCVoidPtrArray::RemoveItem(STableIndex row) {
    if (IsRow(row)) fArray->DeleteItem(row);
}

bool TTableStorageCVoidPtrArray::IsRow(STableIndex row) const {
    return fArray && row >= 1 && row <= fArray->GetNumItems();
}

void TTableStorageCVoidPtrArray::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (!fArray || provider != fArray) return;
    const long* notice = static_cast<const long*>(info);
    switch (reason) {
    case CArray::kInserted:
        InsertCell(SInt32(notice[0]));
        break;
    case CArray::kDeleted:
        RemoveCell(SInt32(notice[0]));
        break;
    case CArray::kMoved:
        MoveCell(SInt32(notice[0]), SInt32(notice[1]));
        break;
    case CArray::kGoingAway:
        // The array frees its items next; from now on the storage is empty
        // rather than reading freed memory.
        fArray = nullptr;
        break;
    case CArray::kChanged:
        UpdateCell(SInt32(notice[0]));
        break;
    default:
        break;
    }
}

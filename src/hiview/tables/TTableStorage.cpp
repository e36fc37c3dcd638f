/*
 * Passes a storage's changes on to its table, if it has one.
 */
#include "src/hiview/tables/TTableStorage.h"

#include "src/builders/CBBArray.h"
#include "src/hiview/tables/TTableView.h"

void TTableStorage::RemoveItems(CBBArray& rows) {
    for (long n = rows.GetNumItems(); n >= 1; --n) {
        SInt32 row = 0;
        rows.GetArrayItem(&row, n);
        RemoveItem(row);
    }
}

void TTableStorage::UpdateTable() {
    if (fTable) fTable->UpdateTable();
}

void TTableStorage::UpdateCell(STableIndex row) {
    if (fTable) fTable->UpdateCell(row);
}

void TTableStorage::RemoveCell(STableIndex row) {
    // The item is already out, so one is added to give the count before removal: 4 items left
    // means 5.
    if (fTable) fTable->RemoveCell(row, GetNumItems() + 1);
}

void TTableStorage::InsertCell(STableIndex row) {
    if (fTable) fTable->InsertCell(row);
}

void TTableStorage::MoveCell(STableIndex from, STableIndex to) {
    if (!fTable) return;
    // A move leaves the count unchanged, so nothing is added here.
    fTable->RemoveCell(from, GetNumItems());
    fTable->InsertCell(to);
}

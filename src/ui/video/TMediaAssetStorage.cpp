/*
 * Presents an asset list to the table as rows counted from 1. Requests from the table go to the
 * list, and the list's watcher reports each change back to ListChanged, which adjusts the cells.
 * Once the list has gone, fList is null and the storage acts as an empty table.
 */
#include "src/ui/video/TMediaAssetStorage.h"

#include "src/assets/model/KavorMediaAsset.h"

TMediaAssetStorage::TMediaAssetStorage(TTableView* table, KavorMediaAssetList* list)
    : TTableStorage(table), fList(list) {
    // The watcher holds a bare pointer to this storage, so the destructor has to remove it while
    // the list still lives.
    if (fList)
        fList->SetWatcher([this](KavorMediaAssetList::EChange change, long position, long other) {
            ListChanged(change, position, other);
        });
}

TMediaAssetStorage::~TMediaAssetStorage() {
    if (fList) fList->SetWatcher(nullptr);
}

SInt32 TMediaAssetStorage::GetNumItems() {
    return fList ? SInt32(fList->GetNumberOfAssets()) : 0;
}

STableIndex TMediaAssetStorage::GetIndexOf(void* item) {
    // 0 is no row, the answer when there is no list.
    return fList ? SInt32(fList->FindIndexOf(static_cast<KavorMediaAsset*>(item))) : 0;
}

void* TMediaAssetStorage::GetItemAt(STableIndex row) {
    return fList ? fList->GetNthAsset(row) : nullptr;
}

void TMediaAssetStorage::MoveItemToIndex(STableIndex from, STableIndex to) {
    // Changes the list and no cell; the cells follow through ListChanged. Rows out of range are
    // ignored.
    if (IsRow(from) && IsRow(to)) fList->MoveAsset(from, to);
}

void TMediaAssetStorage::RemoveItem(STableIndex row) {
    if (IsRow(row)) fList->DisposeAsset(row);
}

bool TMediaAssetStorage::IsRow(STableIndex row) const {
    return fList && row >= 1 && row <= fList->GetNumberOfAssets();
}

void TMediaAssetStorage::ListChanged(KavorMediaAssetList::EChange change, long position, long other) {
    switch (change) {
    case KavorMediaAssetList::kInserted:
        InsertCell(SInt32(position));
        break;
    case KavorMediaAssetList::kRemoved:
        RemoveCell(SInt32(position));
        break;
    case KavorMediaAssetList::kMoved:
        // For a move, position is the old row and other the new one.
        MoveCell(SInt32(position), SInt32(other));
        break;
    case KavorMediaAssetList::kChanged:
        UpdateCell(SInt32(position));
        break;
    case KavorMediaAssetList::kGoingAway:
        // The list's assets go with it: the rows empty now, before any cell
        // could read an asset that is no more.
        fList = nullptr;
        // With fList null the table now counts 0 rows.
        UpdateTable();
        break;
    }
}

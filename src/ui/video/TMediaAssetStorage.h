// The rows of the asset table: the assets of one asset list, in its order.
// The storage watches the list, so that whoever changes the list (the table,
// a script, a document being opened) changes the rows with it.
#pragma once

#include "src/assets/model/KavorMediaAssetList.h"
#include "src/hiview/tables/TTableStorage.h"

class TMediaAssetStorage : public TTableStorage {
public:
    TMediaAssetStorage(TTableView* table, KavorMediaAssetList* list);
    // Stops watching the list.
    ~TMediaAssetStorage() override;

    SInt32 GetNumItems() override;
    STableIndex GetIndexOf(void* item) override;
    void* GetItemAt(STableIndex row) override;
    void MoveItemToIndex(STableIndex from, STableIndex to) override;
    // Deletes the asset.
    void RemoveItem(STableIndex row) override;

    // Null once the list has gone.
    KavorMediaAssetList* GetList() const { return fList; }

private:
    void ListChanged(KavorMediaAssetList::EChange change, long position, long other);
    bool IsRow(STableIndex row) const;

    KavorMediaAssetList* fList;
};

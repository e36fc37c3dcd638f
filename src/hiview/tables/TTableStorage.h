// What a table view shows: the number of items and the item at each row. A
// storage never draws; it tells its table which rows to insert, remove,
// move or refresh after its items changed, and does the moves and removals
// the user asks of the table.
#pragma once

#include "src/hiview/tables/STableIndex.h"

class CBBArray;
class TTableView;

class TTableStorage {
public:
    explicit TTableStorage(TTableView* table) : fTable(table) {}
    virtual ~TTableStorage() = default;
    TTableStorage(const TTableStorage&) = delete;
    TTableStorage& operator=(const TTableStorage&) = delete;

    virtual SInt32 GetNumItems() = 0;
    // 0 when the item is not here.
    virtual STableIndex GetIndexOf(void* item) = 0;
    // Null outside the rows.
    virtual void* GetItemAt(STableIndex row) = 0;
    virtual void MoveItemToIndex(STableIndex from, STableIndex to) = 0;
    // rows holds 4-byte rows in ascending order; the highest goes first, so
    // the rows still to go keep their numbers.
    virtual void RemoveItems(CBBArray& rows);
    virtual void RemoveItem(STableIndex row) = 0;

    // What the table hears; nothing without a table. The item is already
    // in or out when these are called.
    virtual void UpdateTable();
    virtual void UpdateCell(STableIndex row);
    virtual void RemoveCell(STableIndex row);
    virtual void InsertCell(STableIndex row);
    // Shown as a removal and an insertion.
    virtual void MoveCell(STableIndex from, STableIndex to);

    TTableView* GetTableView() const { return fTable; }
    // A table that lets go of a storage it does not own clears this, so that
    // the storage's later changes reach no table that has moved on or gone.
    void SetTableView(TTableView* table) { fTable = table; }

protected:
    TTableView* fTable;
};

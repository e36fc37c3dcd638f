/*
 * Checks that a table and the storage over its pointer array stay in step. A change to the array
 * reaches the storage as a notice and goes on to the table, which renumbers, refreshes, makes or
 * destroys cells. The cells write what happens to them into one shared log, so a test clears it
 * just before the change it looks at. Removal through the storage runs the other way, down to the
 * array.
 */
#include "TableViewFixture.h"

#include "src/builders/CBBArray.h"

#include <functional>

namespace {

using Log = std::vector<std::string>;

// A storage over the fixture's array that logs the rows it is asked to
// remove.
class TLoggingStorage : public TTableStorageCVoidPtrArray {
public:
    using TTableStorageCVoidPtrArray::TTableStorageCVoidPtrArray;

    void RemoveItem(STableIndex row) override {
        fRemoved.push_back(row);
        TTableStorageCVoidPtrArray::RemoveItem(row);
    }

    std::vector<SInt32> fRemoved;
};

using TableStorageTest = TableViewTest;

// The log shows that a move is a removal, which renumbers b to e and destroys the cell of a, and
// then an insertion, which makes a new cell at row 4. A replaced item keeps its cell, which is
// only refreshed.
TEST_F(TableStorageTest, TheArraysChangesReachTheTable) {
    struct Case {
        const char* what;
        std::function<void(CVoidPtrArray&)> change;
        const char* rows;
        Log cells;
    } cases[] = {
        {"deleting item 3 of five", [](CVoidPtrArray& a) { a.DeleteItem(3); }, "abde", {"d>3", "e>4", "gone c"}},
        {"moving item 1 to 4", [](CVoidPtrArray& a) { a.MoveItemToIndex(1, 4); }, "bcdae",
         {"b>1", "c>2", "d>3", "e>4", "gone a", "e>5", "update a", "a>4"}},
        {"changing item 2", [this](CVoidPtrArray& a) { a.SetArrayItem(&fItems[4], 2); }, "aecde",
         {"update e", "e>2"}},
    };
    for (const Case& c : cases) {
        while (fArray.GetNumItems() > 0) fArray.DeleteItem(1);
        // Names come from the size of fItems, so clearing it makes them start at a again. The
        // array points into it and is therefore emptied first.
        fItems.clear();
        Fill({20, 20, 20, 20, 20});
        CellLog().clear();
        c.change(fArray);
        EXPECT_EQ(Rows(), c.rows) << c.what;
        EXPECT_EQ(CellLog(), c.cells) << c.what;
    }
}

TEST_F(TableStorageTest, RemovingListedRowsTakesTheHighestFirst) {
    for (int i = 0; i < 6; ++i) AddItem();
    auto* storage = new TLoggingStorage(fTable, &fArray);
    fTable->SetTableStorage(storage, true);
    CBBArray rows(4, 3);
    for (SInt32 row : {2, 4, 5}) rows.Add(&row);
    storage->RemoveItems(rows);
    EXPECT_EQ(storage->fRemoved, (std::vector<SInt32>{5, 4, 2}));
    EXPECT_EQ(Rows(), "acf");
}

TEST_F(TableStorageTest, NoticesOfAnotherArrayAreIgnored) {
    Fill({20, 20});
    CVoidPtrArray other(3);
    auto* storage = static_cast<TTableStorageCVoidPtrArray*>(fTable->GetTableStorage());
    storage->DependUpon(&other);
    other.Add(NewItem());
    other.SetArrayItem(&fItems[0], 1);
    CellLog().clear();
    // Item 1 is a here just as in the table's own array, so a notice mistaken for the table's
    // would take row 1 away.
    other.DeleteItem(1);
    EXPECT_EQ(Rows(), "ab");
    EXPECT_TRUE(CellLog().empty());
}

TEST_F(TableStorageTest, AStorageAnswersFromItsArrayAndNothingOnceTheArrayHasGone) {
    // Made on the heap so that it can go while the storage over it lives on.
    auto* array = new CVoidPtrArray(3);
    TestItem* a = NewItem();
    TestItem* b = NewItem();
    array->Add(a);
    array->Add(b);
    TTableStorageCVoidPtrArray storage(nullptr, array);
    EXPECT_EQ(storage.GetNumItems(), 2);
    EXPECT_EQ(storage.GetItemAt(2), b);
    EXPECT_EQ(SInt32(storage.GetIndexOf(b)), 2);
    EXPECT_EQ(SInt32(storage.GetIndexOf(&fItems)), 0);
    // Without a table the notices go nowhere; rows past the items are no
    // requests at all.
    storage.MoveItemToIndex(2, 1);
    storage.MoveItemToIndex(1, 3);
    storage.RemoveItem(0);
    storage.RemoveItem(3);
    EXPECT_EQ(storage.GetNumItems(), 2);
    EXPECT_EQ(storage.GetItemAt(1), b);

    delete array;
    EXPECT_EQ(storage.GetArray(), nullptr);
    EXPECT_EQ(storage.GetNumItems(), 0);
    EXPECT_EQ(storage.GetItemAt(1), nullptr);
    storage.RemoveItem(1);
}

} // namespace

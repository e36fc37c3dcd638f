/*
 * Changes a table view through the array and storage behind it, then compares what the change left
 * behind: the rows as a string of cell letters, the log the cells write, the table events caught
 * at the window, and frames or scroll positions. Letters go to items in the order they are made,
 * not by row, so "dabc" means a fourth item was put in at the top. Rows and array items both count
 * from 1. Where a log or event recorder is used, it is cleared or created after the filling, so
 * the entries compared belong to the change alone.
 */
#include "TableViewFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/core/LException.h"

#include <functional>

namespace {

using Log = std::vector<std::string>;

TEST_F(TableViewTest, AnEmptyTableIsFlatAndFadedUntilItsFirstRow) {
    EXPECT_EQ(fTable->GetNumRows(), 0);
    EXPECT_FLOAT_EQ(fTable->GetBackgroundImageAlpha(), 0.6f);
    Fill({});
    EXPECT_EQ(fTable->Frame().size.height, 0);
    EXPECT_FLOAT_EQ(fTable->GetBackgroundImageAlpha(), 0.6f);
    EXPECT_EQ(fTable->GetFirstCell(), nullptr);
    HIViewRender(HIViewGetRoot(fWindow));
    EXPECT_GT(fTable->fEmptyDrawings, 0);

    AddItem(30);
    EXPECT_FLOAT_EQ(fTable->GetBackgroundImageAlpha(), 0.2f);
    EXPECT_EQ(Rows(), "a");
    // The item deleted is the sole one, so the table must go back to its empty look: 0.2 with a
    // row, 0.6 without.
    fArray.DeleteItem(1);
    EXPECT_FLOAT_EQ(fTable->GetBackgroundImageAlpha(), 0.6f);
    EXPECT_EQ(fTable->Frame().size.height, 0);
}

TEST_F(TableViewTest, InsertingAtTheTopRenumbersFromTheBottomAndPushesTheRowsDown) {
    Fill({20, 30, 40});
    EXPECT_EQ(Rows(), "abc");
    EXPECT_EQ(fTable->GetScrollableLineSize().height, 40);
    TableEventLog events(fWindow);
    CellLog().clear();

    fArray.InsertAt(NewItem(25), 1);
    // Numbers are handed on from the bottom up, c from 3 to 4 before b from 2 to 3, so no two
    // cells hold the same number at any moment. The new cell takes number 1 once a has left it.
    EXPECT_EQ(CellLog(), (Log{"c>4", "b>3", "a>2", "update d", "d>1"}));
    EXPECT_EQ(Rows(), "dabc");
    EXPECT_EQ(Y(2), 25);
    // The line size went from 40, the last row filled, to 25, the row just inserted. It follows
    // the newest row, since the tallest is still 40.
    EXPECT_EQ(fTable->GetScrollableLineSize().height, 25);
    EXPECT_EQ(events.Commands(), std::vector<UInt32>{TTableView::kTableChanged});
}

TEST_F(TableViewTest, RemovingARowMovesTheRowsBelowUpAndShrinksTheTable) {
    Fill({20, 30, 40, 50});
    CellLog().clear();
    // Here the numbers close up from the top: c takes the 2 that b held, then d takes the 3 that c
    // left. The heights left are 20, 40 and 50, which make the 110 below.
    fArray.DeleteItem(2);
    // The removed cell goes once the rows below have moved.
    EXPECT_EQ(CellLog(), (Log{"c>2", "d>3", "gone b"}));
    EXPECT_EQ(Rows(), "acd");
    EXPECT_EQ(Y(2), 20);
    EXPECT_EQ(fTable->Frame().size.height, 110);

    // The last row renumbers nothing.
    CellLog().clear();
    fArray.DeleteItem(3);
    EXPECT_EQ(CellLog(), (Log{"gone d"}));
    EXPECT_EQ(Rows(), "ac");
}

TEST_F(TableViewTest, TableEventsClimbToTheWindowWithTheTableAndTheirRow) {
    Fill({20, 20, 20});
    TableEventLog events(fWindow);
    fTable->SendTableEvent(TTableView::kCellDoubleClicked, 3);
    fTable->TableChanged();
    ASSERT_EQ(events.fEntries.size(), 2u);
    EXPECT_EQ(events.fEntries[0].command, TTableView::kCellDoubleClicked);
    EXPECT_EQ(events.fEntries[0].row, 3);
    EXPECT_EQ(events.fEntries[0].table, fTable);
    EXPECT_EQ(events.fEntries[1].command, TTableView::kTableChanged);
    EXPECT_EQ(events.fEntries[1].row, 0) << "a change names no row";
    EXPECT_EQ(events.fEntries[1].table, fTable);
}

TEST_F(TableViewTest, WideningTheTableWidensEveryCellFromTheLeftEdge) {
    Fill({20, 30});
    // Pushing one cell 7 points aside shows that the resize sets the left edge again and does not
    // merely change the width.
    fTable->GetCell(2)->GetCHIView().MoveBy(7, 0);
    HIRect frame = fTable->Frame();
    frame.size.width = 300;
    fTable->SetFrame(frame);
    for (SInt32 row : {1, 2}) {
        HIRect cell = fTable->GetCell(row)->Frame();
        EXPECT_EQ(cell.origin.x, 0) << row;
        EXPECT_EQ(cell.size.width, 300) << row;
    }
    EXPECT_EQ(Rows(), "ab");
}

// A storage that says when it goes.
class TDyingStorage : public TTableStorageCVoidPtrArray {
public:
    // The flag is borrowed and written from the destructor, so it has to outlive the storage.
    TDyingStorage(TTableView* table, CVoidPtrArray* array, bool* gone)
        : TTableStorageCVoidPtrArray(table, array), fGone(gone) {}
    ~TDyingStorage() override { *fGone = true; }

private:
    bool* fGone;
};

TEST_F(TableViewTest, ReplacingTheStorageDeletesItOnlyWhenTheTableOwnsIt) {
    Fill({20, 20});
    CVoidPtrArray other(3);
    other.Add(NewItem());

    bool ownedGone = false;
    auto* owned = new TDyingStorage(fTable, &fArray, &ownedGone);
    fTable->SetTableStorage(owned, true);
    // Handing over the storage already in use must not count as replacing it. Deleting the old one
    // first would leave the table with a dead pointer.
    fTable->SetTableStorage(owned, true);
    EXPECT_FALSE(ownedGone) << "the same storage given again stays";
    EXPECT_EQ(Rows(), "ab");

    bool lentGone = false;
    // This storage lives on the stack, so the table must be told it does not own it. It is
    // declared after the array and the flag it uses and is therefore destroyed before them.
    TDyingStorage lent(fTable, &other, &lentGone);
    fTable->SetTableStorage(&lent, false);
    EXPECT_TRUE(ownedGone);
    EXPECT_EQ(Rows(), "c");

    fTable->SetTableStorage(new TTableStorageCVoidPtrArray(fTable, &fArray), true);
    EXPECT_FALSE(lentGone);
    EXPECT_EQ(lent.GetTableView(), nullptr) << "a storage let go of no longer reaches the table";
    // The lent storage still stands on this array, so a change here would show up as an extra row
    // if it could still reach the table.
    other.Add(NewItem());
    EXPECT_EQ(Rows(), "ab");
}

TEST_F(TableViewTest, AViewThatIsNotACellIsRefused) {
    fTable->fMakeOtherViews = true;
    AddItem();
    // The item is in the array before the storage is set, so the cell is made, and refused, inside
    // this call.
    EXPECT_THROW(fTable->SetTableStorage(new TTableStorageCVoidPtrArray(fTable, &fArray), true), LException);
    // The refused view must not stay behind as a subview under the ID of row 1.
    EXPECT_TRUE(fTable->GetCHIView().FindSubviewByIDFlat(THIViewID('C3LL', 1), false).IsNull());
}

TEST_F(TableViewTest, ARefreshThatCausesAnotherIsIgnored) {
    Fill({20, 20});
    // While row 1 refreshes, its cell asks for a refresh of row 2. The log shows no "update b", so
    // the inner request was dropped rather than put off.
    static_cast<TRowCell*>(fTable->GetCell(1))->fNested = 2;
    CellLog().clear();
    fTable->UpdateCell(1);
    EXPECT_EQ(CellLog(), (Log{"update a", "a>1"}));
    CellLog().clear();
    fTable->UpdateCell(2);
    EXPECT_EQ(CellLog(), (Log{"update b", "b>2"})) << "the guard is down again";
}

TEST_F(TableViewTest, ScrollingToARowShowsItWholeAndMovesNoFurtherThanNeeded) {
    Fill(std::vector<CGFloat>(10, 20));
    // 100 points show; row r spans 20 (r - 1) to 20 r.
    struct Case {
        SInt32 row;
        CGFloat position;
    } cases[] = {{7, 40}, {3, 40}, {1, 0}, {10, 100}, {11, 100}, {0, 100}};
    // Each case starts where the one before stopped. Row 7 ends at 140, so 40 is the least that
    // shows it whole; row 3 starts at 40 and needs no move. Rows 11 and 0 do not exist and leave
    // the position at 100.
    for (const Case& c : cases) {
        fTable->ScrollToIndex(c.row);
        EXPECT_EQ(fTable->GetScrollPosition().y, c.position) << "row " << c.row;
    }
    // Scrolled to the end, a removed row leaves no empty band below the rest.
    fArray.DeleteItem(10);
    // Nine rows are 180 tall and 100 show, so the furthest position drops from 100 to 80.
    EXPECT_EQ(fTable->GetScrollPosition().y, 80);
}

TEST_F(TableViewTest, AClickBelowTheRowsClearsTheSelectionAndSaysSo) {
    Fill({20, 20, 20});
    fTable->SelectCell(2, false, false);
    CHIView container = fTable->GetCHIView().GetSuperview();
    EXPECT_EQ(fTable->ScrollingViewHitTest(CGPointMake(10, 50)), TTableView::kTablePart);
    EXPECT_EQ(fTable->ScrollingViewHitTest(CGPointMake(10, 80)), TTableView::kOutsideTablePart);
    EXPECT_EQ(fTable->FindHitCell(CGPointMake(10, 50)), fTable->GetCell(3));
    EXPECT_EQ(fTable->FindHitCell(CGPointMake(10, 80)), nullptr);

    // Recording starts after SelectCell, so the single event expected below comes from the click.
    TableEventLog events(fWindow);
    HIPoint p = CGPointMake(10, 80);
    HIViewConvertPoint(&p, container, nullptr);
    Rect bounds;
    GetWindowBounds(fWindow, kWindowContentRgn, &bounds);
    // Point takes the vertical part first. The converted point is relative to the window, so the
    // window's place on the screen is added.
    HeadlessPresenter::Click(Point{SInt16(bounds.top + p.y), SInt16(bounds.left + p.x)});
    Pump();
    EXPECT_FALSE(fTable->HaveSelection());
    ASSERT_EQ(events.fEntries.size(), 1u);
    EXPECT_EQ(events.fEntries[0].command, TTableView::kSelectionChanged);
    EXPECT_EQ(events.fEntries[0].row, 0);
}

TEST_F(TableViewTest, ACellsDragNamesItsTableByNumberAndItsPlaceInTheWindow) {
    Fill({20, 30});
    TTableViewCell* cell = fTable->GetCell(2);
    EventRecord event{};
    event.what = mouseDown;
    CDragTask task(event);
    cell->AddCellDragFlavors(task);
    UInt8 data[8] = {};
    Size size = sizeof data;
    // The drag item's reference is the row number, 2. The flavor holds the table's number and the
    // row in 8 bytes, which is why 4 bytes are refused further down.
    ASSERT_EQ(GetFlavorData(task.GetDragReference(), 2, TTableView::kCellFlavor, data, &size, 0), noErr);
    FlavorFlags flags = 0;
    GetFlavorFlags(task.GetDragReference(), 2, TTableView::kCellFlavor, &flags);
    EXPECT_EQ(flags, FlavorFlags(flavorSenderOnly));
    UInt32 number = 0;
    SInt32 row = 0;
    ASSERT_TRUE(TTableView::UnpackCellFlavor(data, size, &number, &row));
    EXPECT_EQ(TTableView::FindLiveTable(number), fTable);
    EXPECT_EQ(row, 2);
    EXPECT_FALSE(TTableView::UnpackCellFlavor(data, 4, &number, &row));

    RgnHandle region = NewRgn();
    cell->GetCellDragRegion(region);
    Rect box;
    GetRegionBounds(region, &box);
    DisposeRgn(region);
    // The pane lies at (20, 20) in the content; row 2 starts 20 down.
    EXPECT_EQ(box.top, 40);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.bottom, 70);
    EXPECT_EQ(box.right, 20 + SInt16(fTable->Frame().size.width));

    // The fixture's views and window are let go of here, so that nothing it keeps names a disposed
    // window. The lookup by number must then give null instead of the old pointer.
    fParent = fContent = CHIView::Null;
    DisposeWindow(fWindow);
    fWindow = nullptr;
    EXPECT_EQ(TTableView::FindLiveTable(number), nullptr) << "a gone table is never found again";
}

} // namespace

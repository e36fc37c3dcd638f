// Rows dragged: back into their own table to reorder its items (and only
// there), to the trash to remove them; where a drop would go and its mark;
// the outlines of the dragged rows; the scrolling of a drag beyond the edge.
#include "TableSelectionFixture.h"

#include "carbon/drag/Drag.h"
#include "carbon/hiview/CoreGraphics.h"
#include "src/foundation/core/LException.h"
#include "src/framework/drag/CDropData.h"
#include "WindowGolden.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The target is the position the rows go in front of, counted in the order before the move, so 6
// means the end of five rows. The first moved row lands at the target less the number of selected
// rows above it: for rows 1 and 4 going to 3, only row 1 lies above, so they land at 3 - 1 = 2 and
// at 3.
TEST_F(TableTest, MovingTheSelectionGathersItsRowsInOrderAtThePosition) {
    struct Case {
        Rows selected;
        SInt32 target;
        Rows order;
        Rows after;
    };
    const Case cases[] = {
        {{2}, 5, {1, 3, 4, 2, 5}, {4}},
        {{4}, 1, {4, 1, 2, 3, 5}, {1}},
        {{1, 4}, 3, {2, 1, 4, 3, 5}, {2, 3}},
        {{1, 2}, 6, {3, 4, 5, 1, 2}, {4, 5}},
        {{4, 5}, 1, {4, 5, 1, 2, 3}, {1, 2}},
        {{1, 3}, 5, {2, 4, 1, 3, 5}, {3, 4}},
        {{1, 5}, 3, {2, 1, 5, 3, 4}, {2, 3}},
        // At the edge of the selection or inside it nothing moves.
        {{2, 3}, 4, {1, 2, 3, 4, 5}, {2, 3}},
        {{2, 3}, 2, {1, 2, 3, 4, 5}, {2, 3}},
        {{2, 4}, 3, {1, 2, 3, 4, 5}, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.selected) + " to " + std::to_string(c.target));
        Fill(5);
        Select(c.selected);
        fTable->MoveSelection(c.target);
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(Selected(), c.after);
    }
}

// Besides unsorted and repeated rows, a list is refused when the target comes right after one of
// its rows: {1, 3} fails for 4 because of row 3, and for 2 because of row 1. MoveSelection takes
// such a target without failing and moves nothing.
TEST_F(TableTest, MovingItemsFailsOnAListThatIsNotAscendingOrHoldsTheTarget) {
    struct Case {
        Rows rows;
        SInt32 target;
    };
    const Case cases[] = {{{3, 1}, 5}, {{2, 2}, 5}, {{1, 3}, 4}, {{1, 3}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rows) + " to " + std::to_string(c.target));
        Fill(5);
        CBBArray list(4, 3);
        for (SInt32 row : c.rows) list.Add(&row);
        try {
            fTable->MoveItemsToIndex(fStorage, &list, c.target);
            ADD_FAILURE() << "no failure";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), paramErr);
        }
    }
}

TEST_F(TableTest, DraggingTheSelectionWithinItsTableReordersIt) {
    Fill(5);
    Select({1, 2, 3});
    // The press is on a selected row, so the drag takes the whole selection along. Five points
    // below the middle of row 5 is its lower half, which makes the position 6.
    DragRow(2, At(5, 5));
    EXPECT_EQ(Order(), (Rows{4, 5, 1, 2, 3})) << "all three went, below the last row";
    EXPECT_EQ(Selected(), (Rows{3, 4, 5}));

    ClickRow(1);
    // A press at once on the same place would be a double click.
    fClock.Advance(std::int64_t(GetDblTime() + 2) * 1000000000 / 60);
    DragRow(1, At(3, 5));
    EXPECT_EQ(Order(), (Rows{5, 1, 4, 2, 3})) << "the lower half of row 3 puts it after row 3";
    EXPECT_EQ(Selected(), Rows{3});
}

TEST_F(TableTest, DraggingRowsToTheTrashRemovesThemHighestFirst) {
    Fill(5);
    Select({2, 4, 5});
    DragRow(4, Point{20, 20}, true);
    // Going from the bottom up keeps the remaining row numbers valid: with row 2 gone first, item
    // 5 would stand at row 4 and be removed in place of item 4.
    EXPECT_EQ(fStorage->fRemoved, (Rows{5, 4, 2}));
    EXPECT_EQ(Order(), (Rows{1, 3}));
}

// The drop command that reaches the window when the table does not take a
// drop itself.
OSStatus CountDrops(EventHandlerCallRef, EventRef event, void* count) {
    HICommandExtended command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    if (command.commandID == TViewPlus::kDropCommand) ++*static_cast<int*>(count);
    // Answering noErr ends the handling here, for other commands as well.
    return noErr;
}

TEST_F(TableTest, OnlyTheTablesOwnRowsReorderIt) {
    Fill(5);
    Select({1});
    int passedOn = 0;
    EventHandlerRef handler = nullptr;
    const EventTypeSpec process{kEventClassCommand, kEventCommandProcess};
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(fWindow), CountDrops, 1, &process, &passedOn, &handler), noErr);

    TTestTable* other = TScrollingView::CreateScrollingView<TTestTable>(
        MakeView<TContainerView>(Rect4(250, 20, 100, 100)), THIViewID('Tabl', 2));
    WindowRef second = NewWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{100, 520, 300, 700});
    // Only the number of this table is kept. Its window goes at once, so the number belongs to no
    // live table when a drop carries it.
    UInt32 gone = TScrollingView::CreateScrollingView<TTestTable>(CHIView::FindContentView(second), THIViewID('Tabl', 3))
                      ->GetTableNumber();
    DisposeWindow(second);
    ASSERT_EQ(TTableView::FindLiveTable(gone), nullptr);

    struct Case {
        UInt32 table;
        OSType flavor;
        bool moves;
    };
    // The drop that moves a row stands last, because the others are checked against the untouched
    // order 1 to 5.
    const Case cases[] = {
        {other->GetTableNumber(), TTableView::kCellFlavor, false},
        {gone, TTableView::kCellFlavor, false},
        {fTable->GetTableNumber(), 'TEXT', false},
        {fTable->GetTableNumber(), TTableView::kCellFlavor, true},
    };
    int expectedPassedOn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        CDropData drop(TTableView::kCellFlavorSize);
        drop.flavor = c.flavor;
        drop.position = 4;
        UInt8 bytes[TTableView::kCellFlavorSize];
        TTableView::PackCellFlavor(bytes, c.table, 1);
        drop.data.Add(bytes);
        // Handed over directly, with no drag before it. A refused drop sends one command on to the
        // window, an accepted one none. Row 1 dropped at position 4 lands at 4 - 1 = 3.
        fTable->DropData(&drop);
        if (!c.moves) ++expectedPassedOn;
        EXPECT_EQ(passedOn, expectedPassedOn);
        EXPECT_EQ(Order(), c.moves ? (Rows{2, 3, 1, 4, 5}) : Range(1, 5));
    }
    // The handler writes through a pointer to the local passedOn, so it has to go before the test
    // returns.
    RemoveEventHandler(handler);
}

TEST_F(TableTest, ADropGoesBeforeTheRowWhoseUpperHalfHoldsTheMouse) {
    Fill(4);
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    struct Case {
        Point mouse;
        long position;
    };
    // Row 2 runs from 140 to 160 on the screen: 149 is in its upper half and gives 2, 151 is in
    // its lower half and gives 3. Row 7 would lie at 250, below the four rows, and gives the
    // position after the last, 5.
    const Case cases[] = {{At(1, -9), 1}, {At(2, -1), 2}, {At(2, 1), 3}, {At(4, 9), 5}, {At(7), 5}};
    for (const Case& c : cases) {
        ASSERT_EQ(SetDragMouse(drag, c.mouse), noErr);
        EXPECT_EQ(fTable->FindInsertionPosition(drag), c.position) << c.mouse.v;
    }
    DisposeDrag(drag);
}

// The rows of a table-sized picture that a drawing covered.
Rows PaintedRows(TTableView& table, SInt32 position) {
    const size_t width = 100, height = 100;
    std::vector<UInt32> pixels(width * height, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, space,
                                                 kCGImageAlphaPremultipliedFirst);
    // Alpha is stored along with the colour, so opaque black leaves a pixel that is not 0, while
    // an untouched one keeps the 0 it began with.
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    table.DrawDragInsertionMark(nullptr, context, position);
    CGContextRelease(context);
    CGColorSpaceRelease(space);
    Rows painted;
    for (size_t y = 0; y < height; ++y)
        if (pixels[y * width + 50] != 0) painted.push_back(SInt32(y));
    return painted;
}

// The bar is two points thick. With rows of 20 points, position 3 starts at (3 - 1) * 20 = 40.
// Position 5 has no row of its own and would start at 80, so the bar lies at 78 and 79, within row
// 4.
TEST_F(TableTest, TheInsertionBarLiesAtTheTopOfTheRowOrInsideTheLastRowsBottom) {
    Fill(0);
    EXPECT_EQ(PaintedRows(*fTable, 1), Rows{}) << "an empty table";
    Fill(4);
    EXPECT_EQ(PaintedRows(*fTable, 1), (Rows{0, 1}));
    EXPECT_EQ(PaintedRows(*fTable, 3), (Rows{40, 41}));
    EXPECT_EQ(PaintedRows(*fTable, 5), (Rows{78, 79}));
    EXPECT_EQ(PaintedRows(*fTable, 0), Rows{});
}

TEST_F(TableTest, PictureOfTheInsertionBarBetweenTwoRows) {
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick is not installed";
    Fill(4);
    Select({2});
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    ASSERT_EQ(SetDragMouse(drag, At(3, -5)), noErr);
    fTable->TrackInsertionPoint(drag);
    DisposeDrag(drag);
    ExpectWindowLooksLike(fWindow, "table-view-insertion-bar.png");
}

TEST_F(TableTest, EachDraggedRowThatShowsIsAnItemOutlinedByItsRow) {
    Fill(5);
    Select({2, 4});
    EventRecord down{mouseDown, 0, 0, At(2), 0};
    CDragTask task(down);
    fTable->AddDragFlavors(task);
    fTable->GetDragRegion(task);
    DragRef drag = task.GetDragReference();
    UInt16 items = 0;
    ASSERT_EQ(CountDragItems(drag, &items), noErr);
    ASSERT_EQ(items, 2);
    for (SInt32 row : {2, 4}) {
        SCOPED_TRACE(row);
        Rect bounds{};
        ASSERT_EQ(GetDragItemBounds(drag, DragItemRef(row), &bounds), noErr);
        // In screen coordinates row 2 starts at 120 + 20 = 140 and row 4 at 180. The right edge is
        // not compared.
        SInt16 top = SInt16(kTableTop + (row - 1) * 20);
        EXPECT_EQ((std::vector<SInt16>{bounds.top, bounds.left, bounds.bottom}),
                  (std::vector<SInt16>{top, kTableLeft, SInt16(top + 20)}));
        UInt8 bytes[TTableView::kCellFlavorSize];
        Size size = sizeof bytes;
        ASSERT_EQ(GetFlavorData(drag, DragItemRef(row), TTableView::kCellFlavor, bytes, &size, 0), noErr);
        UInt32 number = 0;
        SInt32 flavorRow = 0;
        ASSERT_TRUE(TTableView::UnpackCellFlavor(bytes, size, &number, &flavorRow));
        EXPECT_EQ(number, fTable->GetTableNumber());
        EXPECT_EQ(flavorRow, row);
    }
}

// The speed is one row a second for each 25 points outside the edge, held at 6: 100 points give 4,
// while 200 would give 8 and get 6.
TEST_F(TableTest, ADragBeyondTheVisibleEdgeScrollsFasterTheFurtherOutUpToSixRowsASecond) {
    Fill(40);
    // Starting at 200 of 40 * 20 = 800 points leaves room both ways, so neither end of the table
    // cuts a step short.
    fTable->ScrollTo(CGPointMake(0, 200));
    const SInt16 bottom = SInt16(kTableTop + kShownHeight);
    struct Case {
        SInt16 v;
        double rowsPerSecond;
    };
    const Case cases[] = {
        {SInt16(bottom + 100), 4}, {SInt16(bottom + 200), 6}, {SInt16(bottom + 25), 1},
        {SInt16(kTableTop - 100), -4}, {SInt16(kTableTop + 50), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        // The cases scroll on from one another, so each is measured from where it begins. Four
        // rows a second for half a second make 4 * 20 * 0.5 = 40 points.
        CGFloat before = fTable->GetScrollPosition().y;
        fTable->TimedAutoscroll(Point{c.v, SInt16(kTableLeft + 30)}, 0.5);
        EXPECT_NEAR(fTable->GetScrollPosition().y - before, c.rowsPerSecond * TTestTable::kRowHeight * 0.5, 0.01);
    }
}

} // namespace

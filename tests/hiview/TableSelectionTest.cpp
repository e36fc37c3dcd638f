// Which rows a table view selects: by plain, Command and Shift clicks, in
// each selection mode, by the arrow keys with and without Shift, and what it
// announces on the way.
#include "TableSelectionFixture.h"

#include "src/foundation/core/LException.h"

namespace {

TEST_F(TableTest, APlainClickSelectsTheRowAloneAndAClickBelowTheRowsClearsTheSelection) {
    Fill(5);
    Select({1, 3});
    ClickRow(4);
    EXPECT_EQ(Selected(), Rows{4});
    EXPECT_EQ(SelectionAnnouncements(), (std::vector<SInt32>{4}));

    fTable->fAnnounced.clear();
    // Row 8 would lie at 270 on the screen, below the last of the five rows but still inside the
    // scroll view, which ends at 340. The announced row 0 stands for no row.
    ClickRow(8);
    EXPECT_EQ(Selected(), Rows{});
    EXPECT_EQ(SelectionAnnouncements(), (std::vector<SInt32>{0}));
}

TEST_F(TableTest, CommandClicksAddAndRemoveRows) {
    Fill(5);
    ClickRow(2);
    ClickRow(4, cmdKey);
    EXPECT_EQ(Selected(), (Rows{2, 4}));
    ClickRow(2, cmdKey);
    EXPECT_EQ(Selected(), Rows{4});
}

// A click below the first selected row selects from that row to the clicked one and drops what
// lies further down: {2, 9} clicked at 6 becomes 2 to 6. A click above it selects from the clicked
// row to the last selected one, so 7 to 9 clicked at 3 becomes 3 to 9. With nothing selected the
// range starts at row 1.
TEST_F(TableTest, AShiftClickSelectsFromTheSelectionToTheClickedRowAndNothingElse) {
    struct Case {
        Rows before;
        SInt32 clicked;
        Rows after;
    };
    const Case cases[] = {
        {{}, 5, Range(1, 5)},
        {Range(7, 9), 3, Range(3, 9)},
        {{2}, 6, Range(2, 6)},
        {{2, 9}, 6, Range(2, 6)},
        {Range(4, 6), 9, Range(4, 9)},
        {Range(4, 6), 5, Range(4, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        Fill(10);
        Select(c.before);
        ClickRow(c.clicked, shiftKey);
        EXPECT_EQ(Selected(), c.after);
        EXPECT_EQ(SelectionAnnouncements(), (std::vector<SInt32>{c.clicked})) << "one announcement, for the row";
    }
}

TEST_F(TableTest, TheSelectionModeLimitsWhatClicksSelect) {
    Fill(5);
    Select({1, 2, 4});
    fTable->SetAllowedSelections(TTableView::kSingleSelection);
    EXPECT_EQ(Selected(), Rows{1}) << "the first selected row stays";

    // In single mode the Command and Shift keys add nothing: the clicked row replaces the old one.
    ClickRow(3, cmdKey);
    EXPECT_EQ(Selected(), Rows{3});
    ClickRow(5, shiftKey);
    EXPECT_EQ(Selected(), Rows{5});

    fTable->SetAllowedSelections(TTableView::kNoSelection);
    EXPECT_EQ(Selected(), Rows{});
    ClickRow(2);
    EXPECT_EQ(Selected(), Rows{});
    EXPECT_EQ(SelectionAnnouncements().back(), 2) << "announced though nothing changed";
}

TEST_F(TableTest, SelectingSeveralRowsAnnouncesOnceWithoutARow) {
    Fill(6);
    Select({1});
    // The second argument is a count, and the third says whether the old selection stays: three
    // rows from 3 join row 1, then two rows from 2 replace them all.
    fTable->SelectCells(3, 3, true, false);
    EXPECT_EQ(Selected(), (Rows{1, 3, 4, 5}));
    fTable->SelectCells(2, 2, false, false);
    EXPECT_EQ(Selected(), (Rows{2, 3}));
    EXPECT_EQ(SelectionAnnouncements(), (std::vector<SInt32>{0, 0}));

    EXPECT_EQ(fTable->GetFirstSelectedIndex(), 2);
    EXPECT_EQ(fTable->GetLastSelectedIndex(), 3);
    EXPECT_EQ(fTable->GetNextSelectedIndex(2), 3);
    EXPECT_EQ(fTable->GetNextSelectedIndex(3), 0);
    CBBArray list(4, 3);
    fTable->BuildSelectionList(list);
    ASSERT_EQ(list.GetNumItems(), 2);
    SInt32 row = 0;
    list.GetArrayItem(&row, 2);
    EXPECT_EQ(row, 3);
}

// A press on one row of a larger selection leaves the selection as it is, since a drag of all its
// rows may follow. Only a release that the table sees, without movement before it, narrows the
// selection to the pressed row.
TEST_F(TableTest, PressingOneRowOfSeveralAndLettingGoWithoutMovingSelectsItAlone) {
    Fill(5);
    Select({1, 2, 3});
    ClickRow(2);
    EXPECT_EQ(Selected(), (Rows{1, 2, 3})) << "the button came up before the table looked: no drag, no release";
    PressRow(2);
    EXPECT_EQ(Selected(), Rows{2});
    EXPECT_EQ(Order(), Range(1, 5));
}

// A mouse-down as the system makes it for a view; clicks is what the click
// count says.
TCarbonEvent* NewMouseDown(Point local, UInt32 clicks) {
    // The event passes to the caller, who has to delete it.
    auto* event = new TCarbonEvent(kEventClassMouse, kEventMouseDown);
    UInt16 button = 1;
    event->SetParameter(kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    event->SetParameter(kEventParamClickCount, clicks);
    event->SetParameter(kEventParamWindowMouseLocation, CGPointMake(local.h, local.v));
    event->SetParameter(kEventParamKeyModifiers, UInt32(0));
    return event;
}

TEST_F(TableTest, ADoubleClickIsAnnouncedUnlessTheCellTakesIt) {
    Fill(5);
    // Vertical first, and in the window's coordinates: the scroll view starts 20 down, so 70 is 50
    // in the table, the middle of row 3, which runs from 40 to 60.
    const Point row3{70, 50};
    std::unique_ptr<TCarbonEvent> event(NewMouseDown(row3, 2));
    EXPECT_EQ(fTable->HandleClick(*event), eventNotHandledErr);
    EXPECT_EQ(Selected(), Rows{3});
    ASSERT_FALSE(fTable->fAnnounced.empty());
    EXPECT_EQ(fTable->fAnnounced.back(), std::make_pair(TTableView::kCellDoubleClicked, SInt32(3)));

    fTable->fAnnounced.clear();
    TTestCell::sTakesDoubleClicks = true;
    EXPECT_EQ(fTable->HandleClick(*event), noErr);
    EXPECT_TRUE(fTable->fAnnounced.empty()) << "already selected, and the cell took the double click";
}

TEST_F(TableTest, AClickWithoutAButtonFailsAndTheNextClickIsStillHeard) {
    Fill(5);
    TCarbonEvent bare(kEventClassMouse, kEventMouseDown);
    // The throw must leave nothing behind that would keep the table from taking the next click.
    EXPECT_THROW(fTable->HandleClick(bare), LException);
    std::unique_ptr<TCarbonEvent> event(NewMouseDown(Point{70, 50}, 1));
    fTable->HandleClick(*event);
    EXPECT_EQ(Selected(), Rows{3});
}

TEST_F(TableTest, ArrowKeysMoveTheSelectionWithinTheRows) {
    struct Case {
        Rows before;
        int delta;
        Rows after;
    };
    // A step starts from the end it moves towards: from rows 2 to 4, up gives 2 - 1 = 1 and down
    // gives 4 + 1 = 5. At the first and last row the selection stays put, and an empty one stays
    // empty.
    const Case cases[] = {
        {{3}, 1, {4}},          {{3}, -1, {2}},      {{1}, -1, {1}},     {{5}, 1, {5}},
        {{2, 3, 4}, -1, {1}}, {{2, 3, 4}, 1, {5}}, {{}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before) + " by " + std::to_string(c.delta));
        Fill(5);
        Select(c.before);
        fTable->NavigateSelection(c.delta);
        EXPECT_EQ(Selected(), c.after);
    }
}

// Row 3 is the anchor and stays selected throughout, while the other end moves. From row 3 alone
// two steps up make 1 to 3, and a step down then takes the moving end from 1 to 2.
TEST_F(TableTest, ShiftArrowsGrowAndShrinkTheRangeFromItsMovingEnd) {
    Fill(5);
    Select({3});
    fTable->ExtendSelection(1);
    EXPECT_EQ(Selected(), (Rows{3, 4}));
    fTable->ExtendSelection(-1);
    EXPECT_EQ(Selected(), Rows{3});
    fTable->ExtendSelection(-1);
    fTable->ExtendSelection(-1);
    EXPECT_EQ(Selected(), (Rows{1, 2, 3}));
    fTable->ExtendSelection(-1);
    EXPECT_EQ(Selected(), (Rows{1, 2, 3})) << "no row above the first";
    fTable->ExtendSelection(1);
    EXPECT_EQ(Selected(), (Rows{2, 3}));
}

TEST_F(TableTest, ShiftArrowsOnAGappedSelectionBeepAndChangeNothing) {
    Fill(5);
    Select({2});
    // One step out and back fixes the anchor at row 2, which the last part of the test relies on.
    fTable->ExtendSelection(1);
    fTable->ExtendSelection(-1);
    ASSERT_EQ(Selected(), Rows{2}) << "the anchor is back at 2";
    ClickRow(3, cmdKey);
    ClickRow(5, cmdKey);
    UInt32 beeps = HeadlessPresenter::BeepCount();
    for (int delta : {1, -1}) fTable->ExtendSelection(delta);
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 2);
    EXPECT_EQ(Selected(), (Rows{2, 3, 5}));

    // Rows 1 to 3 have no gap, hence no beep, but the anchor 2 is at neither end, so there is no
    // moving end to shift.
    Select({1, 2, 3});
    fTable->ExtendSelection(1);
    EXPECT_EQ(Selected(), (Rows{1, 2, 3})) << "an anchor inside the range moves nothing";
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 2);
}

} // namespace

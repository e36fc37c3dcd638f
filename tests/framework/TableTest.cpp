// Tables: geometry of rows and columns, selection by rectangle, click, drag,
// modifier keys and arrows under the selection flags, the hilite regions a
// selection change shows, Select All, the focus border, templates and page
// breaks.
#include "src/framework/tables/CTable.h"

#include "tests/framework/PaneFixture.h"

#include "base/Endian.h"
#include "carbon/HeadlessPresenter.h"
#include "src/foundation/collections/CCollaborator.h"
#include "src/framework/borders/CPaneBorder.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/documents/CPrinter.h"
#include "src/framework/views/CScrollPane.h"

#include "carbon/drawing/Inversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using panes::Edges;
using panes::EdgesOf;

// The fixture's cell size: 4 columns and 5 rows come to 160 × 100 pixels inside a 200 × 150 pane,
// so part of the pane lies outside the cells. CellPoint and many expected numbers are built on
// these two values.
constexpr short kColWidth = 40, kRowHeight = 20;

// Panes draw into the window's own port.
class TableWindow : public CWindow {
public:
    void IWindowFromRef(WindowRef macWindow, bool floating, CDesktop* desktop, CDirector* director) override {
        CWindow::IWindowFromRef(macWindow, floating, desktop, director);
        // The base call comes first, and a port it has already set is kept.
        if (!fMacPort) fMacPort = GetWindowPort(macWindow);
    }
};

// Notes the hilite regions a selection change shows: whether each is one
// rectangle, its bounding cells and whether it is shown on or off.
class SpyTable : public CTable {
public:
    struct Shown {
        bool on;
        bool rectangular;
        Edges cells;
    };
    // The region is in cell units, with rows as v and columns as h, so its bounds read as top row,
    // left column, bottom row and right column, the last two exclusive. Empty regions leave no
    // entry, which lets a test expect one entry where a change only switches cells off. The record
    // is taken before the base call, so it holds the region as it was passed in.
    void HiliteCellRegion(RgnHandle cells, bool on) override {
        if (!EmptyRgn(cells)) {
            Rect bounds;
            GetRegionBounds(cells, &bounds);
            shown.push_back(Shown{on, IsRectRgn(cells), EdgesOf(bounds)});
        }
        CTable::HiliteCellRegion(cells, on);
    }
    // These regions are shared by all tables, not held per object. Cells left in one after a
    // selection change would still be there when the next change starts, so the tests check for
    // empty regions after each step.
    static bool ScratchEmpty() {
        return EmptyRgn(cNewSelection) && EmptyRgn(cDeselection) && EmptyRgn(cCurrHilite) && EmptyRgn(gUtilRgn);
    }
    std::vector<Shown> shown;
};

// Counts the selection notices of the table it depends on.
class SelectionListener : public CCollaborator {
public:
    // Notices given for other reasons are ignored, so adding rows or columns cannot upset the
    // count unless it also reports a selection change.
    void ProviderChanged(CCollaborator*, ChangeReason reason, void*) override {
        if (reason == CTable::kSelectionChanged) ++notices;
    }
    int notices = 0;
};

// The commands the table enables.
class EnablingBartender : public panes::QuietBartender {
public:
    // Repeated commands are kept as repeats, so a test can tell a command enabled once from one
    // enabled twice.
    void EnableCmd(long command) override { enabled.push_back(command); }
    std::vector<long> enabled;
};

// The page breaks a pane sets.
class BreakPrinter : public CPrinter {
public:
    BreakPrinter() : CPrinter(nullptr, nullptr, nullptr) {}
    // Clearing both lists here means they hold the breaks set since the last reset. One printer
    // can therefore serve several Paginate calls without the earlier breaks showing up in the
    // later lists.
    void ResetPagination() override {
        across.clear();
        down.clear();
        CPrinter::ResetPagination();
    }
    // The position is stored in call order and the strip number is dropped. The call is passed on
    // so that the printer's own pagination state, which HavePagination reports, still follows.
    void SetHorizPageBreak(short strip, long position) override {
        across.push_back(position);
        CPrinter::SetHorizPageBreak(strip, position);
    }
    void SetVertPageBreak(short strip, long position) override {
        down.push_back(position);
        CPrinter::SetVertPageBreak(strip, position);
    }
    std::vector<long> across, down;
};

// The selection as text, one line a row: '#' selected, '.' not.
std::string Picture(const CTable& table) {
    std::string text;
    for (short row = 0; row < table.GetRowCount(); ++row) {
        // A Point takes v before h, so the row goes first. With 4 columns and 5 rows, a lone
        // selected cell (1, 1) gives "....\n.#..\n....\n....\n....\n".
        for (short col = 0; col < table.GetColCount(); ++col) text += table.IsSelected(Point{row, col}) ? '#' : '.';
        text += '\n';
    }
    return text;
}

class TableTest : public panes::PanesTest {
protected:
    void SetUp() override {
        PanesTest::SetUp();
        // Set after the base SetUp so that this bartender is the one in place while the test runs.
        // It is a member of the fixture, so the pointer is good for the whole test.
        gBartender = &fEnabling;
        fWindow = Window<TableWindow>(400, 300);
        fTable = MakeTable(fWindow);
        fListener.DependUpon(fTable);
    }
    void TearDown() override {
        // The listener is a fixture member and outlives this function, so its tie to the table is
        // cut before the base class takes the panes down.
        fListener.CancelDependency(fTable);
        PanesTest::TearDown();
    }

    // A table at (10, 10) of the window's content, 4 columns by 5 rows of
    // 40 × 20 pixels.
    SpyTable* MakeTable(CView* enclosure, short rows = 5, short cols = 4) {
        auto* table = new SpyTable;
        table->ITable(enclosure, enclosure, 200, 150, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
        // The defaults must come before the rows and columns: an empty table sizes its first ones
        // from them, while later ones copy a neighbour. The second argument of AddRow and AddCol
        // is the index to insert after, and -1 puts the new ones in front.
        table->SetDefaults(kColWidth, kRowHeight);
        table->AddRow(rows, -1);
        table->AddCol(cols, -1);
        table->SetWantsClicks(true);
        table->Show();
        return table;
    }
    // The global point inside a cell of the table (10, 10 in the window).
    Point CellPoint(Point cell) const {
        Rect content;
        fWindow->GetBounds(&content);
        return Point{short(content.top + 10 + cell.v * kRowHeight + 5), short(content.left + 10 + cell.h * kColWidth + 5)};
    }
    // A click on a cell, far in time from the last, so never a double click.
    void Click(Point cell, EventModifiers modifiers = 0) {
        fWhen += 1000;
        EventRecord down{mouseDown, 0, fWhen, CellPoint(cell), modifiers};
        fDesktop->DispatchClick(&down);
        // Stored after the dispatch, so that while a click is being handled the globals still
        // describe the previous click, against which a double click is measured.
        gLastMouseDown = down;
        gLastMouseUp = EventRecord{mouseUp, 0, fWhen + 1, down.where, modifiers};
    }
    // The button held from one cell to another, as the presenter carries it.
    void DragCells(Point from, Point to, EventModifiers modifiers = 0) {
        HeadlessPresenter::Drag(CellPoint(from), CellPoint(to), modifiers);
        EventRecord down;
        // Takes the mouse-down off the event queue by its mask and leaves the rest of the drag for
        // the tracking that DispatchClick starts. A failed assertion here leaves this helper but
        // not the test that called it.
        ASSERT_TRUE(GetNextEvent(mDownMask, &down));
        // The presenter's time is replaced by the fixture's own clock, 1000 later than the last
        // click, so the drag does not count as the second half of a double click.
        down.when = fWhen += 1000;
        fDesktop->DispatchClick(&down);
    }
    // The rectangle is in cells with exclusive bottom and right: {1, 0, 2, 1} is the one cell (1,
    // 0). Without extend it replaces the selection.
    void Select(Rect cells, bool extend = false) { fTable->SelectRect(&cells, extend, false); }
    // The character passed is 0, so the table has to act on the key code alone.
    void Key(Byte keyCode) {
        EventRecord event{keyDown, keyCode, 0, Point{0, 0}, 0};
        fTable->DoKeyDown(0, keyCode, &event);
    }

    EnablingBartender fEnabling;
    TableWindow* fWindow = nullptr;
    SpyTable* fTable = nullptr;
    SelectionListener fListener;
    UInt32 fWhen = 0;
};

// --- Geometry and structure

TEST_F(TableTest, AnEmptyTableAnswersMinusOneAndAddsRowsOfTheDefaultHeight) {
    auto* empty = new SpyTable;
    empty->ITable(fWindow, fWindow, 200, 150, 220, 10, sizFIXEDLEFT, sizFIXEDTOP);
    empty->SetDefaults(55, 17);
    EXPECT_EQ(empty->GetRowHeight(0), -1);
    EXPECT_EQ(empty->GetColWidth(0), -1);
    // Filled with ones so that the zeros expected below prove GetCellRect wrote the rectangle even
    // though the cell does not exist.
    LongRect cell{1, 1, 1, 1};
    empty->GetCellRect(Point{0, 0}, &cell);
    EXPECT_EQ(EdgesOf(cell), (Edges{0, 0, 0, 0}));

    empty->AddRow(3, -1);
    EXPECT_EQ(empty->GetRowCount(), 3);
    for (short row = 0; row < 3; ++row) EXPECT_EQ(empty->GetRowHeight(row), 17) << row;
    EXPECT_EQ(empty->GetRowHeight(3), -1);
    // A count of zero or less adds nothing, wherever it is aimed.
    empty->AddRow(0, -1);
    empty->AddRow(-2, 1);
    EXPECT_EQ(empty->GetRowCount(), 3);
}

TEST_F(TableTest, NewRowsTakeTheHeightOfTheRowTheyFollow) {
    fTable->SetRowHeight(0, 30);
    fTable->SetRowHeight(2, 12);
    fTable->AddRow(1, -1); // before row 0: row 0's height
    fTable->AddRow(2, 3);  // after the old row 2, now row 3
    fTable->AddRow(1, 99); // after the last row
    std::vector<short> heights;
    for (short row = 0; row < fTable->GetRowCount(); ++row) heights.push_back(fTable->GetRowHeight(row));
    // The heights start as 30, 20, 12, 20, 20. The first insertion gives 30, 30, 20, 12, 20, 20;
    // the second puts two rows of 12 behind index 3; the third has an index past the end, is taken
    // as the last row and copies its 20.
    EXPECT_EQ(heights, (std::vector<short>{30, 30, 20, 12, 12, 12, 20, 20, 20}));
    LongRect bounds;
    fTable->GetBounds(&bounds);
    EXPECT_EQ(EdgesOf(bounds), (Edges{0, 0, 30 + 30 + 20 + 36 + 60, 4 * kColWidth}));
}

TEST_F(TableTest, PixelsFindTheirCellsUpToTheBoundsEdges) {
    // Columns now start at 0, 40, 140 and 180 and end at 220, while rows still end at 100. A start
    // edge belongs to its cell and an end edge to the next one: 139 is column 1 and 140 is column
    // 2. Past the last edge, or below zero, the answer is -1.
    fTable->SetColWidth(1, 100);
    struct Case {
        long at;
        short row, col;
    } cases[] = {{-1, -1, -1}, {0, 0, 0},   {39, 1, 0},   {40, 2, 1},  {99, 4, 1},
                 {100, -1, 1}, {139, -1, 1}, {140, -1, 2}, {219, -1, 3}, {220, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(fTable->FindRow(c.at), c.row) << c.at;
        EXPECT_EQ(fTable->FindCol(c.at), c.col) << c.at;
    }
    EXPECT_EQ(fTable->GetColStart(2), 140);
    // A row before the first starts at 0 rather than at a negative position.
    EXPECT_EQ(fTable->GetRowStart(-3), 0);

    // The right edge 9 is past the 4 columns and is cut to the table, giving 220. Rows 1 and 2
    // span 20 to 60.
    Rect cells{1, 1, 3, 9};
    LongRect pixels;
    ASSERT_TRUE(fTable->CellsToPixels(&cells, &pixels));
    EXPECT_EQ(EdgesOf(pixels), (Edges{20, 40, 60, 220}));
    Rect back;
    ASSERT_TRUE(fTable->PixelsToCells(&pixels, &back));
    // The input to CellsToPixels has exclusive ends, but PixelsToCells names the last cell itself:
    // rows 1 to 2 and columns 1 to 3. Feeding the result straight back would lose the last row and
    // column.
    EXPECT_EQ(EdgesOf(back), (Edges{1, 1, 2, 3})) << "inclusive";
    // A rectangle wholly outside fails and also zeroes the output, so the old pixels from above
    // must not survive.
    Rect outside{7, 0, 9, 2};
    EXPECT_FALSE(fTable->CellsToPixels(&outside, &pixels));
    EXPECT_EQ(EdgesOf(pixels), (Edges{0, 0, 0, 0}));
}

TEST_F(TableTest, DeletingRowsDeselectsThemAndLeavesTheRestOfTheSelectionWhereItWas) {
    Select(Rect{1, 0, 2, 1});
    Select(Rect{3, 0, 4, 1}, true);
    // The arguments are the count and the first row. Cell (1, 0) loses its selection with its row,
    // while the selection at index 3 stays at index 3, although the row that used to be there has
    // moved up to 2.
    fTable->DeleteRow(1, 1);
    EXPECT_EQ(fTable->GetRowCount(), 4);
    EXPECT_EQ(Picture(*fTable), "....\n....\n....\n#...\n") << "row 3 keeps its coordinates";
    fTable->AddRow(2, -1);
    EXPECT_EQ(fTable->GetRowCount(), 6);
    EXPECT_TRUE(fTable->IsSelected(Point{3, 0})) << "adding rows above leaves the row index";
    // Counts that run past the end are cut off: of the 6 rows, rows 4 and 5 go. The same holds for
    // 9 from row 0, and deleting from an empty table does nothing.
    fTable->DeleteRow(50, 4);
    EXPECT_EQ(fTable->GetRowCount(), 4);
    fTable->DeleteRow(9, 0);
    EXPECT_EQ(fTable->GetRowCount(), 0);
    fTable->DeleteRow(1, 0);
    EXPECT_EQ(fTable->GetRowCount(), 0);
}

TEST_F(TableTest, NextCellAndGetSelectScanRowByRow) {
    Select(Rect{2, 1, 3, 2});
    Select(Rect{4, 3, 5, 4}, true);
    Point cell{0, 0};
    ASSERT_TRUE(fTable->GetSelect(true, &cell));
    // The cell is wrapped in a rectangle so that EdgesOf can compare it.
    EXPECT_EQ(EdgesOf(Rect{cell.v, cell.h, 0, 0}), (Edges{2, 1, 0, 0}));
    // Steps past the cell just found, (2, 1). The search then covers the rest of row 2 and all of
    // row 3 before it reaches (4, 3).
    cell.h = 2;
    ASSERT_TRUE(fTable->GetSelect(true, &cell));
    EXPECT_EQ(EdgesOf(Rect{cell.v, cell.h, 0, 0}), (Edges{4, 3, 0, 0}));
    Point last{4, 3};
    EXPECT_FALSE(fTable->NextCell(true, true, &last));
    // Column 3 is the last, so moving along the row alone fails. Moving down alone succeeds from
    // the same cell and reaches row 2.
    Point end{1, 3};
    EXPECT_FALSE(fTable->NextCell(true, false, &end)) << "no wrap without vNext";
    EXPECT_TRUE(fTable->NextCell(false, true, &end));
    EXPECT_EQ(end.v, 2);
    Point outside{5, 0};
    EXPECT_FALSE(fTable->GetSelect(false, &outside));
}

// --- Selecting

TEST_F(TableTest, EverySelectOrDeselectThatTouchesTheTableBroadcastsOnce) {
    // The cases run in order on one table and each starts from the selection the last one left, so
    // they cannot be reordered freely. A notice is sent even when the selection ends up unchanged,
    // as in the second and third cases; none is sent when no cell of the table is touched.
    struct Case {
        const char* what;
        void (*act)(CTable*);
        int notices;
    } cases[] = {
        {"select", [](CTable* t) { t->SelectCell(Point{1, 1}, false, true); }, 1},
        {"select the same again", [](CTable* t) { t->SelectCell(Point{1, 1}, true, false); }, 1},
        {"deselect an unselected cell", [](CTable* t) { t->DeselectCell(Point{3, 3}, true); }, 1},
        {"deselect the selected cell", [](CTable* t) { t->DeselectCell(Point{1, 1}, false); }, 1},
        {"select outside the table", [](CTable* t) { t->SelectCell(Point{9, 9}, false, true); }, 0},
        {"deselect all of nothing", [](CTable* t) { t->DeselectAll(true); }, 0},
    };
    for (const Case& c : cases) {
        fListener.notices = 0;
        c.act(fTable);
        EXPECT_EQ(fListener.notices, c.notices) << c.what;
        EXPECT_TRUE(SpyTable::ScratchEmpty()) << c.what;
    }
}

TEST_F(TableTest, SelectionChangesShowTheirRegionsAsWholeRectanglesWherePossible) {
    // Cells switched off are shown first, then those switched on. In the diagonal move, (0, 0),
    // (0, 1) and (1, 0) go off as a ragged region; the new cells (1, 2), (2, 1) and (2, 2) are
    // ragged too, but with the staying cell (1, 1) they fill {1, 1, 3, 3}, so that is shown whole.
    struct Case {
        const char* what;
        std::vector<Rect> before; // the first replaces, the others add
        Rect select;
        bool extend;
        // In the case that is ragged both ways, the cells going off and those coming on together
        // fill {0, 0, 3, 3}. That whole square goes off, including (1, 1), which stays selected,
        // and the new rectangle then comes on over it. This works only in that order.
        std::vector<SpyTable::Shown> shown;
        const char* after;
    } cases[] = {
        {"a new cell", {}, {1, 1, 2, 2}, false, {{true, true, {1, 1, 2, 2}}}, "....\n.#..\n....\n....\n....\n"},
        {"moved diagonally: the ragged parts, the new one completed by the cell that stays",
         {{0, 0, 2, 2}},
         {1, 1, 3, 3},
         false,
         {{false, false, {0, 0, 2, 2}}, {true, true, {1, 1, 3, 3}}},
         "....\n.##.\n.##.\n....\n....\n"},
        {"ragged both ways within one rectangle: the whole and the new rectangle",
         {{0, 0, 1, 3}, {1, 0, 2, 2}, {2, 0, 3, 1}},
         {1, 1, 3, 3},
         false,
         {{false, true, {0, 0, 3, 3}}, {true, true, {1, 1, 3, 3}}},
         "....\n.##.\n.##.\n....\n....\n"},
        {"grown to a rectangle: shown whole", {{0, 0, 2, 2}}, {0, 0, 3, 3}, true, {{true, true, {0, 0, 3, 3}}},
         "###.\n###.\n###.\n....\n....\n"},
        {"shrunk inside: only the ragged rest goes off",
         {{0, 0, 3, 3}},
         {1, 1, 3, 3},
         false,
         {{false, false, {0, 0, 3, 3}}},
         "....\n.##.\n.##.\n....\n....\n"},
        {"a ragged addition beside a ragged selection stays ragged",
         {{0, 0, 1, 2}},
         {0, 1, 2, 3},
         true,
         {{true, false, {0, 1, 2, 3}}},
         "###.\n.##.\n....\n....\n....\n"},
    };
    for (const Case& c : cases) {
        fTable->DeselectAll(false);
        for (size_t i = 0; i < c.before.size(); ++i) Select(c.before[i], i > 0);
        // Building the starting selection may have left entries too, so they are dropped before
        // the one change under test.
        fTable->shown.clear();
        fTable->SelectRect(&c.select, c.extend, true);
        // An assertion rather than an expectation, because the loop below indexes both lists by
        // the same counter.
        ASSERT_EQ(fTable->shown.size(), c.shown.size()) << c.what;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(fTable->shown[i].on, c.shown[i].on) << c.what << " " << i;
            EXPECT_EQ(fTable->shown[i].rectangular, c.shown[i].rectangular) << c.what << " " << i;
            EXPECT_EQ(fTable->shown[i].cells, c.shown[i].cells) << c.what << " " << i;
        }
        EXPECT_EQ(Picture(*fTable), c.after) << c.what;
        EXPECT_TRUE(SpyTable::ScratchEmpty()) << c.what;
    }
}

TEST_F(TableTest, SelectAllIsOffForOneCellAtATimeYetTheCommandSelectsEveryCell) {
    auto enablesSelectAll = [this] {
        fEnabling.enabled.clear();
        fTable->UpdateMenus();
        // Exactly one entry is wanted, so enabling the command twice in one UpdateMenus would fail
        // as well.
        return std::count(fEnabling.enabled.begin(), fEnabling.enabled.end(), 23) == 1;
    };
    EXPECT_TRUE(enablesSelectAll());
    fTable->SetSelectionFlags(kTblSingleCell);
    EXPECT_FALSE(enablesSelectAll());
    // Sent straight to the table, past the menu that no longer offers it. DoCommand does not apply
    // the single-cell flag, so all 20 cells are selected.
    fTable->DoCommand(23);
    EXPECT_EQ(Picture(*fTable), "####\n####\n####\n####\n####\n");
}

TEST_F(TableTest, ShiftClickExtendsFromTheCornerOfTheSelectionAwayFromTheClick) {
    // The selection covers (1, 1) to (2, 2). A click at (3, 3) keeps the corner (1, 1) and spans
    // rows and columns 1 to 3. A click at (3, 0) keeps the corner (2, 2) and spans rows 2 to 3 and
    // columns 0 to 2, so row 1 drops out: the new rectangle replaces the old one.
    struct Case {
        const char* what;
        Point click;
        const char* after;
    } cases[] = {
        {"below and right: from the top-left", {3, 3}, "....\n.###\n.###\n.###\n....\n"},
        {"above and left: from the bottom-right", {0, 0}, "###.\n###.\n###.\n....\n....\n"},
        {"below but left: from the bottom-right", {3, 0}, "....\n....\n###.\n###.\n....\n"},
        {"on the top-left cell itself: from the bottom-right", {1, 1}, "....\n.##.\n.##.\n....\n....\n"},
    };
    for (const Case& c : cases) {
        Select(Rect{1, 1, 3, 3});
        Click(c.click, shiftKey);
        EXPECT_EQ(Picture(*fTable), c.after) << c.what;
    }
    fTable->DeselectAll(false);
    Click(Point{2, 2}, shiftKey);
    EXPECT_EQ(Picture(*fTable), "....\n....\n..#.\n....\n....\n") << "without a selection the cell itself";
}

TEST_F(TableTest, ClicksAndDragsFollowTheSelectionFlagsAndModifiers) {
    // Cell (4, 3) is selected before each case, so its mark in the picture tells adding from
    // replacing. With 0x0006 the press at (1, 1) drops it and the drag then adds (3, 2) to (1, 1).
    // With 0x0008 the drag fills rows 1 to 3 and columns 1 to 2. The single-cell flag overrides
    // both the dragging flag and Shift, leaving just the last cell.
    struct Case {
        const char* what;
        long flags;
        EventModifiers modifiers;
        Point from, to;
        const char* after;
    } cases[] = {
        {"a plain click replaces", 0, 0, {1, 1}, {1, 1}, "....\n.#..\n....\n....\n....\n"},
        {"a plain drag moves the one cell", 0, 0, {1, 1}, {3, 2}, "....\n....\n....\n..#.\n....\n"},
        {"click-replaces and clicks-add: the click replaces", 0x0006, 0, {1, 1}, {1, 1},
         "....\n.#..\n....\n....\n....\n"},
        {"click-replaces and clicks-add: the drag adds", 0x0006, 0, {1, 1}, {3, 2}, "....\n.#..\n....\n..#.\n....\n"},
        {"clicks add", 0x0004, 0, {1, 1}, {1, 1}, "....\n.#..\n....\n....\n...#\n"},
        {"dragging extends", 0x0008, 0, {1, 1}, {3, 2}, "....\n.##.\n.##.\n.##.\n....\n"},
        {"Command toggles a selected cell off", 0, cmdKey, {4, 3}, {4, 3}, "....\n....\n....\n....\n....\n"},
        {"Command toggles a cell on", 0, cmdKey, {0, 0}, {0, 0}, "#...\n....\n....\n....\n...#\n"},
        {"one at a time: Command selects the cell alone", kTblSingleCell, cmdKey, {0, 0}, {0, 0}, "#...\n....\n....\n....\n....\n"},
        {"one at a time drags one cell", kTblSingleCell | 0x0008, shiftKey, {0, 0}, {2, 2},
         "....\n....\n..#.\n....\n....\n"},
    };
    for (const Case& c : cases) {
        fTable->SetSelectionFlags(c.flags);
        Select(Rect{4, 3, 5, 4});
        // Equal end points mean a plain click; otherwise the button is held from one cell to the
        // other.
        if (c.from.v == c.to.v && c.from.h == c.to.h)
            Click(c.from, c.modifiers);
        else
            DragCells(c.from, c.to, c.modifiers);
        EXPECT_EQ(Picture(*fTable), c.after) << c.what;
        // The task that tracks the mouse must be gone once the button is up, or the next case
        // would start with a stale one.
        EXPECT_EQ(fTable->GetMouseTask(), nullptr) << c.what;
    }
}

TEST_F(TableTest, ATableMadeInCodeTakesClicksInsideItsScrollPaneAndOneFromATemplateAsItSays) {
    auto* scroll = new CScrollPane;
    scroll->IScrollPane(fWindow, fWindow, 100, 60, 250, 10, sizFIXEDLEFT, sizFIXEDTOP, false, false, false);
    scroll->Show();
    auto* table = new SpyTable;
    table->ITable(scroll, scroll, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    table->FitToEnclosure(true, true);
    scroll->InstallPanorama(table);
    table->SetDefaults(kColWidth, kRowHeight);
    table->AddRow(2, -1);
    table->AddCol(1, -1);
    table->Show();
    // Nothing above asks for clicks on this table, so ITable itself must have turned them on. A
    // template overrides that below.
    EXPECT_TRUE(table->GetWantsClicks());
    Rect content;
    fWindow->GetBounds(&content);
    // 35 pixels down is 25 into the table, which is row 1, and 255 across is 5 pixels into the
    // pane at 250.
    EventRecord down{mouseDown, 0, fWhen += 1000, Point{short(content.top + 10 + kRowHeight + 5), short(content.left + 255)}, 0};
    fDesktop->DispatchClick(&down);
    EXPECT_EQ(Picture(*table), ".\n#\n") << "the click selects the row under it";

    // The word at offset 4, which holds the wish for clicks, is left zero.
    std::vector<UInt8> t(68, 0);
    WriteBE16(&t[0], 1); // visible, wanting no clicks
    WriteBE16(&t[6], 100);
    WriteBE16(&t[8], 100);
    WriteBE16(&t[30], 1); // scales
    WriteBE16(&t[32], 1);
    auto* fromTemplate = new CTable;
    fromTemplate->IViewTemp(fWindow, fWindow, reinterpret_cast<const char*>(t.data()));
    EXPECT_FALSE(fromTemplate->GetWantsClicks()) << "the template's own flag";
}

TEST_F(TableTest, AClickBelowTheCellsDeselectsAllAndADoubleClickSendsItsCommand) {
    // Records each command before passing it on, so the table still carries it out.
    struct CommandTable : SpyTable {
        void DoCommand(long command) override {
            commands.push_back(command);
            SpyTable::DoCommand(command);
        }
        std::vector<long> commands;
    };
    fTable->SetRowHeight(4, 10); // the cells end 10 pixels above the pane's bottom
    Select(Rect{0, 0, 2, 2});
    // The point lies 105 pixels down in the table, while the cells now end at 4 × 20 + 10 = 90.
    // The pane is 150 high, so the table still receives the click.
    Click(Point{5, 0});
    EXPECT_EQ(Picture(*fTable), "....\n....\n....\n....\n....\n");

    fTable->SetSelectionFlags(0);
    auto* commands = new CommandTable;
    commands->ITable(fWindow, fWindow, 100, 100, 250, 10, sizFIXEDLEFT, sizFIXEDTOP);
    commands->AddRow(2, -1);
    commands->AddCol(1, -1);
    commands->SetWantsClicks(true);
    commands->Show();
    commands->SetDblClickCmd(1234);
    Rect content;
    fWindow->GetBounds(&content);
    // Two clicks on one spot, 5 ticks apart. The first is 1000 after the last click and so starts
    // a new count. fWhen itself is not advanced here, so a Click added after this loop would
    // repeat the first one's time.
    for (UInt32 when : {fWhen + 1000, fWhen + 1005}) {
        EventRecord down{mouseDown, 0, when, Point{short(content.top + 15), short(content.left + 255)}, 0};
        fDesktop->DispatchClick(&down); // as the switchboard does: the mouse-down kept, in window coordinates
        gLastMouseDown = down;
        gLastMouseUp = EventRecord{mouseUp, 0, when + 1, down.where, 0};
    }
    EXPECT_EQ(gClicks, 2);
    // The first click selects without sending anything; the command goes out once, with the
    // second.
    EXPECT_EQ(commands->commands, (std::vector<long>{1234}));
}

// --- Drawing

TEST_F(TableTest, SelectedCellsShowInTheHiliteColourOnlyWhileActiveBetweenGridLinesAndTexts) {
    Pattern black;
    fTable->SetColBorders(1, patCopy, GetQDGlobalsBlack(&black));
    fTable->SelectCell(Point{1, 1}, false, false);
    fWindow->Update();
    CGrafPtr port = GetWindowPort(fWindow->GetMacWindow());
    // Pixel positions below are in window coordinates, so the port and its origin are set first.
    // Drawing can change both, which is why this is repeated after the second update.
    SetPort(port);
    SetOrigin(0, 0);
    auto same = [](RGBColor a, RGBColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    // Counts pixels whose red part is below half. The right and bottom limits are exclusive.
    auto darkPixels = [port](short left, short top, short right, short bottom) {
        int dark = 0;
        for (short v = top; v < bottom; ++v)
            for (short h = left; h < right; ++h) dark += GetPortPixel(port, h, v).red < 0x8000;
        return dark;
    };
    RGBColor hilite, white{0xFFFF, 0xFFFF, 0xFFFF};
    LMGetHiliteRGB(&hilite);
    // Cell (1, 1) covers 50..90 across and 30..50 down in the window.
    EXPECT_TRUE(same(GetPortPixel(port, 87, 48), hilite));
    EXPECT_TRUE(same(GetPortPixel(port, 47, 48), white)) << "cell (1, 0)";
    // Column 1 starts at 10 + 40 = 50, and the line takes that first pixel. The text counts below
    // therefore start one pixel further in, at 51.
    EXPECT_TRUE(same(GetPortPixel(port, 50, 15), RGBColor{0, 0, 0})) << "the line before column 1";
    EXPECT_TRUE(same(GetPortPixel(port, 10, 15), white)) << "no line before column 0";
    EXPECT_GT(darkPixels(51, 31, 90, 50), 5) << "the selected cell's text";
    EXPECT_GT(darkPixels(11, 11, 50, 30), 5) << "cell (0, 0)'s text";

    fWindow->Deactivate();
    fTable->Refresh();
    fWindow->Update();
    SetPort(port);
    SetOrigin(0, 0);
    EXPECT_TRUE(same(GetPortPixel(port, 87, 48), white)) << "an inactive table shows no selection";
}

// --- Keys

TEST_F(TableTest, ArrowsMoveASingleCellSelectionAndStartFromTheFirstCell) {
    struct Case {
        const char* what;
        Rect before;
        Byte key;
        const char* after;
    } cases[] = {
        {"nothing selected: the first cell", {0, 0, 0, 0}, 125, "#...\n....\n....\n....\n....\n"},
        {"down", {1, 1, 2, 2}, 125, "....\n....\n.#..\n....\n....\n"},
        {"left", {1, 1, 2, 2}, 123, "....\n#...\n....\n....\n....\n"},
        {"up off the table: nothing", {0, 1, 1, 2}, 126, ".#..\n....\n....\n....\n....\n"},
        {"two cells: ignored", {1, 1, 2, 3}, 124, "....\n.##.\n....\n....\n....\n"},
    };
    for (const Case& c : cases) {
        fTable->DeselectAll(false);
        // An empty rectangle stands for no selection at all.
        if (!EmptyRect(&c.before)) Select(c.before);
        Key(c.key);
        EXPECT_EQ(Picture(*fTable), c.after) << c.what;
    }
    auto* empty = new SpyTable;
    empty->ITable(fWindow, fWindow, 100, 100, 250, 10, sizFIXEDLEFT, sizFIXEDTOP);
    EventRecord event{keyDown, 125, 0, Point{0, 0}, 0};
    empty->DoKeyDown(0, 125, &event);
    EXPECT_TRUE(EmptyRgn(empty->GetSelection())) << "a table without cells selects nothing";
}

TEST_F(TableTest, ScrollingToTheSelectionBringsItsCellsIntoTheFrame) {
    auto* scroll = new CScrollPane;
    scroll->IScrollPane(fWindow, fWindow, 100, 60, 250, 10, sizFIXEDLEFT, sizFIXEDTOP, false, false, false);
    scroll->Show();
    auto* table = MakeTable(scroll, 20, 1);
    table->FitToEnclFrame(true, true);
    scroll->InstallPanorama(table);
    short hStep, vStep;
    scroll->GetSteps(&hStep, &vStep);
    EXPECT_EQ(vStep, kRowHeight) << "the scroll pane steps by rows";
    short hSpan, vSpan;
    table->GetFrameSpan(&hSpan, &vSpan);
    table->SelectCell(Point{10, 0}, false, false);
    table->ScrollToSelection();
    LongPt position;
    table->GetPosition(&position);
    // Row 10 ends at 220, so the table moves just far enough to put that edge on the frame's
    // bottom. With a span of 60, the position would be 160.
    EXPECT_EQ(position.v, 11 * kRowHeight - vSpan);
    table->SelectCell(Point{2, 0}, false, false);
    table->ScrollToSelection();
    table->GetPosition(&position);
    // Row 2 now lies above the frame, so its top edge, 40, goes to the frame's top instead.
    EXPECT_EQ(position.v, 2 * kRowHeight);
}

// --- Focus border

TEST_F(TableTest, TheScrollPaneWearsAFocusBorderWhileTheTableIsTheGopher) {
    auto* scroll = new CScrollPane;
    scroll->IScrollPane(fWindow, fWindow, 100, 60, 250, 10, sizFIXEDLEFT, sizFIXEDTOP, false, false, false);
    scroll->Show();
    // A border of the scroll pane's own, different from the focus border, so that its return can
    // be recognised by its flags.
    auto* own = new CPaneBorder(CPaneBorder::kBorderTop);
    scroll->SetBorder(own);
    auto* table = MakeTable(scroll, 3, 1);
    scroll->InstallPanorama(table);
    // Must be on before the table becomes the gopher. The border is then put on the enclosing
    // scroll pane, not on the table.
    table->SetDrawActiveBorder(true);

    ASSERT_TRUE(table->BecomeGopher(true));
    CPaneBorder* focus = scroll->GetBorder();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->GetBorderFlags(), CPaneBorder::kBorderFrame);
    short h, v;
    focus->GetPenSize(&h, &v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 2);
    Rect margin;
    focus->GetMargin(&margin);
    EXPECT_EQ(EdgesOf(margin), (Edges{-1, -1, 1, 1}));

    ASSERT_TRUE(fTable->BecomeGopher(true)); // the first table resigns the keyboard
    ASSERT_NE(scroll->GetBorder(), nullptr);
    EXPECT_EQ(scroll->GetBorder()->GetBorderFlags(), CPaneBorder::kBorderTop) << "the scroll pane's own border again";
}

// --- Templates

TEST_F(TableTest, ATemplateGivesCountsSizesFlagsCommandAndBorders) {
    // The template is 68 big-endian bytes, and what is not written stays zero.
    std::vector<UInt8> t(68, 0);
    WriteBE16(&t[0], 1); // visible
    WriteBE16(&t[2], 1); // active
    WriteBE16(&t[4], 1); // wants clicks
    WriteBE16(&t[6], 200);
    WriteBE16(&t[8], 100);
    WriteBE16(&t[10], 250);
    WriteBE16(&t[12], 10);
    WriteBE16(&t[18], 1);
    WriteBE16(&t[30], 1); // scales
    WriteBE16(&t[32], 1);
    WriteBE16(&t[38], 3);   // rows
    WriteBE16(&t[40], 0);   // default row height: computed
    WriteBE16(&t[42], 2);   // columns
    WriteBE16(&t[44], 70);  // column width
    WriteBE32(&t[46], 0x0005);
    WriteBE32(&t[50], 'Dbl!');
    WriteBE16(&t[54], 1);
    WriteBE16(&t[56], 2); // row borders 2 wide, pattern black
    WriteBE16(&t[58], patCopy);
    auto* table = new CTable;
    table->IViewTemp(fWindow, fWindow, reinterpret_cast<const char*>(t.data()));
    EXPECT_EQ(table->GetRowCount(), 3);
    EXPECT_EQ(table->GetColCount(), 2);
    EXPECT_EQ(table->GetColWidth(1), 70);
    EXPECT_GT(table->GetRowHeight(2), 10) << "the font's line height";
    EXPECT_EQ(table->GetSelectionFlags(), 0x0005);
    EXPECT_EQ(table->GetDblClickCmd(), 'Dbl!');
    EXPECT_TRUE(table->GetDrawActiveBorder());
    LongRect bounds;
    table->GetBounds(&bounds);
    // Two columns of 70 make 140; the pane's width of 200 plays no part.
    EXPECT_EQ(bounds.right, 140) << "the bounds follow the cells";
}

// --- Printing

TEST_F(TableTest, PageBreaksFallAtCellEdgesAndInsideCellsWiderThanThePage) {
    fTable->SetColWidth(1, 300);
    fTable->SetColWidth(2, 100);
    fTable->SetColWidth(3, 100);
    fTable->AddRow(5, 4); // 10 rows of 20
    BreakPrinter printer;
    fTable->Paginate(&printer, 200, 50);
    // Column edges are 40, 340, 440 and 540. Column 1 does not fit beside column 0, so the page
    // ends at 40. It is also wider than a page and is cut at 240; its remaining 100 pixels and
    // column 2 fill exactly 200, up to 440.
    EXPECT_EQ(printer.across, (std::vector<long>{40, 240, 440, 540})) << "one page inside the wide column";
    // A page of 50 holds two whole rows of 20, so breaks fall at each 40 rather than each 50.
    EXPECT_EQ(printer.down, (std::vector<long>{40, 80, 120, 160, 200}));

    fTable->SetColWidth(0, 700);
    fTable->Paginate(&printer, 200, 50);
    // Column 0 is cut at 200, 400 and 600. Its last 100 pixels cannot share a page with the 300 of
    // column 1, so the page ends at 700, and the same rule then gives 900, 1100 and 1200.
    EXPECT_EQ(printer.across, (std::vector<long>{200, 400, 600, 700, 900, 1100, 1200}));

    auto* empty = new CTable;
    empty->ITable(fWindow, fWindow, 100, 100, 250, 10, sizFIXEDLEFT, sizFIXEDTOP);
    empty->Paginate(&printer, 200, 50);
    // The printer still held the breaks of the previous run, so empty lists show that a table
    // without cells resets it too.
    EXPECT_TRUE(printer.across.empty());
    EXPECT_FALSE(printer.HavePagination());
}

} // namespace

// Dragging a list's rows: the delayed selection of a click that was no drag,
// reordering by dropping the rows back into their own list, refusing rows
// that another list or another program offers, and the trash.
#include "tests/framework/ArrayPaneFixture.h"

#include "carbon/drag/Drag.h"
#include "carbon/drawing/Inversion.h"
#include "src/framework/drag/CDragTask.h"
#include "src/framework/drag/CPaneCatcher.h"

#include <gtest/gtest.h>

namespace arraypanes {
namespace {

class ArrayPaneDrag : public ArrayPaneTest {
protected:
    // The h argument places a second list beside the first: lists are 200 pixels wide, so one at
    // 10 ends at 210 and another fits at 230.
    NameList* FiveNames(CWindow* window, short h = 10) { return List(window, {"a", "b", "c", "d", "e"}, h); }
};

TEST_F(ArrayPaneDrag, AClickOnOneRowOfASelectionSelectsItAloneAfterTheDoubleClickTime) {
    struct Case {
        const char* what;
        EventModifiers modifiers;
        bool secondClick;
        std::vector<short> atOnce;
        // An empty list here means that the selection stays as it was at once.
        std::vector<short> later;
    };
    const Case cases[] = {
        {"a plain click", 0, false, {1, 2, 3}, {2}},
        {"Command toggles the row at once, and nothing follows", cmdKey, false, {1, 3}, {1, 3}},
        {"Shift: nothing follows", shiftKey, false, {1, 2, 3}, {}},
        {"a double click", 0, true, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameList* list = FiveNames(DocumentWindow());
        SelectRows(list, {1, 2, 3});
        // The click lands right of the title text, on a row that is already selected. A plain
        // click must leave all three rows selected for now, since it might be the start of a drag.
        HeadlessPresenter::Click(RowPoint(list, 2, false), c.modifiers);
        RunEvents();
        EXPECT_EQ(SelectedRows(list), c.atOnce);
        if (c.secondClick) {
            // Two ticks keep the second click within the double-click time, so it cancels the
            // delayed selection and rows 1 to 3 stay selected.
            fClock.Advance(2 * kTick);
            HeadlessPresenter::Click(RowPoint(list, 2, false));
            RunEvents();
        }
        // Waits two ticks longer than the double-click time, so a selection that was put off has
        // happened by now.
        Wait(GetDblTime() + 2);
        EXPECT_EQ(SelectedRows(list), c.later.empty() ? c.atOnce : c.later);
    }
}

TEST_F(ArrayPaneDrag, RowsDroppedBackIntoTheirListMoveThereAndStaySelected) {
    struct Case {
        const char* what;
        std::vector<short> selected;
        short dropRow;
        // A drop in the upper half of a row goes before it and one in the lower half after it, so
        // 0.8 in row 2 means position 3.
        double down; // where in the row the drop falls
        std::vector<std::string> names;
        std::vector<short> after;
    };
    // In the first case b and e are lifted out, leaving a, c, d. Position 3 lay after a, b, c, and
    // with b gone that is after c, so the result is a, c, b, e, d with rows 2 and 3 selected.
    const Case cases[] = {
        {"rows 1 and 4 at 3", {1, 4}, 2, 0.8, {"a", "c", "b", "e", "d"}, {2, 3}},
        {"rows 0 and 1 at the end", {0, 1}, 4, 0.8, {"c", "d", "e", "a", "b"}, {3, 4}},
        {"row 1 at 4", {1}, 3, 0.8, {"a", "c", "d", "b", "e"}, {3}},
        {"row 3 at the top", {3}, 0, 0.2, {"d", "a", "b", "c", "e"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameList* list = FiveNames(DocumentWindow());
        Listener listener;
        listener.DependUpon(list);
        SelectRows(list, c.selected);
        // Selecting the rows may have broadcast changes of its own; only those of the drag are to
        // be checked.
        listener.reasons.clear();
        HeadlessPresenter::DragAlong({RowPoint(list, c.selected[0]), RowPoint(list, c.dropRow, true, c.down)});
        RunEvents();
        EXPECT_EQ(NamesOf(list->GetArray()), c.names);
        EXPECT_EQ(SelectedRows(list), c.after);
        ASSERT_FALSE(listener.reasons.empty());
        EXPECT_EQ(listener.reasons.front(), CDraggableArrayPane::kMoveBegins);
        // The move is reported as ended before the new selection is, so a listener that hears of
        // the selection finds the rows already in place.
        std::vector<ChangeReason> last(listener.reasons.end() - 2, listener.reasons.end());
        EXPECT_EQ(last, (std::vector<ChangeReason>{CDraggableArrayPane::kMoveEnds, CTable::kSelectionChanged}));
    }
}

TEST_F(ArrayPaneDrag, RowsDroppedOnThemselvesChangeNothing) {
    // The two heights give positions 2 and 3, the gaps just above and just below row 2; putting
    // the row into either one leaves the order as it was.
    for (double down : {0.2, 0.8}) {
        SCOPED_TRACE(down);
        NameList* list = FiveNames(DocumentWindow());
        Listener listener;
        listener.DependUpon(list);
        SelectRows(list, {2});
        listener.reasons.clear();
        // The drag starts on the title text and ends right of it, so the mouse does travel
        // although it stays in the same row.
        HeadlessPresenter::DragAlong({RowPoint(list, 2, true, 0.5), RowPoint(list, 2, false, down)});
        RunEvents();
        EXPECT_EQ(NamesOf(list->GetArray()), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
        EXPECT_EQ(SelectedRows(list), std::vector<short>{2});
        // Not even kMoveBegins is sent, so listeners see no empty move.
        EXPECT_TRUE(listener.reasons.empty());
    }
}

// A list takes back only its own rows, and only from a drag this program
// made: a 'CELL' from another list, or from elsewhere naming this very list,
// is neither moved nor handed on as a drop.
TEST_F(ArrayPaneDrag, ACellFlavourFromAnotherListOrFromOutsideIsRefused) {
    // The window is 460 pixels wide, enough for the second list, which ends at 430.
    CWindow* window = DocumentWindow(Rect{100, 100, 300, 560});
    NameList* source = FiveNames(window);
    NameList* target = FiveNames(window, 230);
    Listener drops;
    drops.DependUpon(target);
    SelectRows(source, {1});
    SelectRows(target, {3});

    HeadlessPresenter::DragAlong({RowPoint(source, 1), RowPoint(target, 0, true, 0.2)});
    RunEvents();

    DragRef foreign = nullptr;
    ASSERT_EQ(NewDrag(&foreign), noErr);
    UInt8 bytes[CDraggableArrayPane::kCellFlavorSize];
    // Names row 3 with the target's own identity, so only the drag's origin tells it from a real
    // one. If it were accepted, d would move to the top.
    CDraggableArrayPane::EncodeCell(Point{3, 0}, target->GetDragIdentity(), bytes);
    ASSERT_EQ(AddDragItemFlavor(foreign, 3, CDraggableArrayPane::kCellFlavor, bytes, sizeof bytes, 0), noErr);
    HeadlessPresenter::DragIn(foreign, {RowPoint(target, 0, true, 0.2)});
    RunEvents();
    fApplication->Process1Event();
    DisposeDrag(foreign);

    const std::vector<std::string> unchanged{"a", "b", "c", "d", "e"};
    EXPECT_EQ(NamesOf(source->GetArray()), unchanged);
    EXPECT_EQ(NamesOf(target->GetArray()), unchanged);
    EXPECT_EQ(SelectedRows(target), std::vector<short>{3});
    // Neither drag may reach the target's listeners as an ordinary drop.
    for (ChangeReason r : drops.reasons) EXPECT_NE(r, CPaneCatcher::kDropChange);
}

TEST_F(ArrayPaneDrag, TheInsertionBarFollowsTheDragBetweenRows) {
    NameList* list = FiveNames(DocumentWindow());
    CArrayPaneCatcher* catcher = fCatchers.back().get();
    struct Case {
        short row;
        double down;
        long position;
    };
    // Positions count the gaps between rows, so five rows have positions 0 to 5. Row 0 gives 0 at
    // 0.2 but 1 at 0.6, and the lower part of row 4 gives 5, after the last row.
    const Case cases[] = {{0, 0.2, 0}, {0, 0.6, 1}, {2, 0.4, 2}, {4, 0.9, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " at " + std::to_string(c.down));
        DragRef drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        ASSERT_EQ(SetDragMouse(drag, RowPoint(list, c.row, true, c.down)), noErr);
        EXPECT_EQ(catcher->FindInsertionPosition(drag), c.position);
        DisposeDrag(drag);
    }
}

TEST_F(ArrayPaneDrag, EachSelectedRowIsADragItemOutlinedWhereItLies) {
    NameList* list = FiveNames(DocumentWindow());
    SelectRows(list, {1, 3});
    EventRecord down{mouseDown, 0, 0, RowPoint(list, 1), 0};
    CDragTask task(down);
    list->Prepare();
    list->AddDragFlavors(task);
    list->GetDragRegion(task);
    DragRef drag = task.GetDragReference();
    UInt16 items = 0;
    ASSERT_EQ(CountDragItems(drag, &items), noErr);
    EXPECT_EQ(items, 2);
    Rect content;
    GetWindowBounds(list->GetWindow()->GetMacWindow(), kWindowContentRgn, &content);
    for (short row : {1, 3}) {
        SCOPED_TRACE(row);
        ItemReference item = list->GetCellDragItemRef(Point{row, 0});
        LongRect pixels;
        list->GetCellRect(Point{row, 0}, &pixels);
        Rect expected;
        list->FrameToWindR(&pixels, &expected);
        // The cell's rectangle goes from the list's coordinates to the window's and then, by the
        // content's corner, to global ones, in which the drag keeps its item bounds.
        OffsetRect(&expected, content.left, content.top);
        Rect bounds{};
        ASSERT_EQ(GetDragItemBounds(drag, item, &bounds), noErr);
        EXPECT_EQ((std::vector<short>{bounds.top, bounds.left, bounds.bottom, bounds.right}),
                  (std::vector<short>{expected.top, expected.left, expected.bottom, expected.right}));
        UInt8 bytes[CDraggableArrayPane::kCellFlavorSize]{};
        // Goes in as the room in the buffer and comes back as the number of bytes copied, which
        // DecodeCell then takes as the length.
        Size size = sizeof bytes;
        ASSERT_EQ(GetFlavorData(drag, item, CDraggableArrayPane::kCellFlavor, bytes, &size, 0), noErr);
        Point cell{};
        UInt32 identity = 0;
        ASSERT_TRUE(CDraggableArrayPane::DecodeCell(bytes, size, &cell, &identity));
        EXPECT_EQ(cell.v, row);
        EXPECT_EQ(identity, list->GetDragIdentity());
    }
}

// The insertion bar and the drag hilite draw between the list's rows during
// the drag; once the drop is done, a redraw of the whole list still reaches
// its top row.
TEST_F(ArrayPaneDrag, AfterADropTheWholeListRedrawsDownFromItsTopRow) {
    struct Case {
        const char* what;
        bool fromOutside;
        short dropRow;
    };
    const Case cases[] = {
        {"its own row moved", false, 1},
        {"a file from outside", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWindow* window = DocumentWindow();
        NameList* list = FiveNames(window);
        const OSType flavors[] = {CDraggableArrayPane::kCellFlavor, typeFileURL};
        // The catcher must take file URLs as well as rows, or the file from outside would not
        // count as a drop.
        fCatchers.back()->AcceptFlavors(flavors, 2);
        RunEvents();
        if (c.fromOutside) {
            DragRef drag = nullptr;
            ASSERT_EQ(NewDrag(&drag), noErr);
            const char url[] = "file:///tmp/dropped";
            // The length leaves out the terminating zero, which is not part of the URL.
            ASSERT_EQ(AddDragItemFlavor(drag, 1, typeFileURL, url, Size(sizeof url - 1), 0), noErr);
            EXPECT_EQ(HeadlessPresenter::DragIn(drag, {RowPoint(list, c.dropRow, true, 0.3)}), noErr);
            DisposeDrag(drag);
        } else {
            SelectRows(list, {4});
            HeadlessPresenter::DragAlong({RowPoint(list, 4), RowPoint(list, c.dropRow, true, 0.3)});
        }
        RunEvents();

        // Selecting the top row fills it with the hilite colour, which makes it easy to tell
        // whether the row was redrawn.
        SelectRows(list, {0});
        list->Refresh();
        RunEvents();
        // A point right of the title text, where no letter can cover the hilite colour.
        Point top = RowPoint(list, 0, false);
        Rect content;
        GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
        // Sets the port's origin to the content's top-left corner, so the global point less that
        // corner gives the pixel to read.
        window->Prepare();
        RGBColor pixel = GetPortPixel(GetWindowPort(window->GetMacWindow()), short(top.h - content.left),
                                      short(top.v - content.top));
        RGBColor hilite;
        LMGetHiliteRGB(&hilite);
        EXPECT_EQ((std::vector<UInt16>{pixel.red, pixel.green, pixel.blue}),
                  (std::vector<UInt16>{hilite.red, hilite.green, hilite.blue}));
    }
}

TEST_F(ArrayPaneDrag, RowsDraggedToTheTrashAreCleared) {
    NameList* list = FiveNames(DocumentWindow());
    SelectRows(list, {1, 2});
    // The drag ends at global (20, 20), outside the window, whose content starts at (100, 100).
    HeadlessPresenter::DragAlong({RowPoint(list, 1), Point{20, 20}}, true);
    RunEvents();
    // Both rows go with a single command, which NameList records before passing it on.
    EXPECT_EQ(list->commands, std::vector<long>{CDraggableArrayPane::kTrashCommand});
}

} // namespace
} // namespace arraypanes

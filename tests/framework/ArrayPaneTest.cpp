// Array panes following their arrays, the selection summaries of draggable
// lists, deferred updates, the reordering routine and how a 'CELL' flavour
// names its pane.
#include "tests/framework/ArrayPaneFixture.h"

#include "src/foundation/core/LException.h"
#include "src/framework/tables/StDeferredArrayPaneUpdate.h"
#include "src/framework/text/CColorTextEnvirons.h"

#include <gtest/gtest.h>

namespace arraypanes {
namespace {

// Checks that the rows of a table stay in step with the array it shows. An array tells its
// dependents of a change, the pane turns that into rows added or removed, and the tests read the
// outcome from row counts, row heights and selections. Rows count from 0 and array elements from
// 1, so row r shows element r + 1. The second argument of SetArray says whether the pane owns the
// array; where it is false for a real array, the test keeps or deletes that array itself. Other
// tests cover draggable lists, the moving of elements within a plain array and the bytes that name
// a dragged cell.
class ArrayPaneFollowing : public ArrayPaneTest {
protected:
    // The window is passed both as first and second argument, and the width of 200 is the number
    // the column test starts from.
    CArrayPane* Pane(CWindow* window) {
        auto* pane = new CArrayPane;
        pane->IArrayPane(window, window, 200, 160, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
        return pane;
    }
    // Reads as many heights as there are rows, so comparing the vectors checks the number of rows
    // along with their order.
    static std::vector<short> Heights(CTable* table) {
        std::vector<short> heights;
        for (short r = 0; r < table->GetRowCount(); ++r) heights.push_back(table->GetRowHeight(r));
        return heights;
    }
};

TEST_F(ArrayPaneFollowing, ANewArrayTrimsOrExtendsTheRowsAtTheEnd) {
    struct Case {
        const char* what;
        int before;
        int after;
        std::vector<short> selectedAfter;
    };
    // Rows 1 and 6 are selected before the new array comes.
    const Case cases[] = {
        {"8 rows, 5 elements: rows 5 to 7 go with their selection", 8, 5, {1}},
        {"2 rows, 5 elements: rows 2 to 4 come after row 1", 2, 5, {1}},
        {"as many elements as rows", 8, 8, {1, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArrayPane* pane = Pane(DocumentWindow());
        pane->SetArray(MakeNames(std::vector<std::string>(size_t(c.before), "x")), true);
        pane->SelectCell(Point{1, 0}, true, false);
        // Adds to the selection of row 1 instead of replacing it, as the case with 8 rows before
        // and after shows with {1, 6}. In the case that starts with 2 rows there is no row 6 to
        // select.
        pane->SelectCell(Point{6, 0}, true, false);
        pane->SetArray(MakeNames(std::vector<std::string>(size_t(c.after), "y")), true);
        EXPECT_EQ(pane->GetRowCount(), c.after);
        EXPECT_EQ(pane->GetColCount(), 1);
        std::vector<short> selected;
        for (short r = 0; r < pane->GetRowCount(); ++r)
            if (pane->IsSelected(Point{r, 0})) selected.push_back(r);
        EXPECT_EQ(selected, c.selectedAfter);
    }
}

TEST_F(ArrayPaneFollowing, AReplacedArrayItDoesNotOwnLivesOnUnobserved) {
    CArrayPane* pane = Pane(DocumentWindow());
    std::unique_ptr<CArray> first(MakeNames({"a", "b"}));
    pane->SetArray(first.get(), false);
    pane->SetArray(MakeNames({"c"}), true);
    Name n{};
    // The replaced array goes from 2 names to 3 and back to 2. Had the pane kept listening, its
    // single row for "c" would have been joined by others or removed; had it deleted the array,
    // these calls would use freed memory.
    first->Add(&n);
    first->DeleteItem(1);
    EXPECT_EQ(NamesOf(first.get()).size(), 2u);
    EXPECT_EQ(pane->GetRowCount(), 1);
}

TEST_F(ArrayPaneFollowing, ArrayNoticesBecomeRowChangesAtTheirPlace) {
    // Rows of heights h, 25, h: a new row takes the height of the row it
    // follows (the first row's at the top), so the heights show where it went.
    struct Case {
        const char* what;
        void (*change)(CArray*);
        std::vector<short> heights; // 0 stands for the default height
    };
    // Inserting at index 3 makes the new element row 2, right after the row of height 25, so h,
    // 25, h becomes h, 25, 25, h. Moving element 1 to 3 changes what the rows show but not the
    // rows, so the 25 stays at row 1.
    const Case cases[] = {
        {"insert at index 1: a row at the top",
         [](CArray* a) {
             Name n{};
             a->InsertAtIndex(&n, 1);
         },
         {0, 0, 25, 0}},
        {"insert at index 3: after row 1",
         [](CArray* a) {
             Name n{};
             a->InsertAtIndex(&n, 3);
         },
         {0, 25, 25, 0}},
        {"delete index 2: row 1 goes", [](CArray* a) { a->DeleteItem(2); }, {0, 0}},
        {"move 1 to 3: rows stay", [](CArray* a) { a->MoveItemToIndex(1, 3); }, {0, 25, 0}},
        {"contents changed: rows stay",
         [](CArray* a) {
             Name n{};
             a->SetArrayItem(&n, 2);
         },
         {0, 25, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArrayPane* pane = Pane(DocumentWindow());
        pane->SetArray(MakeNames({"a", "b", "c"}), true);
        // The default height is read before row 1 is changed. The cases can tell the rows apart
        // only while this default is not 25 itself.
        short h = pane->GetRowHeight(0);
        pane->SetRowHeight(1, 25);
        c.change(pane->GetArray());
        std::vector<short> expected;
        for (short e : c.heights) expected.push_back(e ? e : h);
        EXPECT_EQ(Heights(pane), expected);
    }
}

TEST_F(ArrayPaneFollowing, NoticesOfAnotherCollaboratorChangeNoRows) {
    CArrayPane* pane = Pane(DocumentWindow());
    pane->SetArray(MakeNames({"a", "b"}), true);
    std::unique_ptr<CArray> other(MakeNames({"x"}));
    // The pane now hears a second array as well. If it took those notices for its own array's, it
    // would end with 2 + 1 - 1 - 1 = 1 row instead of 2.
    pane->DependUpon(other.get());
    Name n{};
    other->Add(&n);
    other->DeleteItem(1);
    other->DeleteItem(1);
    EXPECT_EQ(pane->GetRowCount(), 2);
}

// An array deleted by its owner while a pane shows it leaves the pane
// without the array and without rows, never with a pointer to freed memory.
TEST_F(ArrayPaneFollowing, AnArrayDeletedByItsOwnerIsForgotten) {
    CArrayPane* pane = Pane(DocumentWindow());
    auto* array = MakeNames({"a", "b", "c"});
    pane->SetArray(array, false);
    delete array;
    EXPECT_EQ(pane->GetArray(), nullptr);
    EXPECT_EQ(pane->GetRowCount(), 0);
    // After losing its array the pane must still accept a new one, without touching the old
    // pointer on the way.
    pane->SetArray(MakeNames({"d"}), true);
    EXPECT_EQ(pane->GetRowCount(), 1);
}

TEST_F(ArrayPaneFollowing, TheListLookIsTheApplicationFontAt10PointsOnTheSystemsOwnColours) {
    CWindow* window = DocumentWindow();
    CArrayPane* pane = Pane(window);
    EXPECT_FALSE(pane->HasClassicLook());
    auto* environs = dynamic_cast<CColorTextEnvirons*>(pane->GetEnvirons());
    ASSERT_NE(environs, nullptr);
    TextInfoRec info{};
    environs->GetTextInfo(&info);
    // Number 1 is QuickDraw's applFont, the application font.
    EXPECT_EQ(info.fontNumber, 1);
    EXPECT_EQ(info.theSize, 10);
    EXPECT_EQ(info.theStyle, 0);
    // Both flags start as true, so a false afterwards can come only from GetColorInfo. The colours
    // themselves are not looked at.
    bool foreUsed = true, backUsed = true;
    RGBColor fore, back;
    environs->GetColorInfo(&foreUsed, &backUsed, &fore, &back);
    EXPECT_FALSE(foreUsed);
    EXPECT_FALSE(backUsed);
}

TEST_F(ArrayPaneFollowing, TheOneColumnKeepsThePanesWidth) {
    CArrayPane* pane = Pane(DocumentWindow());
    EXPECT_EQ(pane->GetColWidth(0), 200);
    // The rectangle holds changes to the edges in the order top, left, bottom, right: moving the
    // right edge by 40 makes the width 200 + 40 = 240.
    Rect grow{0, 0, 0, 40};
    pane->ChangeSize(&grow, false);
    EXPECT_EQ(pane->GetColWidth(0), 240);
    // With a second column the first no longer follows the pane, so taking 100 off the pane leaves
    // it at 240 and not at 140.
    pane->AddCol(1, 0);
    Rect shrink{0, 0, 0, -100};
    pane->ChangeSize(&shrink, false);
    EXPECT_EQ(pane->GetColWidth(0), 240);
}

// --- Draggable lists

TEST_F(ArrayPaneTest, SelectionSummariesDescribeTheSelectedRows) {
    struct Case {
        std::vector<short> rows;
        short count;
        short first;
        short last;
        std::vector<SInt32> list;
    };
    // First and last are rows, with -1 for no selection, while the list holds array indexes, so
    // rows 0, 3 and 4 come out as 1, 4 and 5. The count is 2 for those three rows just as it is
    // for two; code that needs the number of selected rows must take it from the built list.
    const Case cases[] = {
        {{}, 0, -1, -1, {}},
        {{2}, 1, 2, 2, {3}},
        {{1, 2}, 2, 1, 2, {2, 3}},
        {{0, 3, 4}, 2, 0, 4, {1, 4, 5}},
    };
    NameList* list = List(DocumentWindow(), {"a", "b", "c", "d", "e"});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rows));
        // One list serves all the cases, so selecting rows has to replace what the case before had
        // selected.
        SelectRows(list, c.rows);
        EXPECT_EQ(list->CountSelectedCells(), c.count);
        EXPECT_EQ(list->GetFirstSelection(), c.first);
        EXPECT_EQ(list->GetLastSelection(), c.last);
        CArray indexes(sizeof(SInt32), 4);
        list->BuildSelectionList(indexes);
        std::vector<SInt32> got;
        for (long i = 1; i <= indexes.GetNumItems(); ++i) {
            SInt32 index = 0;
            indexes.GetArrayItem(&index, i);
            got.push_back(index);
        }
        EXPECT_EQ(got, c.list);
    }
}

TEST_F(ArrayPaneTest, ANewArrayStartsAListUnselected) {
    NameList* list = List(DocumentWindow(), {"a", "b", "c"});
    SelectRows(list, {0, 2});
    // Rows 0 and 2 still exist among the four new ones, yet their selection goes. A plain
    // CArrayPane keeps the selection of rows that survive, as
    // ANewArrayTrimsOrExtendsTheRowsAtTheEnd shows.
    list->SetArray(MakeNames({"d", "e", "f", "g"}), true);
    EXPECT_EQ(list->GetRowCount(), 4);
    EXPECT_EQ(list->CountSelectedCells(), 0);
    list->SetArray(nullptr, false);
    EXPECT_EQ(list->GetRowCount(), 0);
}

TEST_F(ArrayPaneTest, ADeferredUpdateReachesTheListOnceAtTheEnd) {
    struct Case {
        const char* what;
        short firstRow;
        int add;
        int remove;
        int rowsInside;
        int rowsAfter;
    };
    // The count inside stays at the 4 rows of the start; afterwards it is 4 + add - remove: 7, 2
    // and 4.
    const Case cases[] = {
        {"three added", 1, 3, 0, 4, 7},
        {"two removed", 1, 0, 2, 4, 2},
        {"as many as before", 0, 1, 1, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameList* list = List(DocumentWindow(), {"a", "b", "c", "d"});
        {
            // The inner block sets the moment of the update: the list catches up when defer is
            // destroyed at its closing brace.
            StDeferredArrayPaneUpdate defer(list, c.firstRow);
            Name n{};
            for (int i = 0; i < c.add; ++i) list->GetArray()->Add(&n);
            for (int i = 0; i < c.remove; ++i) list->GetArray()->DeleteItem(1);
            EXPECT_EQ(list->GetRowCount(), c.rowsInside);
        }
        EXPECT_EQ(list->GetRowCount(), c.rowsAfter);
        // Listening again: the next change arrives at once.
        Name n{};
        list->GetArray()->Add(&n);
        EXPECT_EQ(list->GetRowCount(), c.rowsAfter + 1);
    }
}

TEST_F(ArrayPaneTest, MoveItemsToIndexGathersTheItemsBeforeTheDestination) {
    struct Case {
        std::vector<SInt32> indexes;
        long dest;
        std::vector<std::string> order;
        long first;
    };
    // The destination is an index in the array before the move, and one past the end (6) means the
    // end. The result is where the first moved item lands: the destination less the number of
    // moved items in front of it. Moving 2 and 5 before 4 passes one such item, so "b" lands at 4
    // - 1 = 3.
    const Case cases[] = {
        {{2, 5}, 4, {"a", "c", "b", "e", "d"}, 3},
        {{1, 2}, 5, {"c", "d", "a", "b", "e"}, 3},
        {{4, 5}, 1, {"d", "e", "a", "b", "c"}, 1},
        {{1, 5}, 3, {"b", "a", "e", "c", "d"}, 2},
        {{3}, 6, {"a", "b", "d", "e", "c"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.indexes) + " before " + std::to_string(c.dest));
        std::unique_ptr<CArray> array(MakeNames({"a", "b", "c", "d", "e"}));
        CArray indexes(sizeof(SInt32), 4);
        for (SInt32 i : c.indexes) indexes.Add(&i);
        EXPECT_EQ(MoveItemsToIndex(*array, indexes, c.dest), c.first);
        EXPECT_EQ(NamesOf(array.get()), c.order);
    }
}

TEST_F(ArrayPaneTest, MoveItemsToIndexRefusesAnUnorderedListOrAnIndexAtTheDestination) {
    // The first list descends; the second contains 3, the destination itself, so "before item 3"
    // would have no fixed place.
    const std::vector<SInt32> bad[] = {{4, 2}, {2, 3}};
    for (const std::vector<SInt32>& list : bad) {
        SCOPED_TRACE(testing::PrintToString(list));
        std::unique_ptr<CArray> array(MakeNames({"a", "b", "c", "d", "e"}));
        CArray indexes(sizeof(SInt32), 4);
        for (SInt32 i : list) indexes.Add(&i);
        try {
            MoveItemsToIndex(*array, indexes, 3);
            ADD_FAILURE() << "no failure raised";
        } catch (const LException& e) {
            // -50 is the Mac OS paramErr.
            EXPECT_EQ(e.GetErrorCode(), -50);
        }
    }
}

TEST_F(ArrayPaneTest, ACellFlavourNamesItsPaneByAnIdentityOnlyLivePanesAnswer) {
    CWindow* window = DocumentWindow(Rect{100, 100, 300, 560});
    NameList* first = List(window, {"a"});
    NameList* second = List(window, {"b"}, 230);
    EXPECT_NE(first->GetDragIdentity(), second->GetDragIdentity());
    EXPECT_EQ(CDraggableArrayPane::FindByDragIdentity(first->GetDragIdentity()), first);
    EXPECT_EQ(CDraggableArrayPane::FindByDragIdentity(second->GetDragIdentity()), second);
    // The column goes into the upper 16 bits and the row into the lower: column 2, row 3 gives
    // 131075.
    EXPECT_EQ(first->GetCellDragItemRef(Point{3, 2}), ItemReference(2 * 65536 + 3));

    UInt8 bytes[CDraggableArrayPane::kCellFlavorSize];
    CDraggableArrayPane::EncodeCell(Point{300, 1}, 0x01020304, bytes);
    // Row, column and identity are written high byte first, whatever the machine's own order: 300
    // is 0x012C and becomes 01 2C.
    const UInt8 expected[] = {0x01, 0x2C, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));
    Point cell{};
    UInt32 identity = 0;
    ASSERT_TRUE(CDraggableArrayPane::DecodeCell(bytes, sizeof bytes, &cell, &identity));
    EXPECT_EQ(cell.v, 300);
    EXPECT_EQ(cell.h, 1);
    EXPECT_EQ(identity, 0x01020304u);
    // Seven bytes are one short of a whole cell, so decoding reports failure.
    EXPECT_FALSE(CDraggableArrayPane::DecodeCell(bytes, 7, &cell, &identity));

    // The identity is noted while the pane can still be asked. Looking it up after the pane is
    // deleted gives null, which a stored pointer could not do.
    UInt32 gone = second->GetDragIdentity();
    fCatchers.pop_back();
    delete second;
    EXPECT_EQ(CDraggableArrayPane::FindByDragIdentity(gone), nullptr);
}

} // namespace
} // namespace arraypanes

// Text tables: Copy offered only while the list has rows, the selection's
// text and one style record on the clipboard and in one drag item, the
// style record's bytes, and the padding and line-end helpers.
#include "tests/framework/ArrayPaneFixture.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/menus/Menus.h"
#include "carbon/scrap/Scrap.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/drag/CDragTask.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/tables/CTextTable.h"

#include <set>
#include <string>
#include <vector>

namespace arraypanes {
namespace {

// Puts a table of names in a window, selects rows and checks what it offers to the clipboard and
// to a drag. NameTable supplies the selected text; CTextTable sends it out as text with a style
// record, through the Copy command or through a CDragTask. The expected style record is one
// constant, compared byte for byte in the copy, drag and record tests. The last tests need no
// window and call the record, padding and line-end helpers directly.
constexpr UInt16 kVK_ANSI_C = 0x08;

// The style record every text table gives: one run from character 0, line
// height 11, ascent 9, font 4, plain, 9 points, black; 24 bytes made.
const std::vector<UInt8> kStyleRecord = {0, 1, 0, 0, 0, 0, 0, 11, 0, 9, 0, 4, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0};

// A list of names whose text is the selected names, one a line.
class NameTable : public CTextTable {
public:
    TCFString GetText() override {
        TCFString text;
        // Rows count from 0 but array items from 1, hence row + 1. A return goes in front of a
        // name only when there is text before it, so rows 0 and 1 give "Tracks\rCaf\x8E" with no
        // return at the end. With no row selected the text is empty.
        for (short row = 0; row < GetRowCount(); ++row) {
            if (!IsSelected(Point{row, 0})) continue;
            Name n{};
            GetArray()->GetArrayItem(&n, row + 1);
            text = text + (text.Length() > 0 ? TCFString("\r") : TCFString()) + TCFString(n.text);
        }
        return text;
    }
};

// The length is passed on because the records contain zero bytes, at which a C string would end.
std::string Bytes(const void* data, Size size) { return std::string(static_cast<const char*>(data), size_t(size)); }
std::string Bytes(const std::vector<UInt8>& bytes) { return Bytes(bytes.data(), Size(bytes.size())); }

class TextTable : public ArrayPaneTest {
protected:
    NameTable* Table(CWindow* window, const std::vector<std::string>& names) {
        auto* table = new NameTable;
        table->IDraggableArrayPane(window, window, 200, 160, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
        table->SetArray(MakeNames(names), true);
        // Cmd-C and the menu update go to the gopher, so the table has to be it before a test uses
        // either.
        table->BecomeGopher(true);
        return table;
    }
    // The scrap's data of the type; "-" when it has none.
    static void Select(NameTable* table, const std::vector<short>& rows) {
        // Clears the rows of an earlier call first; the true for each cell then adds it to the
        // selection instead of replacing what is there.
        table->DeselectAll(false);
        for (short row : rows) table->SelectCell(Point{row, 0}, true, false);
    }
    static std::string Scrap(ResType type) {
        ScrapRef scrap = nullptr;
        Size size = 0;
        // The size is asked first so that the buffer fits the data. The "-" keeps a type that is
        // absent apart from one that is there with no bytes.
        if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, type, &size) != noErr) return "-";
        std::string data(size_t(size), '\0');
        GetScrapFlavorData(scrap, type, &size, data.data());
        return data;
    }
    static void PutScrapText(const std::string& text) {
        // Clearing starts a new scrap, so the reference is fetched afterwards; one taken earlier
        // would no longer be valid.
        ClearCurrentScrap();
        ScrapRef scrap = nullptr;
        GetCurrentScrap(&scrap);
        PutScrapFlavor(scrap, 'TEXT', 0, Size(text.size()), text.data());
    }
    static bool CopyEnabled() {
        // Without an update the item would still show the state from before the list last changed.
        gBartender->UpdateAllMenus();
        short menuID = 0, item = 0;
        MenuRef menu = nullptr;
        gBartender->FindMenuItem(kCopyCommand, &menuID, &menu, &item);
        return menu && IsMenuItemEnabled(menu, MenuItemIndex(item));
    }
    void CommandC() {
        HeadlessPresenter::PressKey(kVK_ANSI_C, cmdKey);
        RunEvents();
    }
};

TEST_F(TextTable, CopyIsOfferedOnlyWhileTheListHasARow) {
    NameTable* table = Table(DocumentWindow(), {});
    // Known text on the scrap shows whether a Copy that should not happen has cleared or replaced
    // it.
    PutScrapText("before");
    EXPECT_FALSE(CopyEnabled()) << "an empty list offers no Copy";
    CommandC();
    EXPECT_EQ(Scrap('TEXT'), "before");
    EXPECT_EQ(Scrap(CTextTable::kStyleType), "-");

    Name n{"Tracks"};
    // Adding to the array is enough for the table to gain a row; the test does not tell the table
    // itself.
    table->GetArray()->Add(&n);
    ASSERT_EQ(table->GetRowCount(), 1);
    EXPECT_TRUE(CopyEnabled()) << "a row, even unselected, offers it";
}

TEST_F(TextTable, CopyPutsTheSelectedTextAndOneStyleRecordOnTheClipboard) {
    NameTable* table = Table(DocumentWindow(), {"Tracks", "Caf\x8E", "Photos"});
    // Photos stays unselected, so it must not turn up in the copied text.
    Select(table, {0, 1});
    PutScrapText("before");
    CommandC();
    EXPECT_EQ(Scrap('TEXT'), "Tracks\rCaf\x8E") << "letters from 0x80 up keep their bytes";
    std::string units = Scrap('utxt');
    // Six letters, a return and four letters make 11 characters. The last, at index 10, is 0x8E in
    // Mac Roman and U+00E9 in Unicode.
    ASSERT_EQ(units.size(), 11u * sizeof(UniChar));
    EXPECT_EQ(reinterpret_cast<const UniChar*>(units.data())[10], UniChar(0xE9));
    EXPECT_EQ(Scrap(CTextTable::kStyleType), Bytes(kStyleRecord));
}

TEST_F(TextTable, ADragCarriesTextAndStyleAsOneItemOutlinedByTheSelectedCellsInSight) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("name " + std::to_string(i));
    CWindow* window = DocumentWindow();
    NameTable* table = Table(window, names);
    // Row 30 is selected but lies below the visible part, so it counts for the text and not for
    // the outline.
    Select(table, {1, 3, 30});

    EventRecord down{mouseDown, 0, 0, Point{150, 150}, 0};
    CDragTask task(down);
    // The flavors come before the region because adding them makes the drag item, and only an item
    // that exists can be given bounds.
    table->Prepare();
    table->AddDragFlavors(task);
    table->GetDragRegion(task);
    DragRef drag = task.GetDragReference();

    UInt16 items = 0;
    ASSERT_EQ(CountDragItems(drag, &items), noErr);
    ASSERT_EQ(items, 1u);
    DragItemRef item = 0;
    GetDragItemReferenceNumber(drag, 1, &item);
    EXPECT_EQ(item, 1u);
    UInt16 flavors = 0;
    CountDragItemFlavors(drag, item, &flavors);
    // A set, because the order in which the flavors were added does not matter here.
    std::set<FlavorType> types;
    for (UInt16 i = 1; i <= flavors; ++i) {
        FlavorType type = 0;
        GetFlavorType(drag, item, i, &type);
        types.insert(type);
    }
    EXPECT_EQ(types, (std::set<FlavorType>{'utxt', 'TEXT', 'styl'})) << "no 'CELL': the rows leave as text";
    char data[64];
    Size size = sizeof data;
    ASSERT_EQ(GetFlavorData(drag, item, 'TEXT', data, &size, 0), noErr);
    EXPECT_EQ(Bytes(data, size), "name 1\rname 3\rname 30");
    // GetFlavorData put the text's length, 21, in size. It has to hold the buffer's room again
    // before the next call, or the 24 bytes of the style record would not fit.
    size = sizeof data;
    ASSERT_EQ(GetFlavorData(drag, item, 'styl', data, &size, 0), noErr);
    EXPECT_EQ(Bytes(data, size), Bytes(kStyleRecord));

    // Rows 1 to 3 of the cells in sight, row 30 being scrolled away.
    LongRect first, third;
    table->GetCellRect(Point{1, 0}, &first);
    table->GetCellRect(Point{3, 0}, &third);
    // One rectangle from the top of row 1 to the bottom of row 3. It spans the unselected row 2 as
    // well, since bounds are a single rectangle around the outline.
    LongRect both{first.top, first.left, third.bottom, third.right};
    Rect expected;
    table->FrameToWindR(&both, &expected);
    Rect content;
    GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    // FrameToWindR gives window coordinates and drag bounds are on the screen, so the content's
    // corner is added.
    OffsetRect(&expected, content.left, content.top);
    Rect bounds{};
    ASSERT_EQ(GetDragItemBounds(drag, item, &bounds), noErr);
    EXPECT_EQ((std::vector<short>{bounds.top, bounds.left, bounds.bottom, bounds.right}),
              (std::vector<short>{expected.top, expected.left, expected.bottom, expected.right}));
}

TEST_F(TextTable, AnEmptyListAddsNoDragItem) {
    NameTable* table = Table(DocumentWindow(), {});
    EventRecord down{mouseDown, 0, 0, Point{150, 150}, 0};
    CDragTask task(down);
    table->Prepare();
    table->AddDragFlavors(task);
    // Asking for the region must cope with having no item, and must not make one.
    table->GetDragRegion(task);
    EXPECT_EQ(task.CountItems(), 0u);
}

TEST(TextTableRecords, TheStyleRecordFillsAHandleOfAtLeast22Bytes) {
    Handle style = NewHandleClear(CTextTable::kStyleRecordSize);
    // Filled with a byte other than zero, so that the two bytes left alone can be told from zeros
    // that were written.
    std::memset(*style, 0xAA, size_t(CTextTable::kStyleRecordSize));
    CreateStylRec(style);
    std::vector<UInt8> expected(kStyleRecord.begin(), kStyleRecord.begin() + 22);
    expected.push_back(0xAA);
    expected.push_back(0xAA);
    EXPECT_EQ(Bytes(*style, GetHandleSize(style)), Bytes(expected)) << "22 bytes written, the rest untouched";
    DisposeHandle(style);

    // One byte short of the 22 needed. The size must be checked before the first write, so the
    // handle is still all zeros after the failure.
    Handle small = NewHandleClear(21);
    try {
        CreateStylRec(small);
        ADD_FAILURE() << "a record does not fit in 21 bytes";
    } catch (const LException& failure) {
        EXPECT_EQ(failure.GetErrorCode(), paramErr);
    }
    EXPECT_EQ(Bytes(*small, 21), std::string(21, '\0'));
    DisposeHandle(small);
}

TEST(TextTableRecords, PadStringFillsTheTextWithSpacesUpToItsWidth) {
    struct Case {
        const char* line;
        const char* text;
        long width;
        std::string expected;
    } cases[] = {
        {"1\t", "abc", 6, "1\tabc   "},
        {"", "abc", 3, "abc"},
        {"", "abcdef", 3, "abcdef"},
        {">", "", 0, ">"},
        {">", "", -5, ">"},
        {"", "x", 400, "x" + std::string(399, ' ')},
        {"", "", 176, std::string(176, ' ')},
        {"", "", 353, std::string(353, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.width);
        // The line so far is passed in and the answer is that line with the padded text behind it,
        // so a row can be built up column by column.
        TCFString padded = CTextTable::PadString(TCFString(c.line), TCFString(c.text), c.width);
        EXPECT_EQ(padded, TCFString(c.expected.c_str()));
    }
}

TEST(TextTableRecords, CarriageReturnsBecomeSpaces) {
    struct Case {
        const char* text;
        // Each return turns into exactly one space, so the length stays the same. A line feed is
        // left as it is, and so are bytes from 0x80 up.
        const char* expected;
    } cases[] = {{"", ""}, {"one", "one"}, {"a\rb\r", "a b "}, {"\r\r", "  "}, {"Caf\x8E\rx", "Caf\x8E x"},
                 {"a\nb", "a\nb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CTextTable::ReplaceCarriageReturns(TCFString(c.text)), TCFString(c.expected));
    }
}

} // namespace
} // namespace arraypanes

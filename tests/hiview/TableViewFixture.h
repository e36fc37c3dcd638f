// A concrete table for the table view's tests: its rows are named items of a
// pointer array, each cell as tall as its item asks, over a storage that the
// table owns. The cells log what the table asks of them; a handler on the
// window keeps the table's command events.
#pragma once

#include "HIViewFixture.h"

#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/events/LEventHandler.h"
#include "src/hiview/tables/TTableStorageCVoidPtrArray.h"
#include "src/hiview/tables/TTableView.h"
#include "TestViews.h"

#include <deque>
#include <string>
#include <vector>

struct TestItem {
    std::string name;
    CGFloat height = 20;
};

// What the cells saw, across all of them: "name>row" for a new number,
// "update name" for a refresh, "gone name" for a destroyed cell.
inline std::vector<std::string>& CellLog() {
    static std::vector<std::string> log;
    return log;
}

class TRowCell : public TTableViewCell {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.test.TRowCell";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'tRwC';

    using TTableViewCell::TTableViewCell;
    ~TRowCell() override { CellLog().push_back("gone " + fName); }

    void UpdateCell() override {
        auto* item = static_cast<TestItem*>(GetCellData());
        fName = item ? item->name : "?";
        CellLog().push_back("update " + fName);
        if (fNested) GetTableView()->UpdateCell(fNested);
    }
    void UpdateCellNumber() override { CellLog().push_back(fName + ">" + std::to_string(GetCellIndex())); }

    // The name of the item the cell last showed.
    const std::string& Name() const { return fName; }

    // A row whose refresh the cell's own refresh asks for.
    STableIndex fNested = 0;

private:
    std::string fName;
};

class TRowTable : public TTableView {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.test.TRowTable";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'tRwT';

    using TTableView::TTableView;

    CHIView CreateNewCellForData(STableIndex row) override {
        auto* item = static_cast<TestItem*>(GetCellData(row));
        HIRect frame = CGRectMake(0, 0, 50, item ? item->height : 20);
        if (fMakeOtherViews) return CreateTView<TOtherView>(frame, nullptr);
        return CreateTView<TRowCell>(frame, nullptr);
    }
    void DrawEmptyTable(RgnHandle, CGContextRef, const HIRect&) override { ++fEmptyDrawings; }

    bool fMakeOtherViews = false;
    int fEmptyDrawings = 0;
};

// The table's command events as they reach the window.
class TableEventLog : public LEventHandler {
public:
    struct Entry {
        UInt32 command;
        SInt32 row; // 0 when the event carries none
        TTableView* table;
    };

    explicit TableEventLog(WindowRef window) {
        Install(GetWindowEventTarget(window), kEventClassCommand, kEventCommandProcess);
    }
    std::vector<UInt32> Commands() const {
        std::vector<UInt32> commands;
        for (const Entry& e : fEntries) commands.push_back(e.command);
        return commands;
    }

    std::vector<Entry> fEntries;

protected:
    OSStatus DoEvent(EventHandlerCallRef, EventRef event) override {
        HICommandExtended command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        Entry entry{command.commandID, 0, nullptr};
        GetEventParameter(event, TTableView::kRowParam, TTableView::kRowParamType, nullptr, sizeof entry.row, nullptr,
                          &entry.row);
        GetEventParameter(event, TTableView::kTableParam, TTableView::kTableParamType, nullptr, sizeof entry.table,
                          nullptr, &entry.table);
        fEntries.push_back(entry);
        return eventNotHandledErr;
    }
};

// A 200 by 100 pane holding the scroll view of a test table, the window in
// front; the table owns a storage over fArray, whose items live in fItems.
class TableViewTest : public HIViewTest {
protected:
    static constexpr THIViewID kTableID{'Tabl', 0};

    void SetUp() override {
        HIViewTest::SetUp();
        CellLog().clear();
        SelectWindow(fWindow);
        fParent = MakeView<TContainerView>(Rect4(20, 20, 200, 100));
        fTable = TScrollingView::CreateScrollingView<TRowTable>(fParent, kTableID);
    }
    void TearDown() override {
        fParent = CHIView::Null;
        HIViewTest::TearDown();
    }

    // Items of the heights given, named "a", "b", ..., in the array, and a
    // new storage over it given to the table.
    void Fill(std::vector<CGFloat> heights) {
        for (CGFloat height : heights) AddItem(height);
        fTable->SetTableStorage(new TTableStorageCVoidPtrArray(fTable, &fArray), true);
    }
    TestItem* NewItem(CGFloat height = 20) {
        fItems.push_back(TestItem{std::string(1, char('a' + fItems.size())), height});
        return &fItems.back();
    }
    void AddItem(CGFloat height = 20) { fArray.Add(NewItem(height)); }

    // The cells' names in row order, checking that each cell's number is its
    // place and that the cells stack from 0 without gaps.
    std::string Rows() const {
        std::string names;
        CGFloat y = 0;
        SInt32 expected = 1;
        for (TTableViewCell* cell = fTable->GetFirstCell(); cell; cell = fTable->GetNextCell(cell), ++expected) {
            EXPECT_EQ(SInt32(cell->GetCellIndex()), expected);
            EXPECT_EQ(cell->Frame().origin.y, y) << "row " << expected;
            y = CGRectGetMaxY(cell->Frame());
            names += static_cast<TRowCell*>(cell)->Name();
        }
        EXPECT_EQ(expected - 1, fTable->GetNumRows());
        EXPECT_EQ(fTable->Frame().size.height, y);
        return names;
    }
    CGFloat Y(SInt32 row) const { return fTable->GetCell(row)->Frame().origin.y; }

    static void Pump() {
        EventRecord event;
        for (int i = 0; i < 20 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }

    CHIView fParent;
    TRowTable* fTable = nullptr;
    std::deque<TestItem> fItems;
    CVoidPtrArray fArray{3};
};

// A table of 20-point rows over a pointer array in a scroll view 200 by 220
// points (eleven rows show) in the front window, and the user's hands on it:
// clicks and presses at rows, rows given as lists, and the announcements the
// table made.
#pragma once

#include "HIViewFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "src/builders/CBBArray.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/framework/drag/CDropData.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/tables/TTableStorageCVoidPtrArray.h"
#include "src/hiview/tables/TTableView.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using Rows = std::vector<SInt32>;

// Items are the numbers 1, 2, 3 ... as pointers, so an order reads as the
// rows the items first stood at.
inline void* Item(SInt32 n) { return reinterpret_cast<void*>(intptr_t(n)); }

// A cell that may take double clicks itself.
class TTestCell : public TTableViewCell {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.test.TTestCell";
    using TTableViewCell::TTableViewCell;

    OSStatus CellDoubleClicked(TCarbonEvent& event) override {
        return sTakesDoubleClicks ? OSStatus(noErr) : TTableViewCell::CellDoubleClicked(event);
    }
    static inline bool sTakesDoubleClicks = false;
};

// Takes its own rows back as drops, and keeps what it announced.
class TTestTable : public TTableView {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.test.TTestTable";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'tTbl';
    static constexpr CGFloat kRowHeight = 20;

    using TTableView::TTableView;

    void InitializeSelf(TCarbonEvent& event) override {
        TTableView::InitializeSelf(event);
        const OSType flavors[] = {kCellFlavor};
        AcceptFlavors(flavors, 1);
    }
    CHIView CreateNewCellForData(STableIndex) override {
        return CreateTView<TTestCell>(CGRectMake(0, 0, 100, kRowHeight), nullptr);
    }
    // The application's chore would hand the drop over after the drag's
    // event; these tests run no application, so they hand it over.
    void CreateDropChore(DragRef drag) override { fPendingDrop.reset(CreateDropData(drag)); }
    void DeliverDrop() {
        std::unique_ptr<CDropData> drop = std::move(fPendingDrop);
        if (drop) DropData(drop.get());
    }
    void SendTableEvent(UInt32 command, STableIndex row) override {
        fAnnounced.emplace_back(command, SInt32(row));
        TTableView::SendTableEvent(command, row);
    }

    std::vector<std::pair<UInt32, SInt32>> fAnnounced;
    std::unique_ptr<CDropData> fPendingDrop;
};

// Keeps the rows it was asked to remove, in order.
class TRecordingStorage : public TTableStorageCVoidPtrArray {
public:
    using TTableStorageCVoidPtrArray::TTableStorageCVoidPtrArray;

    void RemoveItem(STableIndex row) override {
        fRemoved.push_back(row);
        TTableStorageCVoidPtrArray::RemoveItem(row);
    }

    Rows fRemoved;
};

class TableTest : public HIViewTest {
protected:
    // The window's content starts at (100, 100) on the screen; the scroll
    // view at (20, 20) in it.
    static constexpr SInt16 kTableLeft = 120;
    static constexpr SInt16 kTableTop = 120;
    static constexpr CGFloat kShownHeight = 220;

    void SetUp() override {
        HIViewTest::SetUp();
        SelectWindow(fWindow);
        SetAutomaticControlDragTrackingEnabledForWindow(fWindow, true);
        Pump();
        TTestCell::sTakesDoubleClicks = false;
        fParent = MakeView<TContainerView>(Rect4(20, 20, 200, kShownHeight));
        fTable = TScrollingView::CreateScrollingView<TTestTable>(fParent, THIViewID('Tabl', 1));
    }
    void TearDown() override {
        fParent = CHIView::Null;
        fTable = nullptr;
        // The window takes the table and its storage with it; the array goes after.
        HIViewTest::TearDown();
        fArray.reset();
    }

    void Fill(SInt32 rows) {
        // The old storage goes with the table's new one, before its array.
        auto array = std::make_unique<CVoidPtrArray>(3);
        for (SInt32 n = 1; n <= rows; ++n) array->Add(Item(n));
        fStorage = new TRecordingStorage(fTable, array.get());
        fTable->SetTableStorage(fStorage, true);
        fArray = std::move(array);
        fTable->fAnnounced.clear();
    }

    static void Pump() {
        EventRecord event;
        for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }

    // The middle of a row (from 1) on the screen, as long as the table is
    // not scrolled; an offset moves it within the row.
    static Point At(SInt32 row, SInt16 dv = 0) {
        return Point{SInt16(kTableTop + (row - 1) * SInt16(TTestTable::kRowHeight) + 10 + dv), SInt16(kTableLeft + 30)};
    }
    void ClickRow(SInt32 row, EventModifiers modifiers = 0) {
        HeadlessPresenter::Click(At(row), modifiers);
        Pump();
    }
    // Pressed and let go where it was pressed, the button still down while
    // the table looks.
    void PressRow(SInt32 row) {
        HeadlessPresenter::DragAlong({At(row)});
        Pump();
    }
    void DragRow(SInt32 row, Point to, bool toTrash = false) {
        HeadlessPresenter::DragAlong({At(row), At(row, 3), to}, toTrash);
        Pump();
        fTable->DeliverDrop();
    }

    void Select(const Rows& rows) {
        fTable->DeselectAll(false);
        for (SInt32 row : rows) fTable->SelectCell(row, true, false);
        fTable->fAnnounced.clear();
    }
    Rows Selected() const {
        Rows rows;
        for (TTableViewCell* cell = fTable->GetFirstCell(); cell; cell = fTable->GetNextCell(cell))
            if (cell->GetIsSelected()) rows.push_back(cell->GetCellIndex());
        return rows;
    }
    // The items in row order, each named by the row it was made for.
    Rows Order() const {
        Rows order;
        for (long i = 1; i <= fArray->GetNumItems(); ++i)
            order.push_back(SInt32(reinterpret_cast<intptr_t>(fArray->NthItem(i))));
        return order;
    }
    // The rows of the selection announcements made.
    std::vector<SInt32> SelectionAnnouncements() const {
        std::vector<SInt32> rows;
        for (const auto& [command, row] : fTable->fAnnounced)
            if (command == TTableView::kSelectionChanged) rows.push_back(row);
        return rows;
    }

    static Rows Range(SInt32 first, SInt32 last) {
        Rows rows;
        for (SInt32 r = first; r <= last; ++r) rows.push_back(r);
        return rows;
    }

    CHIView fParent;
    TTestTable* fTable = nullptr;
    TRecordingStorage* fStorage = nullptr;
    std::unique_ptr<CVoidPtrArray> fArray;
};

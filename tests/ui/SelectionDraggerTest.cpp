// The rubber band of the outline file list: a drag from below the rows
// selects the rows it covers and dragging back below them deselects them;
// with Shift in a list that allows several rows the rows swept over change
// against the selection there was, and in a single-selection list Shift
// changes nothing.
#include "tests/ui/FileListPaneFixture.h"

#include "src/ui/outline/CSelectionDragger.h"

#include <gtest/gtest.h>

namespace filelist {
namespace {

// Rows: Disc a.txt b.txt Empty Sub Deep c.txt z.txt; the list is taller.
class SelectionDraggerTest : public FileListPaneTest {
protected:
    void SetUp() override {
        FileListPaneTest::SetUp();
        MakeList();
        fPane->OpenNode(0, false);
        fPane->OpenNode(Row("Sub"), false);
        ASSERT_EQ(fPane->GetRowCount(), 8);
    }

    // A frame point inside row r; r = the row count is below the rows.
    LongPt At(short r) {
        return LongPt{SInt32(fPane->GetRowStart(r) + (r < fPane->GetRowCount() ? 5 : 12)), 150};
    }

    std::vector<short> SelectedRows() {
        std::vector<short> rows;
        for (short r = 0; r < fPane->GetRowCount(); ++r)
            if (fPane->IsSelected(Point{r, 0})) rows.push_back(r);
        return rows;
    }

    // The band from the first row of the path through the others; the
    // selection after each step.
    std::vector<std::vector<short>> Band(const std::vector<short>& path, short modifiers) {
        std::vector<std::vector<short>> after;
        CSelectionDragger task(fPane, modifiers, fPane->GetSelectionFlags());
        LongPt start = At(path[0]), previous = start;
        fPane->Prepare();
        task.BeginTracking(&start);
        for (size_t i = 1; i < path.size(); ++i) {
            LongPt current = At(path[i]);
            task.KeepTracking(&current, &previous, &start);
            previous = current;
            after.push_back(SelectedRows());
        }
        task.EndTracking(&previous, &previous, &start);
        after.push_back(SelectedRows());
        return after;
    }
};

TEST_F(SelectionDraggerTest, TheBandSelectsWhatItCovers) {
    using Rows = std::vector<short>;
    struct Case {
        const char* what;
        long flags;
        short modifiers;
        Rows before;
        std::vector<short> path;
        std::vector<Rows> after;
    };
    const Case cases[] = {
        {"up from below and back", 0, 0, {1}, {8, 5, 3, 8}, {{5, 6, 7}, {3, 4, 5, 6, 7}, {}, {}}},
        {"down from a row", 0, 0, {0}, {2, 4, 8}, {{2, 3, 4}, {2, 3, 4, 5, 6, 7}, {2, 3, 4, 5, 6, 7}}},
        {"Shift adds to the selection and takes back", 0, shiftKey, {1}, {8, 5, 8}, {{1, 5, 6, 7}, {1}, {1}}},
        {"Shift from a selected row", 0, shiftKey, {1, 6}, {8, 5}, {{1, 5, 6, 7}, {1, 5, 6, 7}}},
        {"Shift in a single-selection list", kTblSingleCell, shiftKey, {1}, {8, 5, 8}, {{5, 6, 7}, {}, {}}},
        {"single-selection list without Shift", kTblSingleCell, 0, {1}, {8, 5, 8}, {{5, 6, 7}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fPane->SetSelectionFlags(c.flags);
        fPane->DeselectAll(false);
        for (short r : c.before)
            fPane->SelectCell(Point{r, 0}, true, false);
        EXPECT_EQ(Band(c.path, c.modifiers), c.after);
    }
}

// The whole road: a drag in the empty part of the list, below the rows, up
// onto a row.
TEST_F(SelectionDraggerTest, ADragBelowTheRowsRunsTheBand) {
    fPane->DeselectAll(false);
    Point below = Global(At(8));
    HeadlessPresenter::Drag(Point{short(below.v + 10), below.h}, Global(At(2)));
    RunEvents();
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"b.txt", "Empty", "Sub", "Deep", "c.txt", "z.txt"}));
    InStep();
}

} // namespace
} // namespace filelist

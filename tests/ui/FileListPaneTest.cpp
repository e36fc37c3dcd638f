// The outline file list over a real builder: the selection stays on its rows
// while folders open and close, Clear scrolls back over what is left, and
// New Folder puts the folder where the selection says. After every edit the
// rows must be in step with the builder.
#include "tests/ui/FileListPaneFixture.h"

#include "src/framework/controls/CStdPopupControl.h"

#include <gtest/gtest.h>

namespace filelist {
namespace {

// The list with the volume and Sub open:
// Disc a.txt b.txt Empty Sub Deep c.txt z.txt
class OpenList : public FileListPaneTest {
protected:
    void OpenAll() {
        StartOver();
        MakeList();
        fPane->OpenNode(0, false);
        fPane->OpenNode(Row("Sub"), false);
        ASSERT_EQ(Names(), (std::vector<std::string>{"Disc", "a.txt", "b.txt", "Empty", "Sub", "Deep",
                                                     "c.txt", "z.txt"}));
        InStep();
    }
    // A frame point in window coordinates.
    Point Window(short v, short h) {
        LongPt p{v, h};
        Point wind;
        fPane->FrameToWind(&p, &wind);
        return wind;
    }
};

// Rows that go take their selection with them; rows that come push the
// selection below them down, so the same items stay selected.
TEST_F(OpenList, TheSelectionStaysOnItsItemsWhileFoldersCloseAndOpen) {
    struct Case {
        const char* what;
        std::vector<std::string> selected;
        const char* folder;
        bool open;
        bool all;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"closing a partly selected folder",
         {"b.txt", "c.txt", "z.txt"},
         "Sub",
         false,
         false,
         {"b.txt", "z.txt"}},
        {"closing with every row below selected", {"c.txt", "Deep", "z.txt"}, "Sub", false, false, {"z.txt"}},
        {"closing the volume", {"a.txt", "z.txt"}, "Disc", false, false, {}},
        {"opening above the selection", {"Empty", "z.txt"}, "Deep", true, false, {"Empty", "z.txt"}},
        {"opening everything inside", {"Sub", "z.txt"}, "Sub", true, true, {"Sub", "z.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenAll();
        if (c.open && c.all) fPane->CloseNode(Row(c.folder), false);
        Select(c.selected);
        if (c.open)
            fPane->OpenNode(Row(c.folder), c.all);
        else
            fPane->CloseNode(Row(c.folder), c.all);
        EXPECT_EQ(SelectedNames(), c.after);
        InStep();
    }
}

// The selected folders open or close together, files among them left
// alone; the selection stays on the same items throughout.
TEST_F(OpenList, TheSelectedFoldersOpenAndCloseTogether) {
    OpenAll();
    fPane->CloseNode(Row("Sub"), false);
    Select({"Empty", "Sub", "z.txt"});
    EXPECT_FALSE(fPane->SelectionIsContainer());
    fPane->OpenSelection(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "a.txt", "b.txt", "Empty", "Sub", "Deep", "d.txt",
                                                 "c.txt", "z.txt"}));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Empty", "Sub", "z.txt"}));
    InStep();
    Select({"Empty", "Sub", "Deep"});
    EXPECT_TRUE(fPane->SelectionIsContainer());
    fPane->CloseSelection(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "a.txt", "b.txt", "Empty", "Sub", "z.txt"}));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Empty", "Sub"}));
    InStep();
    // Closed without Option, Deep stays open inside Sub.
    fPane->OpenNode(Row("Sub"), false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "a.txt", "b.txt", "Empty", "Sub", "Deep", "d.txt",
                                                 "c.txt", "z.txt"}));
    InStep();
}

// A row is dragged by its icon and name; an open folder brings the rows
// that show inside it.
TEST_F(OpenList, ARowsDragRegionIsItsIconAndNameAndAnOpenFoldersContents) {
    OpenAll();
    struct Case {
        const char* row;
        const char* lastRow;
    };
    for (const Case& c : {Case{"Sub", "c.txt"}, Case{"Empty", "Empty"}, Case{"a.txt", "a.txt"}}) {
        SCOPED_TRACE(c.row);
        RgnHandle region = NewRgn();
        fPane->GetCellDragRegion(region, Point{Row(c.row), 0});
        Rect bounds;
        GetRegionBounds(region, &bounds);
        DisposeRgn(region);
        Rect icon, lastIcon, lastText;
        fPane->GetIconRect(Point{Row(c.row), 0}, &icon);
        fPane->GetIconRect(Point{Row(c.lastRow), 0}, &lastIcon);
        fPane->GetTextRect(Point{Row(c.lastRow), 0}, &lastText);
        EXPECT_EQ(bounds.top, Window(icon.top, icon.left).v);
        EXPECT_EQ(bounds.left, Window(icon.top, icon.left).h);
        EXPECT_EQ(bounds.bottom, Window(std::max(lastIcon.bottom, lastText.bottom), 0).v);
        LongPt onIcon{icon.top + 1, icon.left + 1}, beside{icon.top + 1, icon.left - 4};
        Point qd;
        fPane->FrameToQD(&onIcon, &qd);
        EXPECT_TRUE(fPane->InCellDragRegion(qd, Point{Row(c.row), 0}));
        fPane->FrameToQD(&beside, &qd);
        EXPECT_FALSE(fPane->InCellDragRegion(qd, Point{Row(c.row), 0}));
    }
}

TEST_F(OpenList, ClearRemovesTheSelectedItemsAndAnOpenFolderWithItsRows) {
    OpenAll();
    Select({"a.txt", "Sub"});
    fPane->DoClear();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "b.txt", "Empty", "z.txt"}));
    EXPECT_TRUE(SelectedNames().empty());
    tISO9660Node info{};
    EXPECT_NE(fBuilder->GetNodeInfo(fBuilder->GetRoot()->GetID(), TCFString("Sub"), info), noErr);
    InStep();
}

// Deleting rows at the end of a list scrolled to its end leaves no empty
// area in view: the list scrolls back so its last row is at the bottom, or
// to the top when what is left fits.
TEST_F(FileListPaneTest, DeletingTheLastRowsOfAScrolledListScrollsBack) {
    struct Case {
        int deleted;
        bool toTop;
    };
    for (const Case& c : {Case{4, false}, Case{30, true}}) {
        SCOPED_TRACE(c.deleted);
        StartOver();
        MakeList("Many", 100);
        fPane->OpenNode(0, false);
        ASSERT_EQ(fPane->GetRowCount(), 31);
        long extentH = 0, extentV = 0;
        fPane->GetExtent(&extentH, &extentV);
        LongPt end{SInt32(extentV - 100), 0};
        fPane->ScrollTo(&end, false);
        fPane->DeselectAll(false);
        for (int i = 0; i < c.deleted; ++i)
            fPane->SelectCell(Point{short(30 - i), 0}, true, false);
        fPane->DoClear();
        InStep();
        ASSERT_EQ(fPane->GetRowCount(), 31 - c.deleted);
        LongPt position;
        fPane->GetPosition(&position);
        long rowsBottom = fPane->GetRowStart(fPane->GetRowCount());
        if (c.toTop)
            EXPECT_EQ(position.v, 0);
        else
            EXPECT_EQ(position.v + 100, rowsBottom);
    }
}

// The new folder goes into the folder holding the one selected row (the
// volume for the volume row itself), else into the volume; it comes
// selected alone, open, named by the builder's rules.
TEST_F(OpenList, NewFolderGoesBesideTheSelectedRow) {
    struct Case {
        std::vector<std::string> selected;
        const char* parent;
    };
    const Case cases[] = {
        {{"c.txt"}, "Sub"}, {{"Deep"}, "Sub"}, {{"Disc"}, "Disc"}, {{}, "Disc"}, {{"a.txt", "c.txt"}, "Disc"},
    };
    const std::string base = Utf8(TCFString(700, 11));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        OpenAll();
        Select(c.selected);
        fPane->NewFolder();
        InStep();
        ASSERT_EQ(SelectedNames(), std::vector<std::string>{base});
        short row = Row(base);
        EXPECT_EQ(fPane->Manager()->FindParentNode(row), Row(c.parent));
        EXPECT_TRUE(fPane->Manager()->IsOpen(row));
    }
}

// A closed volume opens before the folder is made in it, so the folder shows.
TEST_F(FileListPaneTest, NewFolderInAClosedVolumeOpensIt) {
    MakeList();
    fPane->NewFolder();
    InStep();
    EXPECT_TRUE(fPane->Manager()->IsOpen(0));
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{Utf8(TCFString(700, 11))});
}

// An empty list gets a volume of the default name.
TEST_F(FileListPaneTest, NewFolderInAnEmptyListMakesTheVolume) {
    MakeList(nullptr);
    ASSERT_EQ(fPane->GetRowCount(), 0);
    fPane->NewFolder();
    InStep();
    EXPECT_EQ(fPane->GetRowCount(), 1);
    EXPECT_NE(fBuilder->GetRoot(), nullptr);
}

// Notes the depth of each descent list it is asked to show.
class DescentRecorder : public CFileListPane::DescentPopup {
public:
    void ShowDescentList(FileListManager& manager) override { depths.push_back(manager.Depth()); }
    std::vector<long> depths;
};

// A double click on a folder shows its contents alone and the pop-up the
// path; choosing the pop-up's first item goes back to the top.
TEST_F(FileListPaneTest, ADoubleClickedFolderIsDescendedIntoAndThePopUpGoesBack) {
    auto* popup = new DescentRecorder;
    fPopup.reset(popup);
    MakeList();
    fPane->OpenNode(0, false);
    Select({"Sub"});
    fPane->DoDblClick(Point{Row("Sub"), 0}, 0, 0);
    EXPECT_EQ(fPane->Manager()->Depth(), 2); // the volume, then Sub
    EXPECT_EQ(Names(), (std::vector<std::string>{"Deep", "c.txt"}));
    EXPECT_EQ(fPane->GetRowCount(), 2);
    EXPECT_TRUE(SelectedNames().empty());
    ASSERT_FALSE(popup->depths.empty());
    EXPECT_EQ(popup->depths.back(), 2);
    short item = 1;
    popup->BroadcastChange(CStdPopupControl::kItemChanged, &item);
    EXPECT_EQ(fPane->Manager()->Depth(), 0);
    EXPECT_EQ(popup->depths.back(), 0);
    InStep();
}

} // namespace
} // namespace filelist

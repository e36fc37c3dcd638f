// Items dropped on a data disc's file list: what an empty disc becomes, the
// questions before dropped items replace others, items of one name in one
// drop, rows dragged onto folders, and the wait dialog of a large drop made
// while the program is in the background.
#include "tests/ui/BuilderPaneFixture.h"

#include "carbon/events/Events.h"
#include "src/framework/dialogs/DLOGResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace builderpane {
namespace {

constexpr UInt16 kVK_Control = 0x3B;

TEST_F(BuilderPaneTest, DropsOnAnEmptyDisc) {
    Folder("Tool.app");
    WriteFile("Tool.app/inside", "i");
    const std::string volume = Utf8(TCFString(700, 12));
    struct Case {
        std::vector<std::string> items;
        bool control;
        std::vector<std::string> names;
        std::vector<std::string> selected;
    } cases[] = {
        // One folder is the volume.
        {{"Disc"}, false, {"Disc", "a.txt", "b.txt", "Empty", "Sub"}, {"Disc"}},
        // With Control, a volume of the default name holds it.
        {{"Disc"}, true, {volume, "Disc"}, {"Disc"}},
        // A package is a file.
        {{"Tool.app"}, false, {volume, "Tool.app"}, {"Tool.app"}},
        // Several items make a volume of the default name.
        {{"Other/x.txt", "Other/a.txt", "Other/b.txt"}, false, {volume, "a.txt", "b.txt", "x.txt"},
         {"a.txt", "b.txt", "x.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.front() + (c.control ? " with Control" : ""));
        MakePane();
        KeyboardSetKeyDown(kVK_Control, c.control);
        Drop(c.items, -1);
        KeyboardSetKeyDown(kVK_Control, false);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(SelectedNames(), c.selected);
        EXPECT_EQ(Utf8(fBuilder->GetVolumeName()), c.names.front());
        ExpectInStep();
    }
    EXPECT_TRUE(fAlerts.shown.empty());
}

// The user is asked before dropped items replace items of their names; a
// refusal adds nothing at all, not even the items that did not clash.
TEST_F(BuilderPaneTest, ClashesAskBeforeReplacing) {
    MakePane();
    MakeDisc();
    const std::vector<std::string> before = Names();

    EXPECT_FALSE(Drop({"Other/a.txt", "Other/x.txt"}, 0));
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_EQ(fAlerts.shown[0].alertID, CISOBuilderPane::kReplaceOneAlert);
    EXPECT_NE(AlertTexts()[0].find("“a.txt”"), std::string::npos) << AlertTexts()[0];
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(SourceOf("a.txt"), Path("Disc/a.txt"));

    EXPECT_FALSE(Drop({"Other/a.txt", "Other/b.txt"}, 0));
    ASSERT_EQ(fAlerts.shown.size(), 2u);
    EXPECT_EQ(fAlerts.shown[1].alertID, CISOBuilderPane::kReplaceSeveralAlert);
    EXPECT_EQ(Names(), before);

    fUser.QueueAnswer(1);
    EXPECT_TRUE(Drop({"Other/a.txt", "Other/b.txt"}, 0));
    EXPECT_EQ(SourceOf("a.txt"), Path("Other/a.txt"));
    EXPECT_EQ(SourceOf("b.txt"), Path("Other/b.txt"));
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
    ExpectInStep();
}

TEST_F(BuilderPaneTest, ItemsOfOneNameInOneDropAddOne) {
    MakePane();
    MakeDisc();
    Folder("Third");
    WriteFile("Third/x.txt", "third x");
    WriteFile("Third/b.txt", "third b");
    struct Case {
        std::vector<std::string> items;
        short message;
        std::string named;
    } cases[] = {
        {{"Other/x.txt", "Twin/x.txt"}, CISOBuilderPane::kOneDuplicateItem, "“x.txt”"},
        {{"Third/x.txt", "Twin/x.txt", "Other/x.txt", "Other/b.txt", "Third/b.txt"},
         CISOBuilderPane::kDuplicatesItem, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fAlerts.shown.clear();
        fUser.QueueAnswer(1); // a replacement asked about in the second drop
        Drop(c.items, 0);
        ASSERT_FALSE(fAlerts.shown.empty());
        std::string expected = Utf8(TCFString(CISOBuilderPane::kMessageStrings, c.message));
        if (!c.named.empty()) expected.replace(expected.find("“^1”"), strlen("“^1”"), c.named);
        EXPECT_NE(AlertTexts()[0].find(expected), std::string::npos) << AlertTexts()[0];
        std::vector<std::string> names = Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "x.txt"), 1);
        ExpectInStep();
    }
}

TEST_F(BuilderPaneTest, RowsDraggedOntoFolders) {
    MakePane();
    MakeDisc();
    const std::vector<std::string> before = Names();

    // A folder onto its own parent stays where it is.
    Select({"Sub"});
    DropRows(0);
    EXPECT_EQ(Names(), before);
    EXPECT_TRUE(fAlerts.shown.empty());

    // Onto a closed folder: the folder is selected, the file inside it.
    Select({"a.txt", "b.txt"});
    DropRows(RowNamed("Empty"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "Empty", "Sub"}));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Empty"}));
    UInt32 empty = Manager().GetDirectoryID(RowNamed("Empty"));
    EXPECT_EQ(fBuilder->GetNumSubnodes(empty), 2);
    ExpectInStep();

    // Onto an open folder: the moved rows are selected where they landed.
    fPane->OpenNode(RowNamed("Empty"), false);
    Select({"a.txt"});
    DropRows(RowNamed("Sub"));
    fPane->OpenNode(RowNamed("Sub"), false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Disc", "Empty", "b.txt", "Sub", "a.txt", "c.txt"}));
    ExpectInStep();
}

// Records whether the wait dialog stood in front while the items were added,
// and where.
class WatchedPane : public CISOBuilderPane {
public:
    void DoAddFSSpecList(std::vector<TFSSpec>& files, long row) override {
        WindowRef front = FrontWindow();
        CWindow* window = CWindow::FromMacWindow(front);
        if (window && window != GetWindow()) {
            CFStringRef title = nullptr;
            CopyWindowTitleAsCFString(front, &title);
            Rect bounds;
            GetWindowBounds(front, kWindowContentRgn, &bounds);
            waitDialog = Utf8(TCFString::Adopt(title));
            centre = Point{short((bounds.top + bounds.bottom) / 2), short((bounds.left + bounds.right) / 2)};
        }
        CISOBuilderPane::DoAddFSSpecList(files, row);
    }
    std::string waitDialog;
    Point centre{};
};

TEST_F(BuilderPaneTest, ALargeDropInTheBackgroundShowsTheWaitDialog) {
    Folder("Many");
    std::vector<std::string> many, fifty;
    for (int i = 0; i < 51; ++i) {
        std::string name = "Many/f" + std::to_string(i);
        WriteFile(name, "f");
        many.push_back(name);
    }
    fifty.assign(many.begin(), many.begin() + 50);
    const std::string title = DLOGResource::Read(CISOBuilderPane::kWaitDialog).title;
    struct Case {
        const char* what;
        bool background;
        std::vector<std::string> items;
        bool waits;
    } cases[] = {
        {"51 files in the background", true, many, true},
        {"50 files in the background", true, fifty, false},
        {"51 files in front", false, many, false},
        {"a folder in the background", true, {"Disc"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* pane = MakePane<WatchedPane>();
        gInBackground = c.background;
        Drop(c.items, -1);
        gInBackground = false;
        EXPECT_EQ(pane->waitDialog, c.waits ? title : "");
        EXPECT_EQ(FrontWindow(), pane->GetWindow()->GetMacWindow());
        EXPECT_EQ(Manager().CountNodes(), c.items.size() == 1 ? 5 : long(c.items.size()) + 1);
        if (!c.waits) continue;
        // Centred on the drop point (the pane's top-left corner is the
        // window's content origin, 100, 100), a little above it.
        EXPECT_NEAR(pane->centre.h, 100 + 150, 1);
        EXPECT_NEAR(pane->centre.v, 100 + 100 - 8, 1);
    }
}

// Items whose names differ only in case are one name on the disc: one drop
// of both says so and adds one, rather than one replacing the other unseen.
TEST_F(BuilderPaneTest, CaseTwinsInOneDrop) {
    Folder("Case");
    WriteFile("Case/x.txt", "lower");
    WriteFile("Other/X.txt", "upper");
    MakePane();
    MakeDisc();
    Drop({"Case/x.txt", "Other/X.txt"}, 0);
    ASSERT_EQ(fAlerts.shown.size(), 1u) << testing::PrintToString(Names());
    EXPECT_NE(AlertTexts()[0].find("x.txt"), std::string::npos) << AlertTexts()[0];
    std::vector<std::string> names = Names();
    long twins = std::count_if(names.begin(), names.end(),
                               [](const std::string& n) { return n == "x.txt" || n == "X.txt"; });
    EXPECT_EQ(twins, 1);
    ExpectInStep();
}

// Names as a user's files carry them: decomposed accents, the longest name
// the disk allows, 255 bytes of two-byte characters and one more, and a
// name from another system whose bytes are not UTF-8.
TEST_F(BuilderPaneTest, UnusualNamesArriveAsTheyAre) {
    Folder("Names");
    const std::string notUtf8 = "Lettre\xE9.txt";
    WriteFile("Names/" + notUtf8, "n");
    const std::string decomposed = "Cafe\xCC\x81.txt";
    std::string longest;
    for (int i = 0; i < 127; ++i) longest += "\xC3\xA9";
    longest += "x";
    ASSERT_EQ(longest.size(), 255u);
    WriteFile("Names/" + decomposed, "d");
    WriteFile("Names/" + longest, "l");
    MakePane();
    MakeDisc();
    EXPECT_TRUE(Drop({"Names/" + decomposed, "Names/" + longest, "Names/" + notUtf8}, 0));
    EXPECT_TRUE(fAlerts.shown.empty());
    EXPECT_EQ(SelectedNames().size(), 3u) << testing::PrintToString(Names());
    EXPECT_GE(RowNamed(decomposed), 0) << testing::PrintToString(Names());
    EXPECT_GE(RowNamed(longest), 0) << testing::PrintToString(Names());
    ExpectInStep();
}

} // namespace
} // namespace builderpane

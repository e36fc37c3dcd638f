// The file list in the main window's data pane: the commands of the menus and
// the bottom bar (Add, Remove, Clear, New Folder) reach it through the data
// controller, and the pane's picture shows the rows as the user sees them.
#include "src/app/controllers/CZ5DataPane.h"
#include "src/app/controllers/CZ5UIControllerData.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/framework/navigation/CNavigationFilter.h"
#include "src/ui/datadisc/CISOBuilderManager.h"
#include "src/ui/datadisc/CISOBuilderPane.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/Utf8.h"

#include <fstream>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Chooses the items given in the Add dialog, and keeps what it was asked.
class ChoosingUser : public RefusingPolicy {
public:
    OSStatus AnswerFileDialog(const FileDialogRequest& request, FileDialogBrowser&,
                              FileDialogAnswer& answer) override {
        asked.push_back(request);
        answer.chosen = chosen;
        answer.checked = request.checked;
        return noErr;
    }
    std::vector<std::string> chosen;
    std::vector<FileDialogRequest> asked;
};

class DataPaneTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        StartWithDocument();
        SetInteractionPolicy(&fUser);
        for (const char* name : {"one.txt", "two.txt"}) std::ofstream(fHome / name) << "contents of " << name;
    }
    void TearDown() override {
        SetInteractionPolicy(&fRefusing);
        DocumentTest::TearDown();
    }

    static CZ5UIControllerData& Data() { return *dynamic_cast<CZ5UIControllerData*>(gDoc->GetCurrentController()); }
    static CZ5DataPane& Pane() { return *dynamic_cast<CZ5DataPane*>(gDoc->GetCurrentContentPane()); }
    static CISOBuilderPane& List() { return *Pane().GetISOBuilderPane(); }
    static CISOBuilderManager& Rows() { return *List().GetISOManager(); }
    static CISOBuilder& Builder() { return *Pane().GetBuilder(); }

    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (long r = 0; r < Rows().CountNodes(); ++r) names.push_back(Utf8(Rows().GetNodeMacName(r)));
        return names;
    }
    static void SelectNamed(const std::string& name) {
        List().DeselectAll(false);
        for (long r = 0; r < Rows().CountNodes(); ++r)
            if (Utf8(Rows().GetNodeMacName(r)) == name) List().SelectCell(Point{short(r), 0}, false, false);
    }
    static bool RemoveActive() { return gDoc->GetKavor6Control('6Rmv').IsActive(); }

    ChoosingUser fUser;
};

TEST_F(DataPaneTest, TheListTakesTheKeyboardAndShowsTheTree) {
    ASSERT_NE(Pane().GetISOBuilderPane(), nullptr);
    EXPECT_EQ(gGopher, static_cast<CBureaucrat*>(&List()));
    EXPECT_EQ(Rows().CountNodes(), 0);
    EXPECT_EQ(Rows().GetISOBuilder(), &Builder());
}

TEST_F(DataPaneTest, AddRemoveAndNewFolderEditTheTree) {
    const std::string volume = Utf8(TCFString(700, 12));
    const std::string folder = Utf8(TCFString(700, 11));

    // New Folder on an empty disc makes the volume.
    Data().DoCommand(CZ5UIControllerData::kNewFolderCommand);
    EXPECT_EQ(Names(), std::vector<std::string>{volume});
    ASSERT_NE(Builder().GetRoot(), nullptr);

    // Add offers several items with the alias option and adds the chosen
    // ones into the volume.
    fUser.chosen = {(fHome / "one.txt").string(), (fHome / "two.txt").string()};
    Data().DoCommand(CZ5UIControllerData::kAddCommand);
    ASSERT_EQ(fUser.asked.size(), 1u);
    EXPECT_TRUE(fUser.asked[0].flags & kNavAllowMultipleFiles);
    EXPECT_EQ(fUser.asked[0].checkBoxTitle, Utf8(TCFString(8101, 5)));
    EXPECT_EQ(Names(), (std::vector<std::string>{volume, "one.txt", "two.txt"}));
    EXPECT_EQ(Builder().GetNumSubnodes(Builder().GetRoot()->GetID()), 2);

    // New Folder beside the selected file.
    SelectNamed("two.txt");
    Data().DoCommand(CZ5UIControllerData::kNewFolderCommand);
    EXPECT_EQ(Names(), (std::vector<std::string>{volume, folder, "one.txt", "two.txt"}));

    // Clear, Remove and the Backspace key take the selected items away, and
    // the Remove button follows the selection.
    SelectNamed("one.txt");
    Data().AdjustButtons();
    EXPECT_TRUE(RemoveActive());
    Data().DoCommand(21);
    EXPECT_EQ(Names(), (std::vector<std::string>{volume, folder, "two.txt"}));
    EXPECT_FALSE(RemoveActive());
    SelectNamed("two.txt");
    Data().DoCommand(CZ5UIControllerData::kRemoveCommand);
    // The key reaches the list first, which has the keyboard.
    SelectNamed(folder);
    EventRecord backspace{keyDown, 8, 0, Point{0, 0}, 0};
    List().DoKeyDown(8, 0x33, &backspace);
    EXPECT_EQ(Names(), std::vector<std::string>{volume});
    EXPECT_EQ(Builder().GetNumSubnodes(Builder().GetRoot()->GetID()), 0);
}

// The pane as drawn: triangles, icons, names, sizes at the right; under ISO
// naming the arrow and the item's own name where the disc's name differs,
// under Joliet naming the attention icon on a name Joliet cannot hold.
TEST_F(DataPaneTest, PicturesOfTheFileList) {
    std::filesystem::create_directories(fHome / "Holiday" / "Pictures");
    std::ofstream(fHome / "Holiday" / "a long file name.text") << std::string(70000, 'x');
    std::ofstream(fHome / "Holiday" / "notes.txt") << "notes";
    std::ofstream(fHome / "Holiday" / "Pictures" / "beach.jpg") << std::string(3000, 'b');
    std::ofstream(fHome / "Holiday" / "what?.txt") << "?";
    struct Case {
        unsigned char naming;
        const char* golden;
    } cases[] = {
        {CISOBuilder::kNamingISO, "data-pane-iso.png"},
        {CISOBuilder::kNamingJoliet, "data-pane-joliet.png"},
    };
    fUser.chosen = {(fHome / "Holiday").string()};
    Data().DoCommand(CZ5UIControllerData::kAddCommand);
    long pictures = -1;
    for (long r = 0; r < Rows().CountNodes(); ++r)
        if (Utf8(Rows().GetNodeMacName(r)) == "Pictures") pictures = r;
    ASSERT_GE(pictures, 0);
    List().OpenNode(pictures, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // As the volume dialog changes the naming: the names are made anew,
        // and the pane shows them when it is shown again.
        Builder().SetNaming(c.naming);
        Builder().UpdateNames(Builder().GetRoot()->GetID(), true);
        Pane().Show();
        SelectNamed("notes.txt");
        // The idle time that brings the sizes up to date.
        EventRecord idle{};
        idle.what = nullEvent;
        LPeriodical::DevoteTimeToIdlers(idle);
        LongRect frame;
        Pane().GetFrame(&frame);
        Rect window;
        Pane().FrameToWindR(&frame, &window);
        std::filesystem::path dump = DumpMainWindow("data-pane");
        std::filesystem::path picture = std::filesystem::temp_directory_path() / "kavor-data-pane-crop.png";
        std::string crop = "convert '" + dump.string() + "' -crop " + std::to_string(window.right - window.left) +
                           "x" + std::to_string(window.bottom - window.top) + "+" + std::to_string(window.left) +
                           "+" + std::to_string(window.top) + " +repage '" + picture.string() + "'";
        if (std::system(crop.c_str()) != 0) {
            std::filesystem::remove(dump);
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        }
        std::filesystem::remove(dump);
        golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/app/golden", c.golden);
    }
}

} // namespace

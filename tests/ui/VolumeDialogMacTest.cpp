// The Mac volume dialog of a files-and-folders disc, opened the way the disc
// opens it: its edits reach the disc's tree at once, and the disc counts as
// changed whenever the tree was edited, whichever way the dialog ended.
#include "tests/ui/VolumeDialogFixture.h"

#include "carbon/windows/MacWindows.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/volumedialogs/CHFSDLOG.h"
#include "src/ui/volumedialogs/CISOBuilderCard.h"

#include <string>
#include <vector>

namespace {

using volumedialogs::Steps;
using volumedialogs::VolumeDialogTest;

// Looks the dialog up afresh on each call, so it is of use only inside a step that runs while the
// dialog is in front.
CHFSDLOG* Dialog() {
    return volumedialogs::FrontDialog<CHFSDLOG>();
}

// The step keeps just the command number and finds the dialog when it runs; at the time of
// queueing no dialog is open yet.
std::function<void()> Command(long command) {
    return [command] { Dialog()->DoCommand(command); };
}

// The builder of a UDF disc, as far as the dialog asks.
class UDFTargetBuilder : public CISOBuilder {
public:
    // This answer is what the last test relies on to read "DVD" and "New DVD Volume" from the
    // dialog.
    short GetTargetFileSystem() override { return CISOBuilderCard::kUDFTargetFileSystem; }
};

class MacDialogTest : public VolumeDialogTest {
protected:
    // Appends to the steps already waiting, so several calls before one dialog add up in order,
    // such as the edits first and then the OK. The list comes by value so that its steps can be
    // moved out.
    void Queue(Steps steps) {
        for (auto& step : steps)
            fApplication->steps.push_back(std::move(step));
    }
};

TEST_F(MacDialogTest, AddingNothingToTheDiscOpensItsVolumeDialog) {
    CDataFilesNFolders content;
    bool opened = false;
    // Both steps have to be queued before UseFSSpec, which returns only once the dialog has ended;
    // the flag is set from within that call.
    Queue({[&] { opened = Dialog() != nullptr; }, Command(kOKCommand)});
    EXPECT_EQ(content.UseFSSpec(nullptr, nullptr), noErr);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(content.WasChanged()) << "nothing was edited";
}

TEST_F(MacDialogTest, EditsInTheDialogReachTheTreeAndMarkTheDiscChangedHoweverItEnds) {
    struct Case {
        const char* what;
        bool edit;
        bool confirm;
    } cases[] = {{"OK without edits", false, true},
                 {"edits, then OK", true, true},
                 {"edits, then the dialog cancelled", true, false}};
    for (const Case& c : cases) {
        CDataFilesNFolders content;
        CISOBuilder* builder = content.GetBuilder();
        // The first 25072 makes the volume and the second a folder inside it, which is the single
        // subnode counted below. The alias box is set before 25073 is sent, and the builder must
        // then report option 1.
        if (c.edit) {
            Queue({Command(25072), Command(25072), [] {
                       Dialog()->GetTreeCard()->GetAliasBox()->SetValue(1);
                       Dialog()->DoCommand(25073);
                   }});
        }
        // Without this step no OK reaches the dialog, so DoSelectDLOG must return false, while the
        // edits are still expected in the tree.
        if (c.confirm) Queue({Command(kOKCommand)});
        EXPECT_EQ(content.DoSelectDLOG(), c.confirm) << c.what;
        EXPECT_EQ(content.WasChanged(), c.edit) << c.what;
        EXPECT_EQ(builder->GetRoot() != nullptr, c.edit) << c.what;
        // With no edits the root is null, and the checks below dereference it.
        if (!c.edit) continue;
        EXPECT_EQ(builder->GetNumSubnodes(builder->GetRoot()->GetID()), 1) << c.what;
        EXPECT_EQ(builder->GetResolveAliasOption(), 1) << "a Mac tree follows aliases with option 1";
    }
}

TEST_F(MacDialogTest, TheSummaryAndTheNewFolderButtonFollowTheTree) {
    CDataFilesNFolders content;
    std::vector<std::string> counts;
    std::vector<bool> folderShown;
    // Dawdle is called by hand before the caption is read, so the text does not depend on idle
    // time having come round between two steps.
    auto look = [&] {
        long sleep = 0;
        Dialog()->Dawdle(&sleep);
        counts.push_back(Utf8(Dialog()->GetItemsCaption()->GetDescriptor()));
        folderShown.push_back(Dialog()->GetTreeCard()->GetNewFolderButton()->IsVisible());
    };
    // The three looks see no volume, then the volume alone, then the volume with two folders. The
    // folder button must therefore be hidden at the first look and visible at the other two.
    Queue({look, Command(25072), look, Command(25072), Command(25072), look, Command(kOKCommand)});
    EXPECT_TRUE(content.DoSelectDLOG());
    EXPECT_EQ(folderShown, (std::vector<bool>{false, true, true}));
    // Stops the test here if a look did not run, since counts[2] would then lie outside the
    // vector.
    ASSERT_EQ(counts.size(), 3u);
    // The volume and the two folders made in it; the volume is no folder of
    // its own.
    EXPECT_EQ(counts[2], "0 files and 2 folders");
}

TEST_F(MacDialogTest, ADVDVolumeIsTitledSoAndTheDialogOpensJustInsideTheWindowItCovers) {
    // A Rect lists top, left, bottom, right, so this window is 600 wide and 400 high.
    Rect ownerBounds{80, 120, 480, 720};
    WindowRef ownerWindow = nullptr;
    ASSERT_EQ(
        CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &ownerBounds, &ownerWindow),
        noErr);
    // Its director belongs to the application, which lets it go.
    auto* director = new CDirector(fApplication.get());
    auto* owner = new CWindow;
    owner->IWindowFromRef(ownerWindow, false, gDesktop, director);
    director->SetWindow(owner);
    // The expected position is worked out from the content bounds the window reports, the same
    // region that is measured for the dialog.
    Rect ownerContent;
    GetWindowBounds(ownerWindow, kWindowContentRgn, &ownerContent);

    UDFTargetBuilder builder;
    std::string title, volumeButton;
    Rect dialogContent{};
    // Titles and bounds are copied out while the dialog is up; the checks on them wait until
    // DoHFSDLOG has returned.
    Queue({[&] {
               title = Utf8(Dialog()->GetWindow()->GetTitle());
               volumeButton = Utf8(Dialog()->GetTreeCard()->GetNewVolumeButton()->GetTitle());
               GetWindowBounds(Dialog()->GetWindow()->GetMacWindow(), kWindowContentRgn, &dialogContent);
           },
           Command(kOKCommand)});
    // Declared after the builder it is given, so it is destroyed before that builder.
    CHFSDLOG dialog;
    dialog.IHFSDLOG(fApplication.get(), &builder);
    EXPECT_TRUE(dialog.DoHFSDLOG(owner));
    EXPECT_EQ(title, "DVD");
    EXPECT_EQ(volumeButton, "New DVD Volume");
    EXPECT_EQ(dialogContent.left, ownerContent.left + CHFSDLOG::kOffsetH);
    EXPECT_EQ(dialogContent.top, ownerContent.top + CHFSDLOG::kOffsetV);
}

} // namespace

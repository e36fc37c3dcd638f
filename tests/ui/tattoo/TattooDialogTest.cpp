// The disc tattoo dialog over a label folder made here: its pop-up lists the
// folder's pictures and takes the newest, an empty folder leaves a bare ring
// and Return cancels, dropped pictures join the list once and leave it
// without their files, a folder label is deleted only when the user agrees.
// The previews are read back by ImageMagick: the ring's share of black
// pixels against its geometry.
#include "tests/platform/carbon/ModelFixture.h"

#include "base/MacMemory.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/threads/LXThread.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/drag/CDropPane.h"
#include "src/framework/drag/CPaneCatcher.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/label/UDiscLabel.h"
#include "src/ui/tattoo/CDiscTattooDLOG.h"
#include "src/ui/tattoo/DiscTattooPicture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/LoopApplication.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/TestPaths.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// Each test here drives the real dialog against a scratch label folder that SetUp makes and
// TearDown removes. A test queues one step on the LoopApplication and starts the dialog; the step
// finds the dialog through the front window, reads its controls or sends it commands, and copies
// what it saw into the test's locals, most of which are checked after the dialog has returned. The
// scripted user answers alerts and file dialogs, and a recorder keeps the alerts shown. The label
// list and cInvertLabel live outside the fixture, so both ends of a test reset them. TattooPanes
// gives the dialog builder the drop pane by its class name and nullptr for other names.
CView* TattooPanes(const char* name) {
    if (std::strcmp(name, "CDropPane") == 0) return new CDropPane;
    return nullptr;
}

std::string Text(const TCFString& text) {
    char buffer[512];
    return text.UTF8(sizeof buffer - 1, buffer);
}

// A user who answers alerts in turn and file dialogs with one path.
class ChoosingUser : public ScriptedPolicy {
public:
    // The request is recorded before it is answered, so a cancelled dialog counts in asked too. An
    // empty chosen path plays the user who cancels: -128 is the Mac code for a user's cancel.
    OSStatus AnswerFileDialog(const FileDialogRequest& request, FileDialogBrowser&, FileDialogAnswer& answer) override {
        asked.push_back(request);
        if (chosen.empty()) return -128;
        answer.chosen = {chosen};
        return noErr;
    }
    std::string chosen;
    std::vector<FileDialogRequest> asked;
};

class TattooDialogTest : public ModelTest {
protected:
    static void SetUpTestSuite() { LXThread::Init(); }

    // The policy, the observer and the pane factory are in place before a test runs the dialog,
    // which needs all three. The label folder has to exist before it is handed to UDiscLabel.
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                         &fResources),
                  noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        // The factory in force is read before it is replaced, so that TearDown can put it back.
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&TattooPanes);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // mkdtemp writes the unique name over the X's in this same string, so afterwards the
        // pattern is the folder's real path.
        std::string pattern = "/tmp/kavor-tattoo-dialog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        std::filesystem::create_directory(Labels());
        // Labels listed by an earlier test would otherwise still count in this one's numbers and
        // menus.
        UDiscLabel::Forget();
        ASSERT_EQ(UDiscLabel::SetLabelFolderSpec(TFSSpec(Labels().c_str())), noErr);
        cInvertLabel = false;
    }
    // The policy and the observer point at members of this fixture, so they are cleared here,
    // before the fixture is destroyed. The application goes first, while the resource file and the
    // policy it ran with are still there.
    void TearDown() override {
        fApplication.reset();
        UDiscLabel::Forget();
        cInvertLabel = false;
        UAddDITLItems::SetPaneFactory(fFactory);
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        std::filesystem::remove_all(fFolder);
        ModelTest::TearDown();
    }

    std::string Labels() const { return fFolder + "/labels"; }

    // A picture made by ImageMagick; the later made, the newer.
    void Picture(const std::string& path, const std::string& drawing, int age) {
        int status = -1;
        RunCommand("convert -size 64x64 " + drawing + " '" + path + "' && touch -d '-" + std::to_string(age) +
                       " hours' '" + path + "'",
                   &status);
        ASSERT_EQ(status, 0) << "ImageMagick made no picture";
    }

    // Gives nullptr when no window is in front or when the front window's director is of another
    // class, which RunDialog's step reports as a failure.
    static CDiscTattooDLOG* Dialog() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? dynamic_cast<CDiscTattooDLOG*>(front->GetDirector()) : nullptr;
    }

    // Runs the dialog; look sees it, and the dialog is then cancelled unless
    // look ended it. The label the dialog answered.
    long RunDialog(const std::function<void(CDiscTattooDLOG&)>& look) {
        // The step is queued before the dialog starts because the call below returns only when the
        // dialog has ended. It holds its own copy of look; a failed ASSERT inside it leaves the
        // step, not the test.
        fApplication->steps.push_back([look] {
            CDiscTattooDLOG* dialog = Dialog();
            ASSERT_NE(dialog, nullptr);
            look(*dialog);
        });
        return CDiscTattooDLOG::RunDiscTattooDialog();
    }

    // An item that is missing or is no CButton counts as inactive.
    static bool Active(CDiscTattooDLOG& dialog, long item) {
        auto* button = dynamic_cast<CButton*>(dialog.FindViewByID(item));
        return button && button->PeekActive();
    }

    // Menu items are numbered from 1. The separator comes back as the text "-", which the expected
    // lists contain.
    static std::vector<std::string> MenuItems(CDiscTattooDLOG& dialog) {
        std::vector<std::string> items;
        CStdPopupControl* menu = dialog.GetMenu();
        for (short item = 1; item <= CountMenuItems(menu->GetMacMenuH()); ++item)
            items.push_back(Text(menu->GetMenuItemText(item)));
        return items;
    }

    // No drag takes place: the dialog gets the notice that its drop pane changed, with one file as
    // the data. The data lives on this stack frame, for the length of the call.
    static void Drop(CDiscTattooDLOG& dialog, const std::string& path) {
        CDropData data(CDropData::kFilesElementSize);
        data.flavor = CDropData::kFilesFlavor;
        data.files.push_back(TFSSpec(path.c_str()));
        dialog.ProviderChanged(dynamic_cast<CDropPane*>(dialog.FindViewByID(CDiscTattooDLOG::kDropItem)),
                               CPaneCatcher::kDropChange, &data);
    }

    // The share of the preview's pixels that ImageMagick finds dark.
    double DarkShare(PicHandle preview) {
        // The handle's block is written out byte for byte, its length taken from the handle
        // itself, for convert to read back.
        const std::string path = fFolder + "/preview.png";
        std::ofstream(path, std::ios::binary)
            .write(*reinterpret_cast<Handle>(preview), GetHandleSize(reinterpret_cast<Handle>(preview)));
        int status = -1;
        // The threshold leaves pure black and white and the negation turns dark pixels into 1, so
        // the mean is their share. An output of "0.64 196 196" means 64 % dark in a preview of 196
        // x 196.
        std::string out = RunCommand("convert '" + path + "' -threshold 50% -negate -format '%[fx:mean] %w %h' info:",
                                     &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find(" 196 196"), std::string::npos) << out;
        // atof stops at the first blank, so it reads the share and ignores the two sizes after it.
        return std::atof(out.c_str());
    }

    short fResources = -1;
    ChoosingUser fUser;
    AlertRecorder fAlerts;
    UAddDITLItems::PaneFactory fFactory = nullptr;
    std::unique_ptr<LoopApplication> fApplication;
    std::string fFolder;
};

TEST_F(TattooDialogTest, TheFolderPicturesAreListedAndTheNewestIsChosen) {
    // Older is five hours old and Newest one hour, so the order by age differs from the order in
    // which they are made.
    Picture(Labels() + "/Older.png", "xc:black", 5);
    Picture(Labels() + "/Newest.png", "xc:gray", 1);
    // Neither a text file nor a folder may be listed, even when the folder's name ends like a
    // picture's.
    std::ofstream(Labels() + "/notes.txt") << "not a label\n";
    std::filesystem::create_directory(Labels() + "/Sub.png");
    std::vector<std::string> items;
    long current = 0;
    bool okActive = false;
    // OK ends the dialog from inside the step, so what the checks need is copied out before that
    // command.
    const long chosen = RunDialog([&](CDiscTattooDLOG& dialog) {
        items = MenuItems(dialog);
        current = dialog.GetCurrentLabel();
        okActive = Active(dialog, CDiscTattooDLOG::kOKItem);
        dialog.DoCommand(CDiscTattooDLOG::kOKCommand);
    });
    // Labels come newest first and without their extensions, then the separator and the item that
    // chooses the folder.
    EXPECT_EQ(items, (std::vector<std::string>{"Newest", "Older", "-", "Choose the Label Folder…"}));
    EXPECT_EQ(current, UDiscLabel::FindLabelFile(TCFString("Newest")));
    EXPECT_TRUE(okActive);
    EXPECT_EQ(chosen, current);
    EXPECT_EQ(Text(UDiscLabel::GetLabelFileName(chosen)), "Newest");
}

TEST_F(TattooDialogTest, AnEmptyFolderShowsABareRingAndReturnCancels) {
    // Each value starts as the opposite of what is expected, so a step that did not run cannot
    // pass for a right answer.
    bool okActive = true, editActive = true, deleteActive = true;
    long defaultCommand = 0, current = -1;
    double dark = 1;
    const long chosen = RunDialog([&](CDiscTattooDLOG& dialog) {
        current = dialog.GetCurrentLabel();
        okActive = Active(dialog, CDiscTattooDLOG::kOKItem);
        editActive = Active(dialog, CDiscTattooDLOG::kEditItem);
        deleteActive = Active(dialog, CDiscTattooDLOG::kDeleteItem);
        CButton* byDefault = dialog.GetDialog()->GetDefaultButton();
        defaultCommand = byDefault ? byDefault->GetClickCmd() : 0;
        ASSERT_NE(dialog.GetPreview(), nullptr);
        dark = DarkShare(dialog.GetPreview());
        // The default button's own command is sent in place of a Return key press; 0 would mean
        // that there is no default button.
        dialog.DoCommand(defaultCommand);
    });
    EXPECT_EQ(current, 0);
    EXPECT_FALSE(okActive);
    EXPECT_FALSE(editActive);
    EXPECT_FALSE(deleteActive);
    EXPECT_EQ(defaultCommand, CDiscTattooDLOG::kCancelCommand);
    EXPECT_EQ(chosen, 0);
    // Only the ring's two frames are dark.
    EXPECT_LT(dark, 0.05);
}

// A black picture fills the ring of the free area: 43 % of the radius in,
// the ring covers pi (98^2 - 42^2) of the 196 x 196 preview; inverted it is
// white but for its frames.
TEST_F(TattooDialogTest, ThePreviewFillsTheRingAndInvertTurnsItAtOnce) {
    Picture(Labels() + "/Black.png", "xc:black", 1);
    double plain = 0, inverted = 0;
    RunDialog([&](CDiscTattooDLOG& dialog) {
        // 43 % of the preview's radius of 98 is 42.14, hence the 42 in the ring's area below.
        EXPECT_EQ(dialog.GetPercentUsed(), 43);
        plain = DarkShare(dialog.GetPreview());
        // The preview is read again straight after the command, with no pass through the event
        // loop between, so the command itself must have redrawn it.
        dialog.DoCommand(CDiscTattooDLOG::kInvertCommand);
        inverted = DarkShare(dialog.GetPreview());
    });
    // pi x (9604 - 1764) / 38416 is about 0.641. The tolerance of 0.01 allows some 384 pixels for
    // frames and soft edges.
    const double ring = M_PI * (98.0 * 98.0 - 42.0 * 42.0) / (196.0 * 196.0);
    EXPECT_NEAR(plain, ring, 0.01);
    EXPECT_LT(inverted, 0.05);
    EXPECT_TRUE(cInvertLabel);
}

TEST_F(TattooDialogTest, ADroppedPictureJoinsOnceAndLeavesWithoutItsFile) {
    // The dropped picture lies outside the label folder and is newer than the folder's one, so its
    // place in the list tells whether it was sorted in or appended.
    Picture(Labels() + "/Folder.png", "xc:black", 3);
    const std::string dropped = fFolder + "/Dropped.png";
    Picture(dropped, "xc:gray", 2);
    long count = 0, countAgain = 0, current = 0;
    std::string deleteTitle;
    std::vector<std::string> after;
    RunDialog([&](CDiscTattooDLOG& dialog) {
        Drop(dialog, dropped);
        count = UDiscLabel::GetNumLabelFiles();
        current = dialog.GetCurrentLabel();
        deleteTitle = Text(dynamic_cast<CButton*>(dialog.FindViewByID(CDiscTattooDLOG::kDeleteItem))->GetTitle());
        // A second drop of the same path must find the entry that is already there.
        Drop(dialog, dropped);
        countAgain = UDiscLabel::GetNumLabelFiles();
        // The dropped label is still the current one, so this command takes that entry out and
        // leaves the folder's label.
        dialog.DoCommand(CDiscTattooDLOG::kDeleteLabelCommand);
        after = MenuItems(dialog);
    });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(countAgain, 2);
    // The dropped label is selected at once and is number 2 although it is the newer: it is
    // appended, not sorted by age.
    EXPECT_EQ(current, 2);
    EXPECT_EQ(deleteTitle, "Remove from List");
    EXPECT_EQ(after, (std::vector<std::string>{"Folder", "-", "Choose the Label Folder…"}));
    EXPECT_TRUE(std::filesystem::exists(dropped));
    // Taking an entry off the list asks nothing, unlike deleting a label of the folder.
    EXPECT_TRUE(fAlerts.shown.empty());
}

TEST_F(TattooDialogTest, AFileThatIsNoPictureLeavesTheListWithWhy) {
    const std::string dropped = fFolder + "/Fake.png";
    std::ofstream(dropped) << "no picture\n";
    // The count starts at -1 so that the expected 0 can only come from the step.
    long count = -1;
    RunDialog([&](CDiscTattooDLOG& dialog) {
        Drop(dialog, dropped);
        count = UDiscLabel::GetNumLabelFiles();
    });
    EXPECT_EQ(count, 0);
    ASSERT_FALSE(fAlerts.shown.empty());
    EXPECT_NE(fAlerts.shown.front().texts.front().find("Fake.png"), std::string::npos);
}

// Deleting a label of the folder asks first; the label program's project
// beside it goes with it.
TEST_F(TattooDialogTest, AFolderLabelIsDeletedOnlyWhenTheUserAgrees) {
    Picture(Labels() + "/Cover.png", "xc:black", 1);
    // The project carries the label's name without the extension; that is how the two belong
    // together.
    std::ofstream(Labels() + "/Cover") << "the label program's project\n";
    // The refusal (2) has to come first: it leaves both files for the second round, where 1 agrees
    // and they go.
    for (SInt16 answer : {2, 1}) {
        SCOPED_TRACE(answer);
        // The recorder keeps what earlier rounds showed, and the check below wants exactly one
        // alert for this round.
        fAlerts.shown.clear();
        fUser.QueueAnswer(answer);
        RunDialog([](CDiscTattooDLOG& dialog) { dialog.DoCommand(CDiscTattooDLOG::kDeleteLabelCommand); });
        ASSERT_EQ(fAlerts.shown.size(), 1u);
        EXPECT_EQ(fAlerts.shown[0].alertID, 632);
        EXPECT_NE(fAlerts.shown[0].texts[0].find("Cover"), std::string::npos);
        const bool kept = answer != 1;
        EXPECT_EQ(std::filesystem::exists(Labels() + "/Cover.png"), kept);
        EXPECT_EQ(std::filesystem::exists(Labels() + "/Cover"), kept);
    }
}

// The pop-up's last item chooses the label folder: a cancel changes
// nothing; the folder chosen lists its labels and stays the label folder.
TEST_F(TattooDialogTest, TheLastItemOfThePopUpChoosesTheLabelFolder) {
    Picture(Labels() + "/First.png", "xc:black", 1);
    const std::string other = fFolder + "/other labels";
    std::filesystem::create_directory(other);
    Picture(other + "/Second.png", "xc:gray", 1);
    std::vector<std::string> afterCancel, afterFolder;
    RunDialog([&](CDiscTattooDLOG& dialog) {
        auto choose = [&dialog] {
            CStdPopupControl* menu = dialog.GetMenu();
            // The item count is taken afresh on each call, since choosing a folder changes the
            // menu's length. The change notice is then sent by hand, as a pick by the user would
            // cause it.
            menu->SetValue(short(CountMenuItems(menu->GetMacMenuH())));
            dialog.ProviderChanged(menu, CStdPopupControl::kItemChanged, nullptr);
        };
        fUser.chosen.clear();
        choose();
        afterCancel = MenuItems(dialog);
        fUser.chosen = other;
        choose();
        afterFolder = MenuItems(dialog);
    });
    EXPECT_EQ(afterCancel, (std::vector<std::string>{"First", "-", "Choose the Label Folder…"}));
    EXPECT_EQ(afterFolder, (std::vector<std::string>{"Second", "-", "Choose the Label Folder…"}));
    // Both picks must have opened a file dialog, the cancelled one included.
    ASSERT_EQ(fUser.asked.size(), 2u);
    EXPECT_EQ(fUser.asked[0].kind, FileDialogKind::kChooseFolder);
    // Both paths go through TFSSpec, so they are compared in the same spelling.
    EXPECT_EQ(UDiscLabel::GetLabelFolderSpec().GetPosixPath(), TFSSpec(other.c_str()).GetPosixPath());
}

} // namespace

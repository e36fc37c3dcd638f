// A nib dialog whose window is a drawer: the parent moves away from the
// screen's edge first so that the drawer fits, toggling opens and closes it,
// and the drawer's changes reach the dialog's dependents. The picture of a
// nib dialog with its drawer open.
#include "tests/hiview/NibDialogFixture.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/ScreenPicture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/windows/Drawers.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

using nibtest::NibDialogTest;

// Opens, closes and toggles a nib dialog's drawer beside an ordinary window, and checks where that
// parent ends up, what state the drawer reports and which notices go out. The fixture makes both
// windows but does not join them: SetDrawerParent has to come before a drawer can open, and the
// refusal case leaves it out on purpose. A collaborator that depends on the dialog keeps the kind
// and window of drawer changes; it looks at the reason first, since the info is a DrawerChange for
// that reason alone.
class DrawerNotes : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, ChangeReason reason, void* info) override {
        if (reason != CNibDialog::kDrawerChanged) return;
        auto* change = static_cast<CNibDialog::DrawerChange*>(info);
        changes.emplace_back(change->eventKind, change->drawer);
    }
    std::vector<std::pair<UInt32, WindowRef>> changes;
};

class NibDrawer : public NibDialogTest {
protected:
    void SetUp() override {
        NibDialogTest::SetUp();
        fDirector = Make("Formats");
        // A fatal failure in SetUp keeps the test body from running, so the null director is not
        // used further.
        ASSERT_NE(fDirector, nullptr);
        fDialog = fDirector->GetNibDialog();
        fDrawer = fDialog->GetMacWindow();
        fParent = NewWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{200, 400, 400, 700});
        ShowWindow(fParent);
    }

    // The parent's structure moved to the place given.
    void PlaceParent(short top, short left) {
        Rect structure{};
        GetWindowBounds(fParent, kWindowStructureRgn, &structure);
        // Moved by the difference, which keeps the size: a structure at left 400 sent to 40 shifts
        // by -360.
        OffsetRect(&structure, short(left - structure.left), short(top - structure.top));
        SetWindowBounds(fParent, kWindowStructureRgn, &structure);
    }
    Rect ParentStructure() const {
        Rect structure{};
        GetWindowBounds(fParent, kWindowStructureRgn, &structure);
        return structure;
    }

    CNibDialogDirector* fDirector = nullptr;
    CNibDialog* fDialog = nullptr;
    WindowRef fDrawer = nullptr;
    WindowRef fParent = nullptr;
};

TEST_F(NibDrawer, TheParentMakesRoomOnTheScreenBeforeTheDrawerOpens) {
    // The screen is 1280 x 800 below a 22-pixel menu bar; the parent's
    // structure is 300 wide, the drawer 200 wide and 160 high.
    Rect size = ParentStructure();
    // The right and bottom cases are placed from these, so that the parent ends 40 short of the
    // screen's edge: 1280 less 1240, and 800 less 760.
    short width = short(size.right - size.left), height = short(size.bottom - size.top);
    struct Case {
        OptionBits edge, preferred;
        short top, left; // the parent's structure
        // How far the parent has to move. A drawer 200 wide with 40 free needs 160 more; one 160
        // high needs 120. At the top the 40 is 62 less the menu bar's 22. With 400 free on the
        // left nothing moves.
        short dx, dy;
    } cases[] = {
        {kWindowEdgeLeft, kWindowEdgeDefault, 300, 40, 160, 0},
        {kWindowEdgeLeft, kWindowEdgeDefault, 300, 400, 0, 0},
        {kWindowEdgeRight, kWindowEdgeDefault, 300, short(1240 - width), -160, 0},
        {kWindowEdgeTop, kWindowEdgeDefault, 62, 400, 0, 120},
        {kWindowEdgeBottom, kWindowEdgeDefault, short(760 - height), 400, 0, -120},
        {kWindowEdgeDefault, kWindowEdgeRight, 300, short(1240 - width), -160, 0},
    };
    for (const Case& c : cases) {
        // A drawer once open takes the parent's length along its edge: each
        // case starts from a drawer of the nib's size.
        CNibDialog* dialog = Make("Formats")->GetNibDialog();
        WindowRef drawer = dialog->GetMacWindow();
        ASSERT_EQ(SetDrawerParent(drawer, fParent), noErr);
        // Set just for the row that opens at the default edge, where the drawer has to fall back
        // on this preference.
        if (c.preferred != kWindowEdgeDefault) SetDrawerPreferredEdge(drawer, c.preferred);
        PlaceParent(c.top, c.left);
        dialog->OpenDrawerWindow(c.edge, false, true);
        // Read while the drawer is open, since the move belongs to the opening.
        Rect moved = ParentStructure();
        EXPECT_EQ(moved.left - c.left, c.dx) << c.edge << " at " << c.top << "," << c.left;
        EXPECT_EQ(moved.top - c.top, c.dy) << c.edge << " at " << c.top << "," << c.left;
        EXPECT_TRUE(dialog->IsDrawerOpen());
        EXPECT_EQ(GetDrawerCurrentEdge(drawer), c.edge == kWindowEdgeDefault ? c.preferred : c.edge);
        // All the rows share one parent, so this drawer is closed before the next one opens on it.
        dialog->CloseDrawerWindow(false);
        EXPECT_FALSE(dialog->IsDrawerOpen());
    }
}

TEST_F(NibDrawer, TogglingOpensAndClosesAndTheDependentsHearEachStep) {
    DrawerNotes notes;
    notes.DependUpon(fDialog);
    ASSERT_EQ(SetDrawerParent(fDrawer, fParent), noErr);
    // The result is the state before the toggle: closed on the call that opens, open on the call
    // that closes.
    EXPECT_EQ(fDialog->ToggleDrawerWindow(kWindowEdgeRight, false, false), kWindowDrawerClosed);
    EXPECT_TRUE(fDialog->IsDrawerOpen());
    EXPECT_EQ(fDialog->ToggleDrawerWindow(kWindowEdgeRight, false, false), kWindowDrawerOpen);
    EXPECT_EQ(GetDrawerState(fDrawer), kWindowDrawerClosed);
    std::vector<std::pair<UInt32, WindowRef>> expected = {
        {kEventWindowDrawerOpening, fDrawer},
        {kEventWindowDrawerOpened, fDrawer},
        {kEventWindowDrawerClosing, fDrawer},
        {kEventWindowDrawerClosed, fDrawer},
    };
    // Compared as a whole, so a missing, repeated or reordered notice fails, as does one from
    // another drawer.
    EXPECT_EQ(notes.changes, expected);
    // The dependency is taken back before notes, a local, goes out of scope.
    notes.CancelDependency(fDialog);
}

TEST_F(NibDrawer, ADrawerWithoutAParentIsRefused) {
    // Refused with and without making room, so the check for a parent does not hang on the move.
    for (bool fit : {true, false}) {
        try {
            fDialog->OpenDrawerWindow(kWindowEdgeLeft, false, fit);
            ADD_FAILURE() << fit;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), paramErr) << fit;
        }
    }
}

TEST_F(NibDrawer, PictureOfANibDialogWithItsDrawerOpen) {
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick is not installed";
    auto* settings = Make("Settings");
    ASSERT_NE(settings, nullptr);
    CNibDialog* dialog = settings->GetNibDialog();
    // Control signatures are four characters, hence the two blanks after ok.
    dialog->SetDefaultHIButton('ok  ', 0);
    dialog->Select();
    WindowRef parent = dialog->GetMacWindow();
    ASSERT_EQ(SetDrawerParent(fDrawer, parent), noErr);
    // Insets the drawer by 12 from both ends of the parent's edge.
    SetDrawerOffsets(fDrawer, 12, 12);
    fDialog->OpenDrawerWindow(kWindowEdgeRight, false, true);
    ASSERT_TRUE(fDialog->IsDrawerOpen());
    // Only the chosen tab's pane shows.
    dialog->FindHIViewByID('tabs', 2, true).Hide();
    // Drawn as the event loop draws them.
    EventRecord event;
    // Stops at the first pass without an event, and after ten at the latest.
    for (int i = 0; i < 10 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
    }

    const char* name = "nib-dialog-drawer.png";
    // The process number keeps runs going on side by side from writing to the same picture.
    std::filesystem::path picture =
        std::filesystem::temp_directory_path() / ("kavor-" + std::to_string(getpid()) + name);
    ASSERT_TRUE(ComposeScreen({parent, fDrawer}, picture));
    golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/hiview/golden", name, 400);
}

} // namespace

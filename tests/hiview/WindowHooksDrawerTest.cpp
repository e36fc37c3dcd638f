// Drawer deactivation: while a framework window is inactive, the content of
// its open nib drawers is disabled, and enabled again when it comes back;
// drawers disabled by their own code, other windows' drawers and drawers that
// are not nib windows are left alone, and a drawer that goes away meanwhile
// leaves nothing behind.
#include "tests/framework/PaneFixture.h"

#include "carbon/hiview/HIView.h"
#include "carbon/views/ControlDefinitions.h"
#include "carbon/windows/Drawers.h"
#include "carbon/windows/Sheets.h"

#include <string>

namespace {

// Differs from a plain CWindow in this one answer, so the pair shows that the answer alone decides
// whether a drawer is disabled.
class NibDrawer : public CWindow {
public:
    bool IsNibWindow() const override { return true; }
};

class DrawerDeactivation : public panes::PanesTest {
protected:
    void SetUp() override {
        PanesTest::SetUp();
        fParent = Window();
        fOther = Window();
        // The parent is selected last, so each test begins with it active and the other window
        // inactive.
        fParent->Select();
        Pump();
    }

    // An open drawer on the parent's left edge with one button in its
    // content.
    template <class W> W* Drawer(CWindow* parent) {
        auto* director = new CDirector(fRoot.get());
        WindowRef macWindow = NewWindow(kDrawerWindowClass, kWindowCompositingAttribute, Rect{0, 0, 150, 120});
        auto* drawer = new W;
        drawer->IWindowFromRef(macWindow, false, fDesktop.get(), director);
        director->SetWindow(drawer);
        Rect at{10, 10, 30, 100};
        HIViewRef button = nullptr;
        EXPECT_EQ(CreatePushButtonControl(macWindow, &at, CFSTR("Add"), &button), noErr);
        // A drawer needs its parent before it can open.
        EXPECT_EQ(SetDrawerParent(macWindow, parent->GetMacWindow()), noErr);
        // The last argument asks for opening at once and not in the background, so the drawer is
        // open when the call returns.
        EXPECT_EQ(OpenDrawer(macWindow, kWindowEdgeLeft, false), noErr);
        Pump();
        return drawer;
    }

    static void Pump() {
        EventRecord e;
        // With no waiting time the loop takes what is queued and stops at the first empty answer,
        // so activation has been handled when it returns.
        while (WaitNextEvent(everyEvent, &e, 0, nullptr)) {
        }
    }

    static HIViewRef ContentOf(CWindow* window) {
        HIViewRef content = nullptr;
        HIViewFindByID(HIViewGetRoot(window->GetMacWindow()), kHIViewWindowContentID, &content);
        return content;
    }

    static std::string StateOf(CWindow* drawer) {
        HIViewRef content = ContentOf(drawer);
        HIViewRef button = HIViewGetFirstSubview(content);
        // The button is not disabled by itself anywhere here. It reads as off when the content
        // around it is disabled, so the text shows that the state reaches the views inside.
        return std::string(IsControlEnabled(content) ? "enabled" : "disabled") +
               (button && HIViewIsEnabled(button, nullptr) ? ", button on" : ", button off");
    }

    void DeactivateParent() {
        // There is no direct way used to deactivate the parent: selecting the other window takes
        // the activation away, and that window is then the active one.
        fOther->Select();
        Pump();
    }
    void ReactivateParent() {
        fParent->Select();
        Pump();
    }

    CWindow* fParent = nullptr;
    CWindow* fOther = nullptr;
};

TEST_F(DrawerDeactivation, ANibDrawersContentIsDisabledWhileItsParentIsInactive) {
    CWindow* drawer = Drawer<NibDrawer>(fParent);
    ASSERT_TRUE(fParent->IsActive());
    ASSERT_TRUE(drawer->IsActive()) << "opened on the active parent";
    EXPECT_EQ(StateOf(drawer), "enabled, button on");
    DeactivateParent();
    EXPECT_FALSE(fParent->IsActive());
    EXPECT_EQ(StateOf(drawer), "disabled, button off");
    ReactivateParent();
    EXPECT_EQ(StateOf(drawer), "enabled, button on");
    // And again, each time.
    DeactivateParent();
    EXPECT_EQ(StateOf(drawer), "disabled, button off");
    ReactivateParent();
    EXPECT_EQ(StateOf(drawer), "enabled, button on");
}

TEST_F(DrawerDeactivation, DrawersItHasNoClaimOnAreLeftAlone) {
    struct Case {
        const char* what;
        bool nib;
        bool onParent;
        bool disabledByItself;
        const char* whileInactive;
        const char* afterwards;
    } cases[] = {
        {"disabled by its own code", true, true, true, "disabled, button off", "disabled, button off"},
        {"not a nib window", false, true, false, "enabled, button on", "enabled, button on"},
        // Until its own parent goes inactive.
        {"another window's drawer", true, false, false, "enabled, button on", "disabled, button off"},
    };
    // For the other window's drawer the two steps work in reverse. Deactivating fParent makes
    // fOther active, so its drawer stays enabled; reactivating fParent puts fOther in the
    // background, and its drawer is disabled then.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWindow* drawer = c.nib ? Drawer<NibDrawer>(c.onParent ? fParent : fOther)
                                : Drawer<CWindow>(c.onParent ? fParent : fOther);
        // Disabled before the parent goes inactive, so coming back must not enable what the
        // framework did not disable.
        if (c.disabledByItself) DisableControl(ContentOf(drawer));
        DeactivateParent();
        EXPECT_EQ(StateOf(drawer), c.whileInactive);
        ReactivateParent();
        EXPECT_EQ(StateOf(drawer), c.afterwards);
        // Each case removes its drawer, so the next begins without one left over from the last.
        delete drawer;
    }
}

TEST_F(DrawerDeactivation, ADrawerGoneWhileItsParentIsInactiveIsForgotten) {
    CWindow* gone = Drawer<NibDrawer>(fParent);
    CWindow* kept = Drawer<NibDrawer>(fParent);
    DeactivateParent();
    // The drawer goes after it was disabled and before it would be restored. A pointer kept to it
    // would be used on reactivation, and the second drawer shows that the restoring still reaches
    // the others.
    delete gone;
    ReactivateParent();
    EXPECT_EQ(StateOf(kept), "enabled, button on");
}

// The parent covered by a sheet stays inactive itself, yet its drawers work.
TEST_F(DrawerDeactivation, ADrawerComesBackWhileASheetCoversItsParent) {
    CWindow* drawer = Drawer<NibDrawer>(fParent);
    DeactivateParent();
    WindowRef sheet = NewWindow(kSheetWindowClass, 0, Rect{0, 0, 100, 200});
    // The sheet is put up while the parent is inactive, so selecting the parent next cannot make
    // it active itself. The drawer has to be restored without relying on IsActive.
    ASSERT_EQ(ShowSheetWindow(sheet, fParent->GetMacWindow()), noErr);
    ReactivateParent();
    EXPECT_FALSE(fParent->IsActive());
    EXPECT_EQ(StateOf(drawer), "enabled, button on");
    // The sheet is hidden first, which detaches it from the parent, and then disposed of.
    HideSheetWindow(sheet);
    DisposeWindow(sheet);
}

} // namespace

// The menu manager's standard Window menu, chosen as the user would through
// the presenter and the application's event loop.
#include "src/framework/menus/CBartender.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/menus/StandardWindowMenu.h"
#include "carbon/windows/Sheets.h"
#include "resources/Resources.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "tests/platform/carbon/ModelFixture.h"

#include <memory>
#include "tests/support/TestPaths.h"

namespace {

// Runs an application with the bundle's resources and the system's Window menu, and checks that
// choices there act on the windows without becoming commands of the program. Each test opens
// windows through the fixture, lets the event loop settle their activation, then queues a menu
// choice and runs the loop again. The application logs every command before passing it on, which
// is how a test sees what reached the program.
class TestApplication : public CApplication {
public:
    void CreateDocument() override {}
    void DoCommand(long command) override {
        commands.push_back(command);
        CApplication::DoCommand(command);
    }
    std::vector<long> commands;
};

class StandardWindowMenuBartender : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Opened before the application is initialised and closed after it is destroyed, so the
        // resources are there for its whole life.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fApplication = std::make_unique<TestApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // gBartender is set up by IApplication, so the menu can be added only now.
        gBartender->AddStandardWindowMenu(0);
    }
    void TearDown() override {
        fApplication.reset();
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    // Makes a titled window with its own director under the application and selects it, so the
    // window made last is in front. The different tops keep the windows from covering each other
    // exactly.
    CWindow* Window(const char* title, short top) {
        auto* director = new CDirector(fApplication.get());
        Rect bounds{top, 100, short(top + 200), 400};
        WindowRef macWindow = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds);
        auto* window = new CWindow;
        window->IWindowFromRef(macWindow, false, gDesktop, director);
        director->SetWindow(window);
        window->SetTitle(TCFString(title));
        window->Select();
        return window;
    }

    // The choice is only queued; the loop has to take it and then the activation changes that
    // follow, hence several passes.
    void Choose(MenuItemIndex item) {
        HeadlessPresenter::ChooseMenuItem(kStandardWindowMenuID, item);
        for (int pass = 0; pass < 4; ++pass) fApplication->Process1Event();
    }

    short fResources = -1;
    std::unique_ptr<TestApplication> fApplication;
};

TEST_F(StandardWindowMenuBartender, TheMenuStandsInTheBarAndIsNoMenuOfTheManagers) {
    MenuRef menu = gBartender->GetStandardWindowMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuHandle(kStandardWindowMenuID), menu);
    // A negative index means that the manager does not list the menu, which is why the update
    // below must not dim its items and why no command number is found for them.
    EXPECT_LT(gBartender->FindMenuIndex(kStandardWindowMenuID), 0);
    // Dimming before the chain enables leaves the system's items alone.
    Window("Doc", 60);
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    EXPECT_TRUE(IsMenuItemEnabled(menu, kWindowMenuFirstWindowItem));
    EXPECT_EQ(gBartender->FindCmdNumber(kStandardWindowMenuID, 1), 0);
}

TEST_F(StandardWindowMenuBartender, ChoosingAWindowBringsItForwardAndActivatesIt) {
    CWindow* first = Window("First", 60);
    CWindow* second = Window("Second", 90);
    for (int pass = 0; pass < 4; ++pass) fApplication->Process1Event();
    ASSERT_TRUE(second->IsActive());
    // Forgets the commands from opening the windows, so the check at the end covers the choice
    // alone.
    fApplication->commands.clear();
    // The menu lists windows from front to back: "Second" has the first window item and "First"
    // the one after it.
    Choose(kWindowMenuFirstWindowItem + 1); // "First", behind
    EXPECT_EQ(FrontWindow(), first->GetMacWindow());
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(second->IsActive());
    // The system carried the choice out; the program saw nothing to do.
    for (long command : fApplication->commands) EXPECT_EQ(command, 0);
}

TEST_F(StandardWindowMenuBartender, MinimizeSendsTheFrontWindowToTheDock) {
    CWindow* first = Window("First", 60);
    CWindow* second = Window("Second", 90);
    for (int pass = 0; pass < 4; ++pass) fApplication->Process1Event();
    // Item 1 minimizes the front window, here "Second". The next window must then become active
    // without being chosen.
    Choose(1);
    EXPECT_TRUE(IsWindowCollapsed(second->GetMacWindow()));
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(second->IsActive());
}

} // namespace

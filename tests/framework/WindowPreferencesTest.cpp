// A window's place and size kept in the preferences under its keys: saved
// when the window goes, restored onto the screen and clear of a window of
// its class at the same place. The preferences live in a scratch
// configuration folder for each case.
#include "src/framework/windows/CWindow.h"

#include "tests/platform/carbon/ModelFixture.h"

#include "carbon/windows/Screens.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class WindowPreferences : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        gInBackground = false;
        const char* config = getenv("XDG_CONFIG_HOME");
        fSavedConfig = config ? config : "";
        fHadConfig = config != nullptr;
        std::string pattern = (std::filesystem::temp_directory_path() / "kavor-winprefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
        setenv("XDG_CONFIG_HOME", fFolder.c_str(), 1);
        fDesktop = std::make_unique<CDesktop>();
        gDesktop = fDesktop.get();
        fRoot = std::make_unique<CDirectorOwner>(nullptr);
    }
    // The windows go, saving, while the scratch folder is still the one used.
    void TearDown() override {
        fRoot.reset();
        fDesktop.reset();
        gDesktop = nullptr;
        SetMainScreenSize(1280, 800);
        if (fHadConfig)
            setenv("XDG_CONFIG_HOME", fSavedConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(fFolder);
        ModelTest::TearDown();
    }

    // A shown document window kept under the keys "Where" and "Size".
    CWindow* Make(Rect bounds, bool keyed = true) {
        auto* director = new CDirector(fRoot.get());
        auto* window = new CWindow;
        window->IWindowFromRef(NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, bounds), false,
                               fDesktop.get(), director);
        director->SetWindow(window);
        if (keyed) {
            window->SetWindowPositionPrefsPropertyName(TCFString("Where"));
            window->SetWindowSizePrefsPropertyName(TCFString("Size"));
        }
        window->Select();
        return window;
    }
    static void Close(CWindow* window) { delete window->GetDirector(); }
    static Rect Bounds(CWindow* window) {
        Rect r;
        window->GetBounds(&r);
        return r;
    }

    std::unique_ptr<CDesktop> fDesktop;
    std::unique_ptr<CDirectorOwner> fRoot;
    std::string fFolder;
    std::string fSavedConfig;
    bool fHadConfig = false;
};

constexpr Rect kMadeAt{100, 100, 300, 400};

TEST_F(WindowPreferences, AWindowComesBackToTheGlobalCornerAndSizeItHadWhenItWent) {
    CWindow* first = Make(kMadeAt);
    first->Move(230, 140);
    first->ChangeSize(350, 240);
    Close(first);
    CWindow* again = Make(kMadeAt);
    again->RestoreWindowStateFromPreferences(false);
    EXPECT_TRUE(Same(Bounds(again), (Rect{140, 230, 380, 580})));
}

// Quitting while the program is behind: the window waits off the screen,
// and what is kept is where it comes back to.
TEST_F(WindowPreferences, AWindowWaitingOffTheScreenKeepsThePlaceItComesBackTo) {
    CWindow* first = Make(Rect{150, 250, 350, 550});
    first->HideSuspend();
    Close(first);
    CWindow* again = Make(kMadeAt);
    again->RestoreWindowStateFromPreferences(false);
    EXPECT_TRUE(Same(Bounds(again), (Rect{150, 250, 350, 550})));
}

TEST_F(WindowPreferences, AWindowWithoutKeysKeepsNothing) {
    CWindow* first = Make(Rect{150, 250, 350, 550}, false);
    Close(first);
    CWindow* again = Make(kMadeAt);
    again->RestoreWindowStateFromPreferences(false);
    EXPECT_TRUE(Same(Bounds(again), kMadeAt));
}

// The screen became smaller since: the title bar is brought back onto it.
TEST_F(WindowPreferences, APlaceNowBeyondTheScreenIsBroughtBackOntoIt) {
    CWindow* first = Make(kMadeAt);
    first->Move(1100, 500);
    Close(first);
    SetMainScreenSize(1024, 768);
    CWindow* again = Make(kMadeAt);
    again->RestoreWindowStateFromPreferences(false);
    EXPECT_TRUE(Same(Bounds(again), (Rect{500, 724, 700, 1024})));
}

// Two windows of one class are not left on top of each other: the second is
// cascaded on the main screen.
TEST_F(WindowPreferences, AWindowRestoredOntoAnotherOfItsClassIsCascaded) {
    CWindow* first = Make(kMadeAt);
    first->Move(230, 140);
    Close(first);
    CWindow* standing = Make(Rect{140, 230, 340, 530}, false);
    CWindow* again = Make(kMadeAt);
    again->RestoreWindowStateFromPreferences(false);
    Rect structure;
    GetWindowBounds(again->GetMacWindow(), kWindowStructureRgn, &structure);
    EXPECT_EQ(structure.top, 22 + 20);
    EXPECT_EQ(structure.left, 20);
    EXPECT_TRUE(Same(Bounds(standing), (Rect{140, 230, 340, 530})));
}

} // namespace

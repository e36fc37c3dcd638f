// The one-line edit text: its text, a password field whose text is never
// drawn, the keyboard focus and the Edit menu of a modal window following the
// gopher, and keys typed through the presenter.
#include "src/framework/controls/CEditTextControl.h"
#include "tests/framework/PopupFixture.h"

#include "tests/support/GoldenPicture.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace popups {
namespace {

// Fields are built from template data in a chosen window, made the gopher with BecomeGopher, and
// then judged by the window's keyboard focus, the Edit menu's state or the text they hold. Keys go
// through the event queue and reach whichever object gGopher names.
class EditTextControlTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // Needed before any test turns the Edit menu on or off through gBartender.
        fBartender.AddMenu(kEdit, true, 0);
    }

    CEditTextControl* Field(CWindow* window, bool password, short v = 20) {
        auto* field = new CEditTextControl;
        Template t(120, 22, 10, v);
        // The word at offset 24 of the template data decides whether IViewTemp makes a password
        // field.
        t.Put(24, password ? 1 : 0);
        field->IViewTemp(window, window, t.Data());
        return field;
    }
    // A shown framework window of the class, its content at global (100, 50).
    CWindow* WindowOf(WindowClass windowClass) {
        auto* director = new CDirector(fRoot.get());
        // Rect runs top, left, bottom, right, so the content is 300 wide and 200 high.
        Rect bounds{50, 100, 250, 400};
        WindowRef macWindow = NewWindow(windowClass, kWindowNoAttributes, bounds);
        auto* window = new CWindow;
        window->IWindowFromRef(macWindow, false, fDesktop.get(), director);
        // The director is handed to the window first and told of the window afterwards, so the
        // link runs both ways before Select.
        director->SetWindow(window);
        window->Select();
        return window;
    }
    static ControlRef Focus(CWindow* window) {
        // Starts null, so a window without a focused control reads as nullptr.
        ControlRef focus = nullptr;
        GetKeyboardFocus(window->GetMacWindow(), &focus);
        return focus;
    }
    // Keys typed on the keyboard go to the gopher, as the switchboard sends them.
    static void Type(std::initializer_list<UInt16> keys) {
        for (UInt16 key : keys)
            HeadlessPresenter::PressKey(key);
        // All keys are posted before the first is taken out, so the loop replays them in typing
        // order.
        EventRecord e;
        // Key-ups are taken out too, though not passed on, so none stay in the queue. gGopher is
        // read afresh for each key-down.
        while (GetNextEvent(keyDownMask | keyUpMask, &e))
            if (e.what == keyDown)
                gGopher->DoKeyDown(char(e.message & charCodeMask), Byte((e.message & keyCodeMask) >> 8), &e);
    }
    // Item 0 stands for the menu as a whole, not for one of its items.
    static bool EditMenuEnabled() { return IsMenuItemEnabled(GetMenuHandle(kEdit), 0); }

    static constexpr short kEdit = CEditTextControl::kEditMenuID;
};

TEST_F(EditTextControlTest, TheTextGoesToTheControlAndComesBack) {
    for (bool password : {false, true}) {
        CEditTextControl* field = Field(fWindow, password);
        EXPECT_EQ(field->IsPassword(), password);
        EXPECT_EQ(field->GetTitle(), TCFString(""));
        field->SetTitle(TCFString("s3cr\xC3\xA9t", kCFStringEncodingUTF8));
        // The accented letter takes two bytes in UTF-8, so a byte-wise copy in the wrong encoding
        // would show here. A password field must hand back the real text as well.
        EXPECT_EQ(field->GetTextString(), TCFString("s3cr\xC3\xA9t", kCFStringEncodingUTF8)) << password;
        delete field;
    }
}

TEST_F(EditTextControlTest, APasswordIsDrawnAsBulletsOnly) {
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick's compare is not installed";
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("kavor-password-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The same field three times: the password, the bullets as plain text,
    // and the password as plain text.
    struct Shown {
        bool password;
        TCFString text;
        fs::path png;
    };
    // Six bullets stand against the six letters of "secret", so the first two pictures can match
    // pixel for pixel.
    Shown shown[] = {
        {true, TCFString("secret"), folder / "password.png"},
        {false, TCFString("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2", kCFStringEncodingUTF8),
         folder / "bullets.png"},
        {false, TCFString("secret"), folder / "plain.png"},
    };
    for (Shown& s : shown) {
        CWindow* window = WindowOf(kDocumentWindowClass);
        CEditTextControl* field = Field(window, s.password);
        field->SetTitle(s.text);
        // The field has to be drawn before the window's picture is written out.
        window->Update();
        ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window->GetMacWindow(), s.png.c_str()), noErr);
        window->Close();
    }
    EXPECT_EQ(golden::Compare(shown[0].png, shown[1].png).differingPixels, "0");
    // Guards the check above: a field that drew nothing at all would make all three pictures
    // equal.
    EXPECT_NE(golden::Compare(shown[0].png, shown[2].png).differingPixels, "0");
    fs::remove_all(folder);
}

TEST_F(EditTextControlTest, TheFocusAndTheEditMenuOfAModalWindowFollowTheGopher) {
    struct Case {
        WindowClass windowClass;
        bool editMenuFollows;
    };
    const Case cases[] = {{kMovableModalWindowClass, true}, {kModalWindowClass, true},
                          {kDocumentWindowClass, false}, {kSheetWindowClass, false}};
    for (const Case& c : cases) {
        CWindow* window = WindowOf(c.windowClass);
        CEditTextControl* first = Field(window, false, 20);
        CEditTextControl* second = Field(window, true, 60);
        // Set to the opposite of what a following menu should become. For a movable modal window
        // the menu goes from off to on; for a document window it must stay off.
        gBartender->DisableMenu(kEdit);
        ASSERT_TRUE(first->BecomeGopher(true));
        EXPECT_EQ(Focus(window), first->GetMacControl()) << c.windowClass;
        EXPECT_EQ(EditMenuEnabled(), c.editMenuFollows) << c.windowClass;
        // The first field is still the gopher here, so this checks a direct handover of the focus.
        ASSERT_TRUE(second->BecomeGopher(true));
        EXPECT_EQ(Focus(window), second->GetMacControl()) << c.windowClass;
        EXPECT_EQ(gGopher, second);
        // Turned on by hand so that giving up the gopher has something to change: a following menu
        // goes off again, the others stay on.
        gBartender->EnableMenu(kEdit);
        ASSERT_TRUE(second->BecomeGopher(false));
        EXPECT_EQ(Focus(window), nullptr) << c.windowClass;
        EXPECT_EQ(EditMenuEnabled(), !c.editMenuFollows) << c.windowClass;
        delete first;
        delete second;
    }
}

TEST_F(EditTextControlTest, KeysTypedReachTheFieldThatIsTheGopher) {
    CEditTextControl* name = Field(fWindow, false, 20);
    CEditTextControl* password = Field(fWindow, true, 60);
    ASSERT_TRUE(password->BecomeGopher(true));
    Type({kVK_ANSI_S, kVK_ANSI_A, kVK_ANSI_S, kVK_Delete, kVK_ANSI_A});
    // The text grows to "sas", Delete leaves "sa", and the last key makes it "saa".
    EXPECT_EQ(password->GetTitle(), TCFString("saa"));
    EXPECT_EQ(name->GetTitle(), TCFString(""));
}

} // namespace
} // namespace popups

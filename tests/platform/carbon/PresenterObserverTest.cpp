/*
 * Checks that window, event loop, menu bar, button and beep calls reach a registered
 * PresenterObserver, in order and without extra words. The recording observer adds a word for each
 * callback, and Heard hands over the list and empties it, so an expectation covers just the calls
 * made since the previous Heard. The fixture registers the observer once the base model is up and
 * removes it before the base is torn down.
 */
#include "ModelFixture.h"

#include "carbon/drawing/QuickDraw.h"
#include "carbon/processes/Sound.h"
#include "carbon/windows/PresenterObserver.h"

#include <string>

namespace {

// Writes down what the model tells, one word a call.
class RecordingObserver : public PresenterObserver {
public:
    std::vector<std::string> heard;
    // Holds the latest area only, and Heard does not reset it.
    Rect drawn{};

    void WindowShown(WindowRef) override { heard.push_back("shown"); }
    void WindowHidden(WindowRef) override { heard.push_back("hidden"); }
    void WindowMoved(WindowRef) override { heard.push_back("moved"); }
    void WindowResized(WindowRef) override { heard.push_back("resized"); }
    void WindowRetitled(WindowRef) override { heard.push_back("retitled"); }
    void WindowDisposed(WindowRef) override { heard.push_back("disposed"); }
    void WindowAreaDrawn(WindowRef, const Rect& area) override {
        heard.push_back("drawn");
        drawn = area;
    }
    void LoopPassing() override { heard.push_back("pass"); }
    void InputWanted() override { heard.push_back("input"); }
    void MenuBarChanged() override { heard.push_back("menubar"); }
    void Beeped() override { heard.push_back("beep"); }
};

class PresenterObserverTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        carbon_internal::SetPresenterObserver(&fObserver);
    }
    void TearDown() override {
        // The model was given a pointer to a member of this fixture, so it has to be cleared
        // before the fixture is destroyed.
        carbon_internal::SetPresenterObserver(nullptr);
        ModelTest::TearDown();
    }

    // What was heard since the last call.
    std::vector<std::string> Heard() { return std::exchange(fObserver.heard, {}); }

    RecordingObserver fObserver;
};

using Words = std::vector<std::string>;

TEST_F(PresenterObserverTest, TheWindowsLifeIsTold) {
    WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{100, 100, 300, 400});
    ShowWindow(w);
    ShowWindow(w); // already shown: nothing new
    EXPECT_EQ(Heard(), Words{"shown"});
    MoveWindow(w, 150, 120, false);
    EXPECT_EQ(Heard(), Words{"moved"});
    SizeWindow(w, 320, 200, true);
    EXPECT_EQ(Heard(), Words{"resized"});
    // Against the window at 150, 120 and 320 × 200, this puts the corner at 60, 50 and makes the
    // width 340 while the height stays 200. One call thus changes both place and size, and is told
    // as two words, the move first.
    Rect both{50, 60, 250, 400};
    SetWindowBounds(w, kWindowContentRgn, &both);
    EXPECT_EQ(Heard(), (Words{"moved", "resized"}));
    SetWindowTitleWithCFString(w, CFSTR("Untitled"));
    EXPECT_EQ(Heard(), Words{"retitled"});
    HideWindow(w);
    EXPECT_EQ(Heard(), Words{"hidden"});
    DisposeWindow(w);
    EXPECT_EQ(Heard(), Words{"disposed"});
}

TEST_F(PresenterObserverTest, AnUpdateTellsTheAreaItDrew) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 400});
    ShowWindow(w);
    Rect part{10, 20, 30, 60};
    Rect all{0, 0, 200, 300};
    // The rectangle covers the whole 300 × 200 content, so nothing stays invalid from showing the
    // window and the update is left with part alone.
    ValidWindowRect(w, &all);
    InvalWindowRect(w, &part);
    // Drops what was heard while the window was shown, so that the next check sees the update by
    // itself.
    Heard();
    BeginUpdate(w);
    EndUpdate(w);
    EXPECT_EQ(Heard(), Words{"drawn"});
    EXPECT_EQ(fObserver.drawn.top, 10);
    EXPECT_EQ(fObserver.drawn.left, 20);
    EXPECT_EQ(fObserver.drawn.bottom, 30);
    EXPECT_EQ(fObserver.drawn.right, 60);
}

TEST_F(PresenterObserverTest, TheLoopTheBarTheButtonAndTheBeepAreTold) {
    EventRecord event;
    WaitNextEvent(everyEvent, &event, 0, nullptr);
    EXPECT_EQ(Heard(), Words{"pass"});
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(300, 0, &menu), noErr);
    InsertMenu(menu, 0);
    DeleteMenu(300);
    DrawMenuBar();
    // Inserting, deleting and drawing tell one change apiece; creating the menu tells none.
    EXPECT_EQ(Heard(), (Words{"menubar", "menubar", "menubar"}));
    // DeleteMenu took the menu out of the bar but did not release it. The release is silent, as
    // the next check hears just the input word.
    ReleaseMenu(menu);
    StillDown();
    EXPECT_EQ(Heard(), Words{"input"});
    SysBeep(1);
    EXPECT_EQ(Heard(), Words{"beep"});
}

} // namespace

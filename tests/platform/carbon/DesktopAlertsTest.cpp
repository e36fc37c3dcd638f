// Alerts before a user at a desktop: which policy a run takes, and how a
// standard alert or sheet shows as a window of its own through the
// presenter and is answered with the keys and the mouse.
#include "ModelFixture.h"

#include "carbon/dialogs/DesktopPolicy.h"
#include "carbon/dialogs/StandardAlerts.h"
#include "carbon/gtk/GtkPresenter.h"
#include "carbon/windows/PresenterObserver.h"
#include "carbon/windows/Sheets.h"
#include "corefoundation/CFInternal.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr UInt8 kReturn = 13;
constexpr UInt8 kEscape = 27;

// Keeps the windows shown and the beeps; a user's action may be taken as
// soon as the alert shows.
class DesktopObserver : public PresenterObserver {
public:
    // In the order shown, so the last entry is the newest window.
    std::vector<WindowRef> shown;
    int beeps = 0;
    // Called from within WindowShown, so keys and clicks it posts are already queued when the
    // alert starts to look for events. It may be empty, and then a show is just recorded.
    std::function<void(WindowRef)> onShow;

    void WindowShown(WindowRef window) override {
        shown.push_back(window);
        if (onShow) onShow(window);
    }
    void WindowHidden(WindowRef) override {}
    void WindowMoved(WindowRef) override {}
    void WindowResized(WindowRef) override {}
    void WindowRetitled(WindowRef) override {}
    void WindowDisposed(WindowRef) override {}
    void WindowAreaDrawn(WindowRef, const Rect&) override {}
    void LoopPassing() override {}
    void InputWanted() override {}
    void MenuBarChanged() override {}
    void Beeped() override { ++beeps; }
};

// The character code goes in the low byte of the message, and the key code above it stays 0.
void PostKey(UInt8 character) {
    carbon_internal::PostEventRecord(EventRecord{keyDown, character, 0, Point{0, 0}, 0});
}

// A press alone, with no release posted after it. The point has to be global, as CentreOf gives
// it.
void PostClick(Point global) {
    carbon_internal::PostEventRecord(EventRecord{mouseDown, 0, 0, global, 0});
}

// The centre of a dialog item, global.
Point CentreOf(WindowRef window, DialogItemIndex item) {
    // The item's box is local to the window, so the content's global corner is added. A box from
    // 10 to 30 in a window whose content starts at 100 has its centre at 120. The casts are needed
    // because the sums are ints and braces don't allow narrowing.
    Rect box;
    GetDialogItem(GetDialogFromWindow(window), item, nullptr, nullptr, &box);
    Rect bounds;
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    return Point{short(bounds.top + (box.top + box.bottom) / 2), short(bounds.left + (box.left + box.right) / 2)};
}

// The default parameters give no Cancel button. The text value -1 asks for one with the standard
// title, and cancelButton ties the Escape key to it. The message also becomes the window's title,
// which the alert test checks.
DialogRef MakeAlert(CFStringRef message) {
    AlertStdCFStringAlertParamRec params;
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    params.cancelText = reinterpret_cast<CFStringRef>(-1);
    params.cancelButton = kAlertStdAlertCancelButton;
    DialogRef alert = nullptr;
    EXPECT_EQ(CreateStandardAlert(kAlertCautionAlert, message, CFSTR("Its contents will be lost."), &params, &alert),
              noErr);
    return alert;
}

class DesktopAlertsTest : public ModelTest {
protected:
    // The policy replaces the one that refuses alerts, so alerts here really wait for events. A
    // test that runs one must arrange its answer through onShow beforehand, or the run would not
    // end.
    void SetUp() override {
        ModelTest::SetUp();
        DesktopPolicy::Install();
        carbon_internal::SetPresenterObserver(&fObserver);
    }
    void TearDown() override {
        // The observer is a member of the fixture, so it is unregistered before the fixture goes
        // and before the base class closes anything.
        carbon_internal::SetPresenterObserver(nullptr);
        SetInteractionPolicy(nullptr);
        ModelTest::TearDown();
    }

    DesktopObserver fObserver;
};

TEST(InteractionPolicyChoice, WithoutADisplayTheRunRefusesAndTheDesktopLeavesAlertsToTheUser) {
    // The refusing policy can be seen only in a process that has no display, so there is nothing
    // to check once one is taken.
    if (GtkPresenter::IsRunning()) GTEST_SKIP() << "this process already took a display";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Start has to fail here, since the checks below describe a run without a display.
    ASSERT_FALSE(GtkPresenter::Start());
    AlertRequest request;
    request.buttons = {{1, "Save"}, {2, "Cancel"}};
    // A refused alert is answered with the cancel item, so the answer 2 shows that the request's
    // own cancelItem is used and not simply the first button.
    request.cancelItem = 2;
    EXPECT_TRUE(CurrentInteractionPolicy().RefusesInteraction());
    EXPECT_FALSE(CurrentInteractionPolicy().AllowInteraction());
    EXPECT_EQ(CurrentInteractionPolicy().AnswerAlert(request), 2);

    DesktopPolicy::Install();
    InteractionPolicy& desktop = CurrentInteractionPolicy();
    EXPECT_FALSE(desktop.RefusesInteraction());
    EXPECT_TRUE(desktop.AllowInteraction());
    // The desktop policy gives no item number but a marker that tells the caller to run the alert
    // and let events decide. Passphrases work the same way.
    EXPECT_EQ(desktop.AnswerAlert(request), kAlertLeftToEvents);
    std::string phrase;
    bool remember = false;
    EXPECT_EQ(desktop.AnswerPassphrase(PassphraseRequest{}, phrase, remember), kPassphraseLeftToEvents);
    // This test has no fixture to put the policy back, so it does so itself.
    SetInteractionPolicy(nullptr);
}

// One row of the alert test: act posts the input once the window shows, answer is the item that
// must be hit, and beeps is how often the user is warned on the way.
struct UserAction {
    const char* name;
    std::function<void(WindowRef)> act;
    DialogItemIndex answer;
    int beeps;
};

TEST_F(DesktopAlertsTest, AShownAlertIsAnsweredByTheUsersKeysAndClicks) {
    const UserAction actions[] = {
        {"Return", [](WindowRef) { PostKey(kReturn); }, kAlertStdAlertOKButton, 0},
        {"Escape", [](WindowRef) { PostKey(kEscape); }, kAlertStdAlertCancelButton, 0},
        {"a click on Cancel", [](WindowRef w) { PostClick(CentreOf(w, kAlertStdAlertCancelButton)); },
         kAlertStdAlertCancelButton, 0},
        {"a click behind the alert, then on OK",
         [](WindowRef w) {
             Rect bounds;
             GetWindowBounds(w, kWindowContentRgn, &bounds);
             // Five pixels beyond the bottom right corner lies outside the alert. That click beeps
             // once and leaves the alert up, so the click on OK that follows is the one that
             // answers.
             PostClick(Point{short(bounds.bottom + 5), short(bounds.right + 5)});
             PostClick(CentreOf(w, kAlertStdAlertOKButton));
         },
         kAlertStdAlertOKButton, 1},
    };
    for (const UserAction& action : actions) {
        SCOPED_TRACE(action.name);
        // Assigning in place clears the beeps, the windows and the last action, while the address
        // registered in SetUp stays valid.
        fObserver = DesktopObserver{};
        WindowRef seen = nullptr;
        fObserver.onShow = [&](WindowRef w) {
            seen = w;
            // What the desktop shows: a named window of the alert's own size
            // on the screen, its buttons inside it.
            Rect bounds;
            // These checks run inside the show callback because the window can be looked at while
            // the alert is up, and not once RunStandardAlert has returned.
            GetWindowBounds(w, kWindowContentRgn, &bounds);
            EXPECT_GT(bounds.right - bounds.left, 0);
            EXPECT_GT(bounds.bottom - bounds.top, 0);
            EXPECT_NE(GetWindowPort(w), nullptr);
            WindowClass windowClass = 0;
            GetWindowClass(w, &windowClass);
            EXPECT_EQ(windowClass, kMovableAlertWindowClass);
            CFStringRef title = nullptr;
            CopyWindowTitleAsCFString(w, &title);
            EXPECT_EQ(CFStringToUTF8(title), "Clear the changed disc?");
            // The title came from a Copy call, so the reference belongs to this code.
            CFRelease(title);
            Point ok = CentreOf(w, kAlertStdAlertOKButton), cancel = CentreOf(w, kAlertStdAlertCancelButton);
            EXPECT_GT(ok.h, cancel.h) << "the default button is at the right";
            EXPECT_LT(ok.v, bounds.bottom);
            EXPECT_GT(cancel.h, bounds.left);
            // Comes last, so the window is checked before any input is posted for it.
            action.act(w);
        };
        DialogItemIndex hit = 0;
        ASSERT_EQ(RunStandardAlert(MakeAlert(CFSTR("Clear the changed disc?")), nullptr, &hit), noErr);
        // Still null if the alert was answered without a window being shown, which the item number
        // alone would not reveal.
        EXPECT_NE(seen, nullptr) << "the alert went through the window path";
        EXPECT_EQ(hit, action.answer);
        EXPECT_EQ(fObserver.beeps, action.beeps);
    }
}

// The parent's content spans 200 to 900 across and starts at 100, so the sheet must have its top
// at exactly 100 and lie strictly between the two sides. Unlike the alert, the sheet does not run
// a loop of its own: ShowSheetWindow returns at once and the answer is asked for later.
TEST_F(DesktopAlertsTest, AStandardSheetShowsBelowItsParentsTitleBarAndTakesTheClickedButton) {
    WindowRef document = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{100, 200, 500, 900});
    ShowWindow(document);
    AlertStdCFStringAlertParamRec params;
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    params.cancelText = reinterpret_cast<CFStringRef>(-1);
    DialogRef sheet = nullptr;
    ASSERT_EQ(CreateStandardSheet(kAlertNoteAlert, CFSTR("Save the disc?"), nullptr, &params,
                                  GetWindowEventTarget(document), &sheet),
              noErr);
    WindowRef window = GetDialogWindow(sheet);
    ASSERT_EQ(ShowSheetWindow(window, document), noErr);
    ASSERT_FALSE(fObserver.shown.empty());
    EXPECT_EQ(fObserver.shown.back(), window);
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    EXPECT_EQ(windowClass, kSheetAlertWindowClass);
    Rect bounds;
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    EXPECT_EQ(bounds.top, 100);
    EXPECT_GT(bounds.left, 200);
    EXPECT_LT(bounds.right, 900);
    UInt32 command = 0;
    // False means that no button has been chosen yet, and this is checked before the click so that
    // the true answer below is known to come from it.
    EXPECT_FALSE(GetSheetWindowChosenCommand(window, &command)) << "the sheet waits for the user";

    ControlRef cancel = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(sheet, kAlertStdAlertCancelButton, &cancel), noErr);
    // The click goes straight to the control, so no event has to be posted and no loop has to run.
    HIViewSimulateClick(cancel, kControlButtonPart, 0, nullptr);
    EXPECT_TRUE(GetSheetWindowChosenCommand(window, &command));
    EXPECT_EQ(command, kHICommandCancel);
    // The sheet is taken off its parent before its dialog is disposed of.
    HideSheetWindow(window);
    DisposeDialog(sheet);
}

} // namespace

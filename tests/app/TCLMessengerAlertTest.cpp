// The application's messenger while an alert is up: the windows behind it
// keep redrawing, and leave to interact is asked of the Apple Event Manager
// only when a script is served or the program is behind another.
#include "src/app/CTCLMessenger.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/views/CPane.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "tests/platform/carbon/ModelFixture.h"

#include <memory>
#include "tests/support/TestPaths.h"

namespace {

// Owns the messenger and makes it in the MakeError hook, so Messenger() is null until that hook
// has run. The tests use it only after IApplication.
class MessengerApplication : public CApplication {
public:
    void MakeError() override { fMessenger = std::make_unique<CTCLMessenger>(); }
    CTCLMessenger* Messenger() const { return fMessenger.get(); }

private:
    std::unique_ptr<CTCLMessenger> fMessenger;
};

// Answers alerts by leaving them to their events, and grants or refuses
// leave to interact, counting how often it was asked.
class CountingPolicy : public InteractionPolicy {
public:
    // The alert has to stay up and run on events, because PatientUser needs its turns and the
    // window behind needs its update while the alert is showing.
    SInt16 AnswerAlert(const AlertRequest&) override { return kAlertLeftToEvents; }
    bool AllowInteraction() override {
        // Counted before the answer is given, so refusals count as well.
        ++asked;
        return allow;
    }
    int asked = 0;
    bool allow = false;
};

// Counts the calls to Draw and paints nothing, so a redraw can be seen without looking at pixels.
class CountingPane : public CPane {
public:
    CountingPane(CView* enclosure, short width, short height)
        : CPane(enclosure, enclosure, width, height, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY) {}
    void Draw(Rect*) override { ++draws; }
    int draws = 0;
};

// The user, who answers the alert with Return once the window behind it has
// been drawn again, or after a while whatever happened.
class PatientUser : public LPeriodical {
public:
    // The draw count is taken here, so the object must be made after the window's first drawing;
    // an earlier one would take that drawing for the redraw it waits for.
    explicit PatientUser(const CountingPane* pane) : fPane(pane), fDrawsBefore(pane->draws) { StartRepeating(); }
    void SpendTime(const EventRecord&) override {
        // Return is pressed once only; later turns do nothing.
        if (fAnswered) return;
        // Turns are counted only while no redraw has come. The first 49 return here and the 50th
        // presses Return anyway, so a missing redraw ends in a failed check and not in an alert
        // that never closes.
        if (fPane->draws == fDrawsBefore && ++fTurns < kMaxTurns) return;
        fAnswered = true;
        HeadlessPresenter::PressKey(kVK_Return);
    }

private:
    static constexpr int kMaxTurns = 50;
    const CountingPane* fPane;
    int fDrawsBefore;
    int fTurns = 0;
    bool fAnswered = false;
};

class TCLMessengerAlerts : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fPolicy);
        gInBackground = false;
        fApplication = std::make_unique<MessengerApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
    }
    void TearDown() override {
        // The application goes first, while the policy and the resource file it was made with are
        // still in place.
        fApplication.reset();
        gInBackground = false;
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    CWindow* MakeWindow() {
        auto* director = new CDirector(fApplication.get());
        auto* window = new CWindow;
        // A Rect is top, left, bottom, right, so this window is 100 high and 200 wide, the size of
        // the pane put into it.
        Rect bounds{100, 100, 200, 300};
        window->INewWindow(&bounds, true, 4, false, true, gDesktop, director);
        director->SetWindow(window);
        return window;
    }

    short fResources = -1;
    CountingPolicy fPolicy;
    std::unique_ptr<MessengerApplication> fApplication;
};

TEST_F(TCLMessengerAlerts, AnUpdateUnderAnAlertRedrawsTheWindowBehind) {
    CWindow* window = MakeWindow();
    auto* pane = new CountingPane(window, 200, 100);
    // Gets the first drawing out of the way, so the rectangle invalidated next is the only reason
    // left to draw.
    window->Update();
    Rect damaged{10, 10, 40, 60};
    InvalWindowRect(window->GetMacWindow(), &damaged);
    PatientUser user(pane);
    int drawsBefore = pane->draws;

    // Returns only when the alert is dismissed. Nothing after it updates the window, so the redraw
    // checked below must have happened during the call.
    fApplication->Messenger()->PostAlert(131, 1);

    EXPECT_GT(pane->draws, drawsBefore);
}

TEST_F(TCLMessengerAlerts, LeaveToInteractIsAskedOnlyBehindAnotherProgramOrForAScript) {
    struct Case {
        bool background;
        bool script;
        SInt32 scriptLevel;
        bool allowed;
        int askedAfter;
        bool answer;
    };
    // In the first row the policy would refuse, yet the answer is yes with 0 questions: in front
    // and without a script nobody is asked. In the last row the policy is asked once and agrees,
    // but the event's own level, never interact, still makes the answer no.
    const Case cases[] = {
        {false, false, 0, false, 0, true},
        {true, false, 0, false, 1, false},
        {true, false, 0, true, 1, true},
        {false, true, kAECanInteract, false, 1, false},
        {false, true, kAECanInteract, true, 1, true},
        {false, true, kAENeverInteract, true, 1, false},
    };
    AppleEvent event{typeNull, nullptr};
    // One event addressed to this program serves all the scripted rows; each of them puts its own
    // interaction level over the one before.
    ASSERT_EQ(AECreateAppleEvent('misc', 'test', &fApplication->GetSelfPsnDesc(), kAutoGenerateReturnID,
                                 kAnyTransactionID, &event),
              noErr);
    for (const Case& c : cases) {
        fPolicy.asked = 0;
        fPolicy.allow = c.allowed;
        gInBackground = c.background;
        // Declared inside the loop so that it is destroyed at the end of its row. The messenger is
        // not handed the event: that this object exists is what makes it report a script being
        // served.
        std::unique_ptr<CAppleEvent> served;
        if (c.script) {
            ASSERT_EQ(AEPutAttributePtr(&event, keyInteractLevelAttr, typeSInt32, &c.scriptLevel,
                                        sizeof c.scriptLevel),
                      noErr);
            served = std::make_unique<CAppleEvent>(&event, nullptr, 0);
        }
        EXPECT_EQ(fApplication->Messenger()->RequestInteraction(false, kNoTimeOut), c.answer)
            << "background " << c.background << ", script " << c.script << " level " << c.scriptLevel
            << ", allowed " << c.allowed;
        EXPECT_EQ(fPolicy.asked, c.askedAfter);
        EXPECT_EQ(fApplication->Messenger()->HandlingAppleEvent(), c.script);
    }
    // Disposed after the loop, since the served events are made from it.
    AEDisposeDesc(&event);
}

} // namespace

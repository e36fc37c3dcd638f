// Dialogs run by their directors through the application's own event loop:
// keys and clicks come from the headless presenter, alerts go to a scripted
// user. A modal run ends only through OK after validation, Cancel, the close
// box or a command of the dialog's own; everything else leaves it running.
// Also the dialog's own services: its buttons by command, scrolling the
// field with the focus into view, and the director's own Carbon events.
#include "src/framework/dialogs/CDialogDirector.h"

#include "base/Endian.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/menus/Menus.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowTemplates.h"
#include "carbon/hiview/HIView.h"
#include "carbon/views/ControlDefinitions.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/CIntegerText.h"
#include "src/framework/dialogs/CPasswordField.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/borders/CPaneBorder.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/windows/CDesktop.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/platform/carbon/TempResourceFile.h"
#include "tests/support/AlertRecorder.h"

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

enum : UInt16 {
    kVK_Return = 0x24,
    kVK_Tab = 0x30,
    kVK_Escape = 0x35,
    kVK_Period = 0x2F,
    kVK_ANSI_Enter = 0x4C,
    kVK_ANSI_9 = 0x19,
};

constexpr short kEditMenu = 3;
constexpr short kFileMenu = 2;
// The end command of a run that the test stopped because nothing was left
// to do in it: the dialog was still running.
constexpr long kStillRunning = -1;
// The test dialog's own commands: one fails with the menu title still
// highlighted, one marks the director changed.
constexpr long kFailCommand = 200;
constexpr long kChangeCommand = 201;
constexpr OSStatus kFailure = -5000;
// The event kind '????' of the director's own events.
constexpr UInt32 kAnyKind = 0x3F3F3F3F;

// The loop of the application as the program runs it; when the queue is
// empty the test's next step runs, and once no step is left the idle hook
// stops the run.
class LoopApplication : public CApplication {
public:
    void CreateDocument() override {}
    void Process1Event() override {
        EventRecord e;
        if (!EventAvail(everyEvent, &e)) {
            if (steps.empty()) {
                if (whenIdle) whenIdle();
                return;
            }
            std::function<void()> step = std::move(steps.front());
            steps.pop_front();
            step();
            if (!EventAvail(everyEvent, &e)) return;
        }
        CApplication::Process1Event();
    }
    std::deque<std::function<void()>> steps;
    std::function<void()> whenIdle;
};

class TestDirector : public CDialogDirector {
public:
    void ITestDirector(CDirectorOwner* owner, bool horizontal = false, bool vertical = false) {
        IDialogDirector(owner);
        auto* dialog = new CDialog;
        fWindow = dialog;
        Rect bounds{120, 100, 320, 420};
        dialog->INewDialog(&bounds, false, noGrowDocProc, true, gDesktop, this);
        dialog->MakePanorama(horizontal, vertical, horizontal || vertical);
    }
    OSStatus HandleUserEventSelf(EventHandlerCallRef, EventRef event) override {
        userEventKinds.push_back(GetEventKind(event));
        if (throwOnUserEvent) throw LException(kFailure);
        return noErr;
    }
    std::vector<UInt32> userEventKinds;
    bool throwOnUserEvent = false;
    void DoCommand(long command) override {
        commands.push_back(command);
        if (command == kFailCommand) {
            HiliteMenu(kFileMenu);
            throw LException(kFailure);
        }
        if (command == kChangeCommand) {
            SetChanged(true);
            return;
        }
        CDialogDirector::DoCommand(command);
    }
    std::vector<long> commands;
};

class DialogRun : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        fDirector = new TestDirector;
        fDirector->ITestDirector(fApplication.get());
        fDialog = fDirector->GetDialog();
        fItems = fDialog->GetItemPanorama();
        fApplication->whenIdle = [this] { fDirector->EndDialog(kStillRunning, false); };
    }
    void TearDown() override {
        fApplication.reset();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    CButton* Button(const char* title, long command, short h, short v) {
        auto* button = new CButton;
        button->INewButton(70, 20, h, v, TCFString(title), true, pushButProc, fItems, fDialog, 0, 0, 1);
        button->SetClickCmd(command);
        return button;
    }
    // OK, Cancel and the two commands of the test dialog along the bottom.
    void StandardButtons() {
        fOK = Button("OK", kOKCommand, 240, 170);
        fCancel = Button("Cancel", kCancelCommand, 160, 170);
        fFail = Button("Fail", kFailCommand, 80, 170);
        fChange = Button("Change", kChangeCommand, 0, 170);
    }
    CIntegerText* Number(short v, const char* text, CView* enclosure = nullptr) {
        auto* field = new CIntegerText;
        field->IIntegerText(enclosure ? enclosure : fItems, fDialog, 100, 16, 10, v, sizFIXEDSTICKY, sizFIXEDSTICKY,
                            0);
        field->SpecifyRange(1, 10);
        field->SetTextPtr(text, long(std::strlen(text)));
        return field;
    }
    CPasswordField* Password(short v) {
        auto* field = new CPasswordField;
        field->IDialogText(fItems, fDialog, 100, 16, 10, v, sizFIXEDSTICKY, sizFIXEDSTICKY, 0);
        return field;
    }

    long Run(std::vector<std::function<void()>> steps, long defaultCommand = kOKCommand, bool changeable = false) {
        fApplication->steps.assign(steps.begin(), steps.end());
        return fDirector->DoChangeableModalDialog(defaultCommand, changeable);
    }

    // Steps.
    static std::function<void()> Press(UInt16 key, EventModifiers modifiers = 0) {
        return [=] { HeadlessPresenter::PressKey(key, modifiers); };
    }
    std::function<void()> Click(CPane* pane) {
        return [=, this] {
            LongRect frame;
            pane->GetFrame(&frame);
            Rect local;
            pane->FrameToWindR(&frame, &local);
            Rect content;
            fDialog->GetBounds(&content);
            HeadlessPresenter::Click(Point{short(content.top + (local.top + local.bottom) / 2),
                                           short(content.left + (local.left + local.right) / 2)});
        };
    }
    std::function<void()> ClickCloseBox() {
        return [this] {
            Rect box;
            GetWindowBounds(fDialog->GetMacWindow(), kWindowCloseBoxRgn, &box);
            HeadlessPresenter::Click(Point{short((box.top + box.bottom) / 2), short((box.left + box.right) / 2)});
        };
    }
    std::function<void()> SendCommand(UInt32 commandID) {
        return [=, this] {
            EventRef event = nullptr;
            CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event);
            HICommand command{0, commandID, {nullptr, 0}};
            SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
            commandStatus = SendEventToEventTarget(event, GetWindowEventTarget(fDialog->GetMacWindow()));
            ReleaseEvent(event);
        };
    }

    static std::pair<long, long> Selection(CAbstractText* text) {
        long start, end;
        text->GetSelection(&start, &end);
        return {start, end};
    }
    static bool MenuOn(short menuID) { return IsMenuItemEnabled(GetMenuHandle(menuID), 0); }
    // The complaints shown since the last call, by text.
    std::vector<std::string> Complaints() {
        std::vector<std::string> texts;
        for (const AlertRequest& alert : fAlerts.shown) texts.push_back(alert.texts.empty() ? "" : alert.texts[0]);
        fAlerts.shown.clear();
        return texts;
    }

    short fResources = -1;
    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    std::unique_ptr<LoopApplication> fApplication;
    TestDirector* fDirector = nullptr;
    CDialog* fDialog = nullptr;
    CPanorama* fItems = nullptr;
    CButton* fOK = nullptr;
    CButton* fCancel = nullptr;
    CButton* fFail = nullptr;
    CButton* fChange = nullptr;
    OSStatus commandStatus = 1;
};

const std::string kOutOfRange = "Please enter a number from 1 to 10.";

TEST_F(DialogRun, OkWithAFieldOutOfRangeKeepsRunningWithTheFieldSelectedAndFocused) {
    StandardButtons();
    Number(20, "5");
    CIntegerText* second = Number(50, "99");
    bool checked = false;
    long end = Run({Click(fOK), [&] {
                        checked = true;
                        EXPECT_EQ(fDirector->GetEndCommand(), 0);
                        EXPECT_EQ(gGopher, second);
                        EXPECT_EQ(Selection(second), std::make_pair(0L, 2L));
                        EXPECT_TRUE(fDialog->IsVisible());
                        EXPECT_EQ(Complaints(), std::vector<std::string>{kOutOfRange});
                    }});
    EXPECT_TRUE(checked);
    EXPECT_EQ(end, kStillRunning);

    // Mended, the same click ends it.
    second->SetTextPtr("7", 1);
    EXPECT_EQ(Run({Click(fOK)}), kOKCommand);
    EXPECT_EQ(second->GetIntValue(), 7);
    EXPECT_TRUE(Complaints().empty());
}

TEST_F(DialogRun, EveryCancelEndsWithoutValidatingHidesAndPutsTheChangedFlagBack) {
    StandardButtons();
    Number(20, "99");
    struct Case {
        const char* name;
        std::function<void()> cancel;
    } cases[] = {
        {"button", Click(fCancel)},
        {"Escape", Press(kVK_Escape)},
        {"Command-period", Press(kVK_Period, cmdKey)},
        {"'not!'", SendCommand('not!')},
    };
    for (Case& c : cases) {
        fDirector->SetChanged(false);
        long end = Run({Click(fChange), c.cancel}, kOKCommand, true);
        EXPECT_EQ(end, kCancelCommand) << c.name;
        EXPECT_FALSE(fDialog->IsVisible()) << c.name;
        EXPECT_FALSE(IsWindowVisible(fDialog->GetMacWindow())) << c.name;
        EXPECT_FALSE(fDirector->GetChanged()) << c.name;
        EXPECT_TRUE(Complaints().empty()) << c.name;
    }
    EXPECT_EQ(commandStatus, noErr);
}

TEST_F(DialogRun, OnlyAChangeableDialogEndedByOkKeepsItsChangedFlag) {
    StandardButtons();
    struct Case {
        bool changeable;
        bool changedAfter;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        fDirector->SetChanged(false);
        EXPECT_EQ(Run({Click(fChange), Click(fOK)}, kOKCommand, c.changeable), kOKCommand);
        EXPECT_EQ(fDirector->GetChanged(), c.changedAfter) << c.changeable;
    }
    // Nor does a non-changeable run clear a flag that was already set.
    fDirector->SetChanged(true);
    EXPECT_EQ(Run({Click(fOK)}), kOKCommand);
    EXPECT_TRUE(fDirector->GetChanged());
}

TEST_F(DialogRun, TheCloseBoxEndsAValidDialogWithCloseAndAnInvalidOneNotAtAll) {
    StandardButtons();
    CIntegerText* field = Number(20, "3");
    EXPECT_EQ(Run({ClickCloseBox()}), kCloseCommand);
    EXPECT_TRUE(fDialog->IsVisible());

    field->SetTextPtr("0", 1);
    EXPECT_EQ(Run({ClickCloseBox()}), kStillRunning);
    EXPECT_EQ(Complaints(), std::vector<std::string>{kOutOfRange});
    EXPECT_EQ(gGopher, field);

    // Once the run is over, closing closes the director and its window.
    field->SetTextPtr("4", 1);
    long directors = fApplication->CountDirectors();
    long windows = gDesktop->GetNumWindows();
    EXPECT_TRUE(fDirector->Close(false));
    EXPECT_EQ(fApplication->CountDirectors(), directors - 1);
    EXPECT_EQ(gDesktop->GetNumWindows(), windows - 1);
}

TEST_F(DialogRun, ReturnAndEscapePressOnlyButtonsThatAreThere) {
    struct Case {
        const char* name;
        bool withCancel;
        long defaultCommand;
        UInt16 key;
        long end;
    } cases[] = {
        {"Return, default OK", true, kOKCommand, kVK_Return, kOKCommand},
        {"Enter, default OK", true, kOKCommand, kVK_ANSI_Enter, kOKCommand},
        {"Return, default Cancel", true, kCancelCommand, kVK_Return, kCancelCommand},
        {"Return, no default", true, 0, kVK_Return, kStillRunning},
        {"Return, default of no button", true, 300, kVK_Return, kStillRunning},
        {"Escape, no Cancel", false, kOKCommand, kVK_Escape, kStillRunning},
        {"Command-period, no Cancel", false, kOKCommand, kVK_Period, kStillRunning},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        fOK = Button("OK", kOKCommand, 240, 170);
        if (c.withCancel) fCancel = Button("Cancel", kCancelCommand, 160, 170);
        Number(20, "5");
        UInt32 beeps = HeadlessPresenter::BeepCount();
        EventModifiers modifiers = c.key == kVK_Period ? EventModifiers(cmdKey) : EventModifiers(0);
        EXPECT_EQ(Run({Press(c.key, modifiers)}, c.defaultCommand), c.end) << c.name;
        EXPECT_EQ(fOK->IsDefault(), c.defaultCommand == kOKCommand) << c.name;
        EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps) << c.name;
    }
}

TEST_F(DialogRun, TabAndShiftTabWrapAndSkipHiddenPanes) {
    StandardButtons();
    CIntegerText* a = Number(10, "1");
    auto* group = new CPane;
    group->IPane(fItems, fDialog, 200, 60, 0, 30, sizFIXEDSTICKY, sizFIXEDSTICKY);
    Number(10, "2", group);
    group->Hide();
    CIntegerText* b = Number(100, "3");
    CIntegerText* hidden = Number(130, "4");
    hidden->Hide();
    CIntegerText* c = Number(150, "5");

    struct Step {
        UInt16 key;
        EventModifiers modifiers;
        CIntegerText* focus;
    } steps[] = {
        {kVK_Tab, 0, b}, {kVK_Tab, 0, c}, {kVK_Tab, 0, a}, {kVK_Tab, shiftKey, c}, {kVK_Tab, shiftKey, b},
    };
    std::vector<std::function<void()>> script{[&] { EXPECT_EQ(gGopher, a); }};
    for (const Step& s : steps) {
        script.push_back(Press(s.key, s.modifiers));
        script.push_back([&, s] {
            EXPECT_EQ(gGopher, s.focus);
            auto* field = static_cast<CIntegerText*>(s.focus);
            EXPECT_EQ(Selection(field), std::make_pair(0L, field->GetLength()));
        });
    }
    EXPECT_EQ(Run(script), kStillRunning);

    // A field that refuses its text keeps the focus.
    EXPECT_EQ(Run({[&] { a->SetTextPtr("11", 2); }, Press(kVK_Tab), [&] { EXPECT_EQ(gGopher, a); }}),
              kStillRunning);
    EXPECT_EQ(Complaints(), std::vector<std::string>{kOutOfRange});
}

// A field switched off while it has the focus hands it to the next field;
// the last field left goes back to the first.
TEST_F(DialogRun, AFocusedFieldMadeStaticOrDisabledPassesTheFocusForward) {
    StandardButtons();
    CIntegerText* a = Number(10, "1");
    CIntegerText* b = Number(40, "2");
    CIntegerText* c = Number(70, "3");
    EXPECT_EQ(Run({[&] { EXPECT_EQ(gGopher, a); },
                   [&] { a->SetEditable(false); },
                   [&] { EXPECT_EQ(gGopher, b); },
                   [&] { c->BecomeGopher(true); },
                   [&] { c->SetEnabled(false); },
                   [&] { EXPECT_EQ(gGopher, b); },
                   [&] { b->SetEnabled(false); },
                   [&] { EXPECT_EQ(gGopher, fDialog); }}),
              kStillRunning);
}

TEST_F(DialogRun, WithNoFieldTheWindowHasTheFocusAndTabDoesNothing) {
    StandardButtons();
    EXPECT_EQ(Run({Press(kVK_Tab), [&] { EXPECT_EQ(gGopher, fDialog); }}), kStillRunning);
}

TEST_F(DialogRun, TheFirstFieldStartsWithItsWholeTextSelected) {
    StandardButtons();
    CIntegerText* field = Number(20, "10");
    EXPECT_EQ(Run({[&] {
                  EXPECT_EQ(gGopher, field);
                  EXPECT_EQ(Selection(field), std::make_pair(0L, 2L));
              },
                   Press(kVK_ANSI_9), [&] { EXPECT_EQ(field->GetIntValue(), 9); }, Press(kVK_Return)}),
              kOKCommand);
}

TEST_F(DialogRun, AnAutoDisposingDirectorIsGoneWhenItsCommandReturns) {
    StandardButtons();
    fDirector->SetAutoDisposeDialog(true);
    fApplication->whenIdle = nullptr;
    long directors = fApplication->CountDirectors();
    long windows = gDesktop->GetNumWindows();
    bool gone = false;
    fApplication->steps = {[&] {
        // A command that ends nothing leaves it there.
        fDirector->DoCommand(kChangeCommand);
        EXPECT_EQ(fApplication->CountDirectors(), directors);
        fDirector->DoCommand(kOKCommand);
        gone = fApplication->CountDirectors() == directors - 1;
    }};
    long end = fDirector->DoModalDialog(kOKCommand);
    EXPECT_TRUE(gone);
    EXPECT_EQ(end, kOKCommand);
    EXPECT_EQ(gDesktop->GetNumWindows(), windows - 1);
    // The menus it turned off are back.
    EXPECT_TRUE(MenuOn(kFileMenu));
}

TEST_F(DialogRun, AnAutoDisposingDialogEndedByItsButtonsOrKeysIsGoneAfterTheRun) {
    struct Case {
        const char* name;
        bool click; // else the key
        long command;
    } cases[] = {
        {"click OK", true, kOKCommand},
        {"Return", false, kOKCommand},
        {"click Cancel", true, kCancelCommand},
        {"Escape", false, kCancelCommand},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        StandardButtons();
        Number(20, "5");
        fDirector->SetAutoDisposeDialog(true);
        fApplication->whenIdle = nullptr;
        long directors = fApplication->CountDirectors();
        CButton* button = c.command == kOKCommand ? fOK : fCancel;
        std::function<void()> end = c.click ? Click(button) : Press(c.command == kOKCommand ? kVK_Return : kVK_Escape);
        fApplication->steps = {end};
        EXPECT_EQ(fDirector->DoModalDialog(kOKCommand), c.command) << c.name;
        EXPECT_EQ(fApplication->CountDirectors(), directors - 1) << c.name;
        EXPECT_TRUE(MenuOn(kFileMenu)) << c.name;
    }
}

TEST_F(DialogRun, AModelessAutoDisposingDialogGoesWithOkAndCancel) {
    for (long command : {kOKCommand, kCancelCommand}) {
        TearDown();
        SetUp();
        StandardButtons();
        fDirector->SetAutoDisposeDialog(true);
        fDirector->BeginDialog(kOKCommand);
        EXPECT_TRUE(fDialog->IsVisible());
        EXPECT_TRUE(fOK->IsDefault());
        long directors = fApplication->CountDirectors();
        long windows = gDesktop->GetNumWindows();
        fDirector->DoCommand(command);
        EXPECT_EQ(fApplication->CountDirectors(), directors - 1) << command;
        EXPECT_EQ(gDesktop->GetNumWindows(), windows - 1) << command;
    }
}

TEST_F(DialogRun, AFailureInTheLoopIsShownAndTheDialogGoesOn) {
    StandardButtons();
    EXPECT_EQ(Run({Click(fFail),
                   [&] {
                       EXPECT_EQ(fAlerts.shown.size(), 1u);
                       EXPECT_EQ(GetMenuHilite(), 0);
                       EXPECT_EQ(fDirector->GetEndCommand(), 0);
                   },
                   Click(fOK)}),
              kOKCommand);
    EXPECT_EQ(fDirector->commands, (std::vector<long>{kFailCommand, kOKCommand}));
}

TEST_F(DialogRun, AModalRunTurnsTheMenusOffAndBackOn) {
    StandardButtons();
    ASSERT_TRUE(MenuOn(kFileMenu));
    EXPECT_EQ(Run({[&] {
                  EXPECT_FALSE(MenuOn(kFileMenu));
                  EXPECT_FALSE(MenuOn(kEditMenu));
              }}),
              kStillRunning);
    EXPECT_TRUE(MenuOn(kFileMenu));
    EXPECT_TRUE(MenuOn(kEditMenu));
}

TEST_F(DialogRun, TheEditMenuIsOnWhileAFieldHasTheFocusButNeverForAPassword) {
    StandardButtons();
    Number(20, "5");
    Password(50);
    Number(80, "6");
    auto edit = [&](bool on) { return [=] { EXPECT_EQ(MenuOn(kEditMenu), on); }; };
    EXPECT_EQ(Run({edit(true), Press(kVK_Tab), edit(false), Press(kVK_Tab), edit(true), Press(kVK_Tab, shiftKey),
                   edit(false), [&] { EXPECT_FALSE(MenuOn(kFileMenu)); }}),
              kStillRunning);
}

// --- The dialog's services

TEST_F(DialogRun, ButtonsAreFoundByCommandAndOneDefaultAtATime) {
    StandardButtons();
    EXPECT_EQ(fDialog->FindButton(kCancelCommand), fCancel);
    EXPECT_EQ(fDialog->FindButton(999), nullptr);
    fDialog->SetDefaultCmd(kOKCommand);
    EXPECT_TRUE(fOK->IsDefault());
    fDialog->SetDefaultCmd(0);
    fDialog->SetDefaultCmd(999);
    EXPECT_EQ(fDialog->GetDefaultButton(), fOK);
    fDialog->SetDefaultCmd(kCancelCommand);
    EXPECT_FALSE(fOK->IsDefault());
    EXPECT_TRUE(fCancel->IsDefault());
    fDialog->SetDefaultButton(nullptr);
    EXPECT_FALSE(fCancel->IsDefault());
    EXPECT_EQ(fDialog->GetDefaultButton(), nullptr);
}

TEST_F(DialogRun, AButtonDisabledWhileTheWindowIsInactiveShowsItOnceActive) {
    StandardButtons();
    ASSERT_FALSE(fDialog->IsActive());
    fDialog->SetCmdEnable(kOKCommand, false);
    EXPECT_FALSE(fOK->PeekActive());
    fDialog->Select();
    ASSERT_TRUE(fDialog->IsActive());
    EXPECT_FALSE(fOK->IsActive());
    // A disabled OK is not pressed by Return.
    EXPECT_EQ(Run({Press(kVK_Return)}), kStillRunning);
    fDialog->SetCmdEnable(kOKCommand, true);
    EXPECT_TRUE(fOK->IsActive());
    EXPECT_EQ(Run({Press(kVK_Return)}), kOKCommand);
    fDialog->SetCmdEnable(999, false);
}

class ScrollingDialog : public DialogRun {
protected:
    void SetUp() override {
        DialogRun::SetUp();
        fScrolling = new TestDirector;
        fScrolling->ITestDirector(fApplication.get(), true, true);
        fScroller = fScrolling->GetDialog();
        fPanorama = fScroller->GetItemPanorama();
        LongRect contents{0, 0, 1000, 1000};
        fPanorama->SetBounds(&contents);
        fPanorama->GetFrameSpan(&fHSpan, &fVSpan);
        fScroller->Select();
    }
    CPane* Pane(short h, short v, short width, short height, CDialog* dialog = nullptr) {
        dialog = dialog ? dialog : fScroller;
        auto* pane = new CPane;
        pane->IPane(dialog->GetItemPanorama(), dialog, width, height, h, v, sizFIXEDSTICKY, sizFIXEDSTICKY);
        return pane;
    }
    std::pair<long, long> Position() const {
        LongPt position;
        fPanorama->GetPosition(&position);
        return {position.v, position.h};
    }

    TestDirector* fScrolling = nullptr;
    CDialog* fScroller = nullptr;
    CPanorama* fPanorama = nullptr;
    short fHSpan = 0;
    short fVSpan = 0;
};

TEST_F(ScrollingDialog, AFieldIsScrolledIntoViewWithTwoPixelsToSpare) {
    ASSERT_TRUE(fScroller->ScrollsToFocus());
    ASSERT_GT(fVSpan, 100);
    ASSERT_GT(fHSpan, 100);
    struct Case {
        const char* name;
        short h, v, width, height;
        long positionV, positionH; // after, in order
    } cases[] = {
        {"below", 10, 500, 100, 16, 518 - fVSpan, 0},
        {"inside stays", 10, short(520 - fVSpan), 100, 16, 518 - fVSpan, 0},
        {"above", 10, 300, 100, 16, 298, 0},
        {"right", 600, 300, 100, 16, 298, 702 - fHSpan},
        {"left and below", 20, 800, 100, 16, 818 - fVSpan, 18},
        {"taller than the view: its bottom", 20, 700, 50, short(fVSpan + 100), 802, 18},
    };
    for (const Case& c : cases) {
        fScroller->ScrollToPane(Pane(c.h, c.v, c.width, c.height));
        EXPECT_EQ(Position(), std::make_pair(c.positionV, c.positionH)) << c.name;
    }
}

TEST_F(ScrollingDialog, AFieldTakingTheFocusIsScrolledToAndItsBorderCounts) {
    auto* field = new CIntegerText;
    field->IIntegerText(fPanorama, fScroller, 100, 16, 10, 600, sizFIXEDSTICKY, sizFIXEDSTICKY, 0);
    ASSERT_TRUE(field->BecomeGopher(true));
    long bottom = Position().first + fVSpan;
    // The field's own border lies outside its frame.
    EXPECT_GE(bottom, 618);
    EXPECT_LT(bottom, 630);

    CPane* framed = Pane(10, 900, 100, 16);
    auto* border = new CPaneBorder(CPaneBorder::kBorderFrame);
    Rect margin{-8, -8, 8, 8};
    border->SetMargin(&margin);
    framed->SetBorder(border);
    Rect outer{0, 0, 0, 0};
    border->CalcBorderRect(&outer);
    fScroller->ScrollToPane(framed);
    EXPECT_EQ(Position().first, 916 + outer.bottom + 2 - fVSpan);
}

TEST_F(ScrollingDialog, NoScrollingWithoutBothBarsOrWhileInactiveOrOutsideThePanorama) {
    auto* oneBar = new TestDirector;
    oneBar->ITestDirector(fApplication.get(), false, true);
    CDialog* dialog = oneBar->GetDialog();
    LongRect contents{0, 0, 1000, 1000};
    dialog->GetItemPanorama()->SetBounds(&contents);
    dialog->Select();
    EXPECT_FALSE(dialog->ScrollsToFocus());
    dialog->ScrollToPane(Pane(10, 800, 100, 16, dialog));
    LongPt position;
    dialog->GetItemPanorama()->GetPosition(&position);
    EXPECT_EQ(std::make_pair(position.v, position.h), std::make_pair(0, 0));

    fScroller->Select();
    CPane* below = Pane(10, 800, 100, 16);
    fScroller->Deactivate();
    fScroller->ScrollToPane(below);
    EXPECT_EQ(Position(), std::make_pair(0L, 0L));
    fScroller->Activate();
    auto* outside = new CPane;
    outside->IPane(fScroller, fScroller, 10, 10, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
    fScroller->ScrollToPane(outside);
    EXPECT_EQ(Position(), std::make_pair(0L, 0L));
    fScroller->ScrollToPane(below);
    EXPECT_NE(Position(), std::make_pair(0L, 0L));
}

// --- The director's own events

TEST_F(DialogRun, TheDirectorsOwnEventsReachItOnceItsHandlerIsInstalled) {
    auto send = [&](UInt32 eventClass, UInt32 kind) {
        EventRef event = nullptr;
        CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeNone, &event);
        OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(fDialog->GetMacWindow()));
        ReleaseEvent(event);
        return status;
    };
    EXPECT_EQ(send('ZAv3', kAnyKind), eventNotHandledErr);
    // Besides '????', the kinds named when the handler goes on; a later call
    // returns the same handler and adds none.
    EventHandlerRef handler = fDirector->GetUserEventHandler({'FSic'});
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(fDirector->GetUserEventHandler({'Othr'}), handler);
    EXPECT_EQ(send('ZAv3', kAnyKind), noErr);
    EXPECT_EQ(send('ZAv3', 'FSic'), noErr);
    EXPECT_EQ(send('ZAv3', 'Othr'), eventNotHandledErr);
    EXPECT_EQ(send('ZAv4', kAnyKind), eventNotHandledErr);
    EXPECT_EQ(send('ZAv4', 'FSic'), eventNotHandledErr);
    fDirector->throwOnUserEvent = true;
    EXPECT_EQ(send('ZAv3', kAnyKind), eventNotHandledErr);
    EXPECT_EQ(fDirector->userEventKinds, (std::vector<UInt32>{kAnyKind, 'FSic', kAnyKind}));

    // A plain director handles none; one without a window cannot listen.
    auto* plain = new CDialogDirector;
    plain->IDialogDirector(fApplication.get());
    try {
        plain->GetUserEventHandler();
        ADD_FAILURE() << "installed without a window";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 'nilP');
    }
    delete plain;
    // Deleting the director takes its handler off the window first.
    delete fDirector;
    fDirector = nullptr;
}

// --- Sheets

class NibLikeDialog : public CDialog {
public:
    bool IsNibWindow() const override { return true; }
};

TEST_F(DialogRun, ADialogFromANibShownAsASheetStartsWithItsFirstFieldFocused) {
    auto* parentDirector = new CDirector(fApplication.get());
    auto* parent = new CWindow;
    Rect parentBounds{80, 80, 380, 580};
    parent->INewWindow(&parentBounds, true, noGrowDocProc, false, true, gDesktop, parentDirector);
    parentDirector->SetWindow(parent);

    // The sheet's director belongs to its parent's, and so goes first.
    auto* director = new CDialogDirector;
    director->IDialogDirector(parentDirector);
    auto* sheet = new NibLikeDialog;
    director->SetWindow(sheet);
    Rect bounds{0, 0, 120, 300};
    sheet->INewDialog(&bounds, false, kWindowSheetProc, false, gDesktop, director);
    WindowRef macSheet = sheet->GetMacWindow();
    Rect labelBounds{10, 10, 26, 100};
    Rect fieldBounds{40, 10, 56, 200};
    ControlRef label = nullptr;
    ControlRef field = nullptr;
    ASSERT_EQ(CreateStaticTextControl(macSheet, &labelBounds, TCFString("Name").StringRef(), nullptr, &label), noErr);
    ASSERT_EQ(CreateEditUnicodeTextControl(macSheet, &fieldBounds, TCFString("").StringRef(), false, nullptr, &field),
              noErr);

    director->BeginDialog(0);
    WindowRef sheetParent = nullptr;
    EXPECT_EQ(GetSheetWindowParent(macSheet, &sheetParent), noErr);
    EXPECT_EQ(sheetParent, parent->GetMacWindow());
    EXPECT_TRUE(IsWindowVisible(macSheet));
    EXPECT_TRUE(sheet->IsModal());
    ControlRef focus = nullptr;
    EXPECT_EQ(GetKeyboardFocus(macSheet, &focus), noErr);
    EXPECT_EQ(focus, field);
    director->DoCommand(kCancelCommand);
    EXPECT_FALSE(IsWindowVisible(macSheet));
}

// --- From resources

std::vector<UInt8> ItemListBytes(const std::vector<std::tuple<Rect, UInt8, std::string>>& items) {
    std::vector<UInt8> bytes(2);
    WriteBE16(bytes.data(), UInt16(items.size() - 1));
    for (const auto& [bounds, kind, text] : items) {
        std::vector<UInt8> header(14, 0);
        WriteBE16(&header[4], UInt16(bounds.top));
        WriteBE16(&header[6], UInt16(bounds.left));
        WriteBE16(&header[8], UInt16(bounds.bottom));
        WriteBE16(&header[10], UInt16(bounds.right));
        header[12] = kind;
        header[13] = UInt8(text.size());
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.insert(bytes.end(), text.begin(), text.end());
        if (text.size() & 1) bytes.push_back(0);
    }
    return bytes;
}

std::vector<UInt8> DialogBytes(short itemListID, const std::string& title) {
    std::vector<UInt8> bytes(20, 0);
    WriteBE16(&bytes[4], 160);
    WriteBE16(&bytes[6], 320);
    WriteBE16(&bytes[8], noGrowDocProc);
    bytes[12] = 1;
    WriteBE16(&bytes[18], UInt16(itemListID));
    bytes.push_back(UInt8(title.size()));
    bytes.insert(bytes.end(), title.begin(), title.end());
    return bytes;
}

TEST_F(DialogRun, ADialogFromItsResourcesRunsOnItsButtonsAndFields) {
    constexpr short kID = 700;
    constexpr UInt8 kButtonItem = 4, kEditTextItem = 16;
    TempResourceFile resources;
    resources.AddBytes('DLOG', kID, DialogBytes(kID, "Name"));
    resources.AddBytes('DITL', kID,
                       ItemListBytes({{Rect{120, 230, 140, 300}, kButtonItem, "OK#100"},
                                      {Rect{120, 150, 140, 220}, kButtonItem, "Cancel#101"},
                                      {Rect{20, 20, 36, 200}, kEditTextItem, "Disc"},
                                      {Rect{50, 20, 66, 200}, kEditTextItem, ""}}));
    struct Case {
        const char* name;
        UInt16 key;
        long end;
    } cases[] = {{"Return", kVK_Return, kOKCommand}, {"Escape", kVK_Escape, kCancelCommand}};
    for (const Case& c : cases) {
        auto* director = new CDLOGDirector;
        director->IDLOGDirector(kID, fApplication.get(), false);
        fApplication->whenIdle = [director] { director->EndDialog(kStillRunning, false); };
        auto* name = dynamic_cast<CDialogText*>(director->FindViewByID(3));
        auto* other = dynamic_cast<CDialogText*>(director->FindViewByID(4));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(other, nullptr);
        fApplication->steps = {[&] {
                                   EXPECT_EQ(gGopher, name);
                                   EXPECT_EQ(Selection(name), std::make_pair(0L, 4L));
                               },
                               Press(kVK_Tab), [&] { EXPECT_EQ(gGopher, other); }, Press(c.key)};
        EXPECT_EQ(director->DoModalDialog(kOKCommand), c.end) << c.name;
        EXPECT_EQ(director->GetWindow()->IsVisible(), c.end == kOKCommand) << c.name;
        delete director;
    }
}

// Drawing a pop-up lends it its menu; that must not ask for another drawing,
// or the dialog's updates never end.
TEST_F(DialogRun, ADialogHoldingAPopUpMenuRunsToItsEnd) {
    constexpr short kSectorSizeDialog = 1015;
    auto* director = new CDLOGDirector;
    director->IDLOGDirector(kSectorSizeDialog, fApplication.get(), false);
    fApplication->whenIdle = [director] { director->EndDialog(kStillRunning, false); };
    fApplication->steps = {Press(kVK_Return)};
    EXPECT_EQ(director->DoModalDialog(kOKCommand), kOKCommand);
    delete director;
}

} // namespace

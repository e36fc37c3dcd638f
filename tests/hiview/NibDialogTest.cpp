// Dialogs from nibs: the edit field with the focus takes the Edit menu's
// commands, wherever it sits in the view tree; the dialog refuses to end
// while a field's filter refuses its text; the dialog being built is named
// while its views are made, and the name before comes back however the
// building ends.
#include "tests/hiview/NibDialogFixture.h"

#include "carbon/menus/Menus.h"
#include "carbon/nib/IBCarbonRuntime.h"
#include "carbon/scrap/Scrap.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/hiview/inline/CEditTextFilterAttachment.h"
#include "src/hiview/views/CHIViewPane.h"
#include "src/hiview/views/CreateTView.h"
#include "src/hiview/views/TPaneView.h"
#include "src/hiview/views/TViewRegistrar.h"

#include <set>
#include <string>

namespace {

using nibtest::NibDialogTest;

// Builds dialogs from the test nib and drives them through their director, without a person at the
// screen. The NibDialog fixture opens "Settings", selects it and keeps two of its edit fields; a
// test then moves the focus, sends a command or clicks a button, and reads the result from the
// field's text, the scrap, the director's end command or the noted alerts. The bartender here
// records which commands a menu update enables and turns a menu item into a command number. The
// last two tests build other windows, and the final one does so without the fixture.
class MenuNotes : public panes::QuietBartender {
public:
    // The set only grows, so it has to be cleared before each menu update that is to be judged by
    // itself.
    void EnableCmd(long command) override { enabled.insert(command); }
    // Answers 4 for item 3 of menu 2 and 0 for every other pair; the Close test sends one pair of
    // the first kind and two of the second.
    long FindCmdNumber(short menuID, short item) override { return menuID == 2 && item == kCloseItem ? 4 : 0; }
    static constexpr short kCloseItem = 3;
    std::set<long> enabled;
};

// Notes the dialog being built when the nib makes it.
class FetalProbe : public TViewPlus {
public:
    static constexpr const char* kClassID = "org.kavor.test.FetalProbe";
    static constexpr OSType kKindSignature = 'Test';
    static constexpr OSType kKindCode = 'Ftl ';
    // The constructor runs while the nib's views are being made, so it catches the static
    // pointer's value at that moment. The list is static too, and so outlives the view.
    explicit FetalProbe(HIViewRef view) : TViewPlus(view) { seen.push_back(CNibDialog::sFetalNibDialog); }
    static std::vector<CNibDialog*> seen;
};
std::vector<CNibDialog*> FetalProbe::seen;

// Takes the keyboard focus, as a view without an edit field's handler.
class FocusProbe : public TViewPlus {
public:
    static constexpr const char* kClassID = "org.kavor.test.FocusProbe";
    static constexpr OSType kKindSignature = 'Test';
    static constexpr OSType kKindCode = 'Fcus';
    // The Control Manager gives the keyboard focus to views that declare this feature; without it
    // the focus test could not move the focus here.
    static constexpr UInt32 kAdditionalBehaviors = kControlSupportsFocus;
    using TViewPlus::TViewPlus;
};

// Notes the commands that reach it; Close goes no further.
class CommandNotes : public CNibDialogDirector {
public:
    // Close is noted but not passed on, so the dialog and its field stay alive for the cases that
    // follow in the same loop.
    void DoCommand(long command) override {
        commands.push_back(command);
        if (command != kCloseCommand) CNibDialogDirector::DoCommand(command);
    }
    std::vector<long> commands;
};

// Returns "(none)" when the scrap has no text flavor, which keeps that case apart from empty text.
std::string ScrapText() {
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr)
        return "(none)";
    // The string takes its length from the flavor's size before the data is copied, so there is
    // room for all of it.
    std::string text(size_t(size), '\0');
    GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, text.data());
    return text;
}

void PutScrapText(const std::string& text) {
    ScrapRef scrap = nullptr;
    // Clearing comes first because it invalidates scrap references obtained earlier; the one
    // fetched afterwards is good for the put.
    ClearCurrentScrap();
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, Size(text.size()), text.data());
}

std::string Text(const CHIView& field) {
    char buffer[256] = {};
    // One byte of the zeroed buffer is held back for the terminator, so at most 255 bytes of the
    // text are compared.
    field.GetEditText().UTF8(sizeof buffer - 1, buffer);
    return buffer;
}

class NibDialog : public NibDialogTest {
protected:
    void SetUp() override {
        NibDialogTest::SetUp();
        // Set before the director is made, so that its menu updates are noted in fMenus.
        gBartender = &fMenus;
        fDirector = Make("Settings");
        // Make has already reported a failed build and returned null; this stops the setup before
        // the pointer is used.
        ASSERT_NE(fDirector, nullptr);
        fDialog = fDirector->GetNibDialog();
        ASSERT_NE(fDialog, nullptr);
        fDialog->Select();
        fWindow = fDialog->GetMacWindow();
        fName = fDialog->FindHIViewByID('Name', 0, true);
        fLabel = fDialog->FindHIViewByID('Labl', 0, true);
    }
    void TearDown() override {
        // The field references are dropped before the base class tears down, and the scrap is
        // emptied so that text from one test does not reach the next.
        fName = fLabel = CHIView::Null;
        ClearCurrentScrap();
        NibDialogTest::TearDown();
    }

    void Focus(const CHIView& view) { ASSERT_EQ(SetKeyboardFocus(fWindow, view, kControlFocusNextPart), noErr); }
    // Returns what a single menu update enables: the earlier notes are cleared first, and the set
    // is returned as a copy.
    std::set<long> EnabledCommands() {
        fMenus.enabled.clear();
        fDirector->UpdateMenus();
        return fMenus.enabled;
    }

    MenuNotes fMenus;
    // The root director owns this one, so the fixture does not delete it.
    CNibDialogDirector* fDirector = nullptr;
    CNibDialog* fDialog = nullptr;
    WindowRef fWindow = nullptr;
    CHIView fName, fLabel;
};

TEST_F(NibDialog, TheFocusedFieldIsFollowedWhereverItSits) {
    EXPECT_EQ(fDirector->GetFocusedEditField(), nullptr);
    Focus(fName);
    EXPECT_EQ(fDirector->GetFocusedEditField(), fName.Get());
    // Tabbing on reaches the field in the group box of the first tab pane.
    ASSERT_EQ(AdvanceKeyboardFocus(fWindow), noErr);
    EXPECT_EQ(fDirector->GetFocusedEditField(), fLabel.Get());

    // A view without an edit field's handler takes the focus: no field has it.
    CHIView other = CreateTView<FocusProbe>(CGRectMake(0, 0, 10, 10), nullptr);
    other.Show();
    // The probe has to be in the window's view tree before it can take that window's focus.
    fDialog->FindContentHIView().AddSubview(other);
    Focus(other);
    EXPECT_EQ(fDirector->GetFocusedEditField(), nullptr);
}

TEST_F(NibDialog, CopyTakesTheFocusedFieldsSelectionAndNothingWithoutAField) {
    PutScrapText("before");
    // No field has the focus yet: Copy stays off in the menu, and sending it anyway must leave the
    // scrap as it was.
    EXPECT_FALSE(EnabledCommands().contains(kCopyCommand));
    fDirector->DoCommand(kCopyCommand);
    EXPECT_EQ(ScrapText(), "before");

    for (const CHIView& field : {fName, fLabel}) {
        Focus(field); // selects the whole text
        std::set<long> enabled = EnabledCommands();
        for (long command : {kUndoCommand, kCutCommand, kCopyCommand, kClearCommand, kSelectAllCommand})
            EXPECT_TRUE(enabled.contains(command)) << command;
        fDirector->DoCommand(kCopyCommand);
        EXPECT_EQ(ScrapText(), Text(field));
    }

    // An empty selection has nothing to cut, copy or clear.
    ControlEditTextSelectionRec caret{2, 2};
    // Start and end are both 2, so no character is selected. The focus is still in fLabel from the
    // loop's last round, so the menus answer for this field.
    fLabel.SetData(kControlEditTextSelectionTag, kControlEntireControl, sizeof caret, &caret);
    std::set<long> enabled = EnabledCommands();
    for (long command : {kCutCommand, kCopyCommand, kClearCommand}) EXPECT_FALSE(enabled.contains(command)) << command;
    EXPECT_TRUE(enabled.contains(kSelectAllCommand));
}

TEST_F(NibDialog, PasteIsOnOnlyWithTextOnTheClipboard) {
    Focus(fName);
    ClearCurrentScrap();
    EXPECT_FALSE(EnabledCommands().contains(kPasteCommand));
    PutScrapText("Backup 2026");
    EXPECT_TRUE(EnabledCommands().contains(kPasteCommand));
    fDirector->DoCommand(kPasteCommand); // replaces the selected text
    EXPECT_EQ(Text(fName), "Backup 2026");
    // After the paste the text is no longer selected, and Cut needs a selection to take the whole
    // of it.
    fDirector->DoCommand(kSelectAllCommand);
    fDirector->DoCommand(kCutCommand);
    EXPECT_EQ(Text(fName), "");
    EXPECT_EQ(ScrapText(), "Backup 2026");
}

TEST_F(NibDialog, CloseChosenFromTheFileMenuWhileAFieldIsFocusedClosesTheDialog) {
    // A second dialog is opened because the fixture's director does not note its commands.
    auto* director = Make<CommandNotes>("Settings");
    ASSERT_NE(director, nullptr);
    CNibDialog* dialog = director->GetNibDialog();
    dialog->Select();
    CHIView field = dialog->FindHIViewByID('Labl', 0, true);
    ASSERT_EQ(SetKeyboardFocus(dialog->GetMacWindow(), field, kControlFocusNextPart), noErr);
    MenuRef fileMenu = nullptr, otherMenu = nullptr;
    // Menu IDs 2 and 5 are what the bartender looks at; no items are added, since only the ID and
    // the item number are used.
    ASSERT_EQ(CreateNewMenu(2, 0, &fileMenu), noErr);
    ASSERT_EQ(CreateNewMenu(5, 0, &otherMenu), noErr);
    struct Case {
        MenuRef menu;
        UInt16 item;
        bool closes;
    } cases[] = {{fileMenu, MenuNotes::kCloseItem, true}, {fileMenu, 1, false}, {otherMenu, MenuNotes::kCloseItem, false}};
    for (const Case& c : cases) {
        director->commands.clear();
        TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
        // The command ID is the same in all three cases, so only the menu and the item can decide:
        // item 3 of menu 2 gives Close, item 1 of menu 2 and item 3 of menu 5 do not.
        HICommand command{kHICommandFromMenu, 'clos', {c.menu, c.item}};
        event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command);
        // The event goes to the focused field's own target, so Close must find its way from there
        // to the director.
        SendEventToEventTarget(event, field.GetEventTarget());
        // The whole list is compared: Close has to arrive exactly once and with no other command
        // beside it.
        EXPECT_EQ(director->commands == std::vector<long>{kCloseCommand}, c.closes) << c.item;
    }
    DisposeMenu(fileMenu);
    DisposeMenu(otherMenu);
}

TEST_F(NibDialog, ARefusingFilterKeepsItOpenAfterOKAndCancelStillEnds) {
    auto* filter = new CEditTextFilter;
    // These constraints refuse empty text and text longer than 5 characters. The label holds 10
    // characters when the dialog opens, so it is refused at once.
    filter->SetConstraints(true, 5);
    new CEditTextFilterAttachment(fLabel, filter);
    // The focus starts in the other field, so finding it in the label later proves that the
    // refusal moved it.
    Focus(fName);

    fDialog->FindHIViewByID('ok  ', 0, true).SimulateClick(0);
    // An end command of 0 means that the dialog has not been ended.
    EXPECT_EQ(fDirector->GetEndCommand(), 0);
    EXPECT_TRUE(IsWindowVisible(fWindow));
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_EQ(fAlerts.shown[0].alertID, 129);
    // The refusing field has the focus, its text selected.
    EXPECT_EQ(fDirector->GetFocusedEditField(), fLabel.Get());
    ControlEditTextSelectionRec selection{};
    fLabel.GetData(kControlEditTextSelectionTag, kControlEntireControl, sizeof selection, nullptr, &selection);
    EXPECT_EQ(selection.selStart, 0);
    EXPECT_EQ(selection.selEnd, 10);

    fDialog->FindHIViewByID('not!', 0, true).SimulateClick(0);
    EXPECT_EQ(fDirector->GetEndCommand(), kCancelCommand);
    EXPECT_FALSE(IsWindowVisible(fWindow));
    // Still the one alert from OK: Cancel ends the dialog although the label's text would be
    // refused.
    EXPECT_EQ(fAlerts.shown.size(), 1u);
}

TEST_F(NibDialog, OKEndsOnceEveryFilterAccepts) {
    // Length 0 and length 6 are refused, length 5 is accepted. The accepted text comes last
    // because all rounds share one dialog, and a successful OK ends it.
    struct Case {
        const char* text;
        bool ends;
    } cases[] = {{"", false}, {"DISC12", false}, {"DISC1", true}};
    auto* filter = new CEditTextFilter;
    filter->SetConstraints(true, 5);
    new CEditTextFilterAttachment(fLabel, filter);
    for (const Case& c : cases) {
        fLabel.SetEditText(TCFString(c.text));
        // Cleared in each round, so that the count below is this round's alerts alone.
        fAlerts.shown.clear();
        fDirector->DoCommand(kOKCommand);
        EXPECT_EQ(fDirector->GetEndCommand() == kOKCommand, c.ends) << c.text;
        EXPECT_EQ(fAlerts.shown.size(), c.ends ? 0u : 1u) << c.text;
    }
}

TEST_F(NibDialog, DefaultAndCancelButtonsAreTheWindows) {
    fDialog->SetDefaultHIButton('ok  ', 0);
    fDialog->SetCancelHIButton('not!', 0);
    ControlRef button = nullptr;
    // The window is asked, not the dialog, to show that the buttons were set where the Window
    // Manager looks for them.
    GetWindowDefaultButton(fWindow, &button);
    EXPECT_EQ(button, fDialog->FindHIViewByID('ok  ', 0, true).Get());
    GetWindowCancelButton(fWindow, &button);
    EXPECT_EQ(button, fDialog->FindHIViewByID('not!', 0, true).Get());
    EXPECT_THROW(fDialog->SetDefaultHIButton('none', 0), LException);
}

TEST_F(NibDialogTest, ClassicPanesInsideTheNibHaveTheDialogAsSupervisor) {
    // Registered before the dialog is built, because the nib makes its custom views by class ID.
    TViewPlus::RegisterTViewPlusClass(TViewRegistrar<TPaneView>::ClassID(), TViewRegistrar<TPaneView>::Construct);
    CNibDialogDirector* director = Make("Panes");
    ASSERT_NE(director, nullptr);
    CNibDialog* dialog = director->GetNibDialog();
    CHIViewPane* panes = dialog->FindHIViewPaneByID('Pane', 0);
    ASSERT_NE(panes, nullptr);
    EXPECT_EQ(panes->GetSupervisor(), dialog);
    // An ID that leads to no classic pane throws instead of giving null.
    EXPECT_THROW(dialog->FindHIViewPaneByID('ok  ', 0), LException);
    EXPECT_THROW(dialog->FindHIViewPaneByID('none', 0), LException);
}

TEST(NibDialogBuilding, TheDialogBeingBuiltIsNamedAndTheOneBeforeComesBack) {
    nibtest::InstallTestNib();
    TViewPlus::RegisterTViewPlusClass(TViewRegistrar<FetalProbe>::ClassID(), TViewRegistrar<FetalProbe>::Construct);
    CDesktop desktop;
    // No fixture here, so the test supplies its own desktop and root director; both are locals,
    // and the global must be reset before they go.
    gDesktop = &desktop;
    CDirectorOwner root(nullptr);
    CNibDialog outer;
    // Starting from a dialog instead of null tells a restored pointer from one that was merely
    // cleared.
    CNibDialog::sFetalNibDialog = &outer;

    // The cases end the building at different points: "Fetal" succeeds, "Stillborn" fails after
    // its probe view was made, and the last two fail before any view exists.
    struct Case {
        const char* nib;
        const char* window;
        OSStatus status;
        bool probed;
    } cases[] = {
        {nibtest::kNib, "Fetal", noErr, true},
        {nibtest::kNib, "Stillborn", paramErr, true},
        {nibtest::kNib, "NoSuchWindow", kIBCarbonRuntimeCantFindObject, false},
        {"NoSuchNib", "Fetal", kIBCarbonRuntimeCantFindNibFile, false},
    };
    for (const Case& c : cases) {
        FetalProbe::seen.clear();
        auto* director = new CNibDialogDirector;
        // Stays noErr unless the building throws, so success and failure are compared in the same
        // way.
        OSStatus status = noErr;
        try {
            director->INibDialogDirector(TCFString(c.nib), TCFString(c.window), &root);
        } catch (const LException& e) {
            status = OSStatus(e.GetErrorCode());
        }
        EXPECT_EQ(status, c.status) << c.window;
        EXPECT_EQ(CNibDialog::sFetalNibDialog, &outer) << c.window;
        ASSERT_EQ(FetalProbe::seen.size(), c.probed ? 1u : 0u) << c.window;
        if (c.probed) {
            // The probe must have seen the new dialog, not the one that was set before the
            // building began.
            EXPECT_NE(FetalProbe::seen[0], &outer) << c.window;
        }
        CWindow* expectedWindow = nullptr;
        // The noted pointer is the expected window only after success; after a failure the
        // director must have no window, although the list may still hold a pointer.
        if (status == noErr) expectedWindow = FetalProbe::seen[0];
        EXPECT_EQ(director->GetWindow(), expectedWindow) << c.window;
        delete director;
    }
    // Both globals point to locals of this test, so they are cleared before those are destroyed.
    CNibDialog::sFetalNibDialog = nullptr;
    gDesktop = nullptr;
    while (WindowRef w = GetWindowList()) DisposeWindow(w);
}

} // namespace

// The preferences window: one window for the run, the network recording
// controls as the preferences hold them, the file managers' action with a
// failed install, the converted-items folder chosen, shown and cleaned, and
// its picture.
#include "src/ui/preferences/KavorPrefsDialog.h"

#include "carbon/HeadlessPresenter.h"
#include "src/foundation/core/LException.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/ui/label/UMura.h"
#include "src/ui/network/CSetPasswordDialog.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/Utf8.h"
#include "tests/ui/PreferencesFixture.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include "tests/support/TestPaths.h"

namespace {

// No application loop runs in these tests: they call a window's commands directly, set a control's
// value first as a click would, and look at the controls and the preferences afterwards. Keys go
// through TypeInto, which takes the events off the queue itself.
class PreferencesWindowTest : public PreferencesFixture {
protected:
    static constexpr SInt32 kSharingTab = 3;
    // Shows the window, making it on the first call, so calling it again also brings back a window
    // that was closed.
    KavorPrefsDialog& Window() {
        KavorPrefsDialog::ShowKavorPrefsDialog();
        EXPECT_NE(KavorPrefsDialog::Get(), nullptr);
        return *KavorPrefsDialog::Get();
    }
    static constexpr UInt16 kKeyA = 0x00;
    static constexpr UInt16 kKeyT = 0x11;
    static constexpr UInt16 kKeyDelete = 0x33;
    static CHIView View(CNibDialogDirector& window, OSType signature) {
        return window.GetNibDialog()->FindHIViewByID(signature, 0, true);
    }
    // The open set-password sheet, or null.
    static CSetPasswordDialog* PasswordSheet() {
        // The desktop numbers its windows from 1 up to and including the count. The sheet is known
        // by the class of its director.
        for (long i = 1; i <= gDesktop->GetNumWindows(); ++i)
            if (auto* sheet = dynamic_cast<CSetPasswordDialog*>(gDesktop->NthWindow(i)->GetDirector())) return sheet;
        return nullptr;
    }
    // A key typed into the field, as the user would.
    static void TypeInto(CSetPasswordDialog& sheet, CHIView& field, UInt16 key) {
        // PressKey names no target: the key goes to the view with the focus, so window and field
        // are set first.
        SelectWindow(sheet.GetWindow()->GetMacWindow());
        SetKeyboardFocus(sheet.GetWindow()->GetMacWindow(), field.Get(), kControlEditTextPart);
        HeadlessPresenter::PressKey(key);
        // Takes the waiting events off the queue, since no loop runs here to do it. The wait time
        // is 0, so it stops as soon as nothing is left, and 50 bounds it should events keep
        // coming.
        EventRecord event;
        for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }
    // The command's failure code; noErr when it went through.
    static OSStatus Command(CNibDialogDirector& window, UInt32 id, std::string* message = nullptr) {
        HICommand command{0, id, {}};
        try {
            // An LException thrown by a command becomes its error code, so a test can compare
            // either outcome with one EXPECT_EQ.
            return window.ProcessHICommand(command, nullptr, nullptr);
        } catch (const LException& e) {
            if (message) *message = Utf8(e.GetMessage());
            return OSStatus(e.GetErrorCode());
        }
    }
    // A file written an hour ago.
    static void Touch(const std::filesystem::path& path) {
        std::ofstream(path) << "x";
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
};

TEST_F(PreferencesWindowTest, TheWindowIsMadeOnceAndHidesWhenClosed) {
    KavorPrefsDialog* first = &Window();
    CWindow* window = first->GetWindow();
    EXPECT_TRUE(window->IsVisible());
    // Closing only hides the window; its director lives on, which is why first can be compared
    // with what the next Window() gives.
    window->UserClose();
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(&Window(), first);
    EXPECT_TRUE(window->IsVisible());
    int shown = 0;
    for (long i = 1; i <= gDesktop->GetNumWindows(); ++i)
        if (dynamic_cast<KavorPrefsDialog*>(gDesktop->NthWindow(i)->GetDirector())) ++shown;
    EXPECT_EQ(shown, 1);
}

TEST_F(PreferencesWindowTest, TheNetworkControlsShowTheStoredState) {
    struct Case {
        bool on, required;
    };
    for (Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(std::to_string(c.on) + " " + std::to_string(c.required));
        fPrefs.serviceOn = c.on;
        fPrefs.passwordRequired = c.required;
        KavorPrefsDialog& window = Window();
        // The controls checked below sit on this tab.
        View(window, 'Tabs').SetValue(kSharingTab);
        // The preferences were changed behind the window's back, so it has to be told to read them
        // again.
        window.UpdateSizzlevoireControls();
        for (OSType on : {'Tit1', 'Exp1', 'ShR0'}) EXPECT_EQ(View(window, on).IsVisible(), c.on);
        for (OSType off : {'Tit0', 'Exp0', 'ShR1'}) EXPECT_EQ(View(window, off).IsVisible(), !c.on);
        EXPECT_EQ(View(window, 'ReqP').IsEnabled(), c.on);
        // The box shows the stored choice even while the service is off, whereas the password
        // button needs both. With {false, true}, 'ReqP' stands at 1 but is disabled, and so is
        // 'SPas'.
        EXPECT_EQ(View(window, 'ReqP').GetValue(), c.required ? 1 : 0);
        EXPECT_EQ(View(window, 'SPas').IsEnabled(), c.on && c.required);
    }
}

// The switch turns the preference on and off and the controls follow; the
// password can be asked for exactly while it is required.
TEST_F(PreferencesWindowTest, TurningTheServiceOnAndOffAndRequiringAPassword) {
    KavorPrefsDialog& window = Window();
    View(window, 'Tabs').SetValue(kSharingTab);
    // 'ShR1' turns the service on and 'ShR0' turns it off, and just the one that can still change
    // something is visible.
    EXPECT_EQ(Command(window, 'ShR1'), noErr);
    EXPECT_TRUE(fPrefs.serviceOn);
    EXPECT_TRUE(View(window, 'ShR0').IsVisible());
    EXPECT_FALSE(View(window, 'ShR1').IsVisible());
    EXPECT_TRUE(View(window, 'ReqP').IsEnabled());

    // A click would change the box before sending the command, and so does the test.
    View(window, 'ReqP').SetValue(1);
    EXPECT_EQ(Command(window, 'ReqP'), noErr);
    EXPECT_TRUE(fPrefs.passwordRequired);
    EXPECT_TRUE(View(window, 'SPas').IsEnabled());
    ASSERT_NE(PasswordSheet(), nullptr) << "requiring a password asks for one";
    EXPECT_EQ(PasswordSheet()->GetWindow()->GetSheetWindowParent(), window.GetWindow());
    EXPECT_EQ(Command(*PasswordSheet(), 'not!'), noErr);
    EXPECT_EQ(PasswordSheet(), nullptr);
    View(window, 'ReqP').SetValue(0);
    EXPECT_EQ(Command(window, 'ReqP'), noErr);
    EXPECT_FALSE(fPrefs.passwordRequired);
    EXPECT_FALSE(View(window, 'SPas').IsEnabled());

    EXPECT_EQ(Command(window, 'ShR0'), noErr);
    EXPECT_FALSE(fPrefs.serviceOn);
    EXPECT_FALSE(View(window, 'ReqP').IsEnabled());
}

// The sheet starts with the stored password in both fields; OK is on exactly
// while they agree, and the preferences take the password field's text.
TEST_F(PreferencesWindowTest, TheSetPasswordSheetTakesAPasswordTypedTwice) {
    fPrefs.serviceOn = true;
    fPrefs.passwordRequired = true;
    fPrefs.password = TCFString("stored");
    KavorPrefsDialog& window = Window();
    EXPECT_EQ(Command(window, 'SPas'), noErr);
    CSetPasswordDialog* sheet = PasswordSheet();
    ASSERT_NE(sheet, nullptr);
    CHIView password = View(*sheet, 'ePas'), again = View(*sheet, 'vPas'), ok = View(*sheet, 'ok  ');
    EXPECT_EQ(Text(password.GetEditText()), "stored");
    EXPECT_EQ(Text(again.GetEditText()), "stored");
    EXPECT_TRUE(ok.IsEnabled());
    EXPECT_EQ(Text(View(*sheet, 'Prmp').GetStaticText()), Text(TCFString(8101, 70)));

    // A key typed into one field turns OK off.
    TypeInto(*sheet, again, kKeyA);
    // The new letter lands at the end of the stored text, and the button follows from the key
    // alone, without a call to UpdateButtonState.
    EXPECT_EQ(Text(again.GetEditText()), "storeda");
    EXPECT_FALSE(ok.IsEnabled());
    // OK through the keyboard is refused with a beep while they differ.
    const int beeps = fBeeps.beeps;
    // Here noErr means only that the command was handled, not that the password was taken: the
    // sheet stays and the preference keeps "stored".
    EXPECT_EQ(Command(*sheet, 'ok  '), noErr);
    EXPECT_EQ(PasswordSheet(), sheet);
    EXPECT_EQ(fBeeps.beeps, beeps + 1);
    EXPECT_EQ(Text(fPrefs.password), "stored");

    struct Case {
        const char* what;
        const char* first;
        const char* second;
        bool enabled;
    };
    // Agreement is all that counts: two empty fields are as good as two equal words, and a capital
    // makes a difference.
    for (const Case& c : {Case{"one field cleared", "", "stored", false}, Case{"both cleared", "", "", true},
                          Case{"the same new text", "new secret", "new secret", true},
                          Case{"a case apart", "new secret", "New secret", false}}) {
        SCOPED_TRACE(c.what);
        password.SetEditText(TCFString(c.first));
        again.SetEditText(TCFString(c.second));
        // Setting the text types no key, so the button is brought up to date by hand.
        sheet->UpdateButtonState();
        EXPECT_EQ(ok.IsEnabled(), c.enabled);
    }
    // The last character comes from the keyboard: "new secre" plus the T key gives "new secret",
    // and that key turns OK back on. The Delete before it is another typed change, whose result
    // the next SetEditText overwrites.
    password.SetEditText(TCFString("new secret"));
    TypeInto(*sheet, again, kKeyDelete);
    again.SetEditText(TCFString("new secre"));
    TypeInto(*sheet, again, kKeyT);
    EXPECT_TRUE(ok.IsEnabled());
    EXPECT_EQ(Command(*sheet, 'ok  '), noErr);
    EXPECT_EQ(PasswordSheet(), nullptr);
    EXPECT_EQ(Text(fPrefs.password), "new secret");
    EXPECT_TRUE(fPrefs.passwordRequired);

    // Two empty fields confirm the empty password, which drops the
    // requirement.
    EXPECT_EQ(Command(window, 'SPas'), noErr);
    // The first sheet has closed, so its pointer is replaced by the new sheet's.
    sheet = PasswordSheet();
    ASSERT_NE(sheet, nullptr);
    View(*sheet, 'ePas').SetEditText(TCFString(""));
    View(*sheet, 'vPas').SetEditText(TCFString(""));
    sheet->UpdateButtonState();
    EXPECT_EQ(Command(*sheet, 'ok  '), noErr);
    EXPECT_EQ(Text(fPrefs.password), "");
    EXPECT_FALSE(fPrefs.passwordRequired);
}

TEST_F(PreferencesWindowTest, AnEmptyPasswordDropsTheRequirementAndOtherCallersAreIgnored) {
    fPrefs.serviceOn = true;
    fPrefs.passwordRequired = true;
    fPrefs.password = TCFString("old");
    KavorPrefsDialog& window = Window();
    // The pointer is no address here but carries a tag. 'Othr' is not kPasswordData, so this call
    // leaves the requirement and the password as they were.
    window.PasswordChanged(TCFString(""), reinterpret_cast<void*>(uintptr_t('Othr')));
    EXPECT_TRUE(fPrefs.passwordRequired);
    EXPECT_EQ(Text(fPrefs.password), "old");
    window.PasswordChanged(TCFString(""), reinterpret_cast<void*>(uintptr_t(KavorPrefsDialog::kPasswordData)));
    EXPECT_FALSE(fPrefs.passwordRequired);
    // The window follows at once, without UpdateSizzlevoireControls being called from here.
    EXPECT_EQ(View(window, 'ReqP').GetValue(), 0);
    EXPECT_FALSE(View(window, 'SPas').IsEnabled());
}

TEST_F(PreferencesWindowTest, SavingAtQuitIsWrittenAtOnce) {
    fPrefs.saveAtQuit = true;
    KavorPrefsDialog& window = Window();
    EXPECT_EQ(View(window, 'iSQu').GetValue(), 1);
    View(window, 'iSQu').SetValue(0);
    EXPECT_EQ(Command(window, 'iSQu'), noErr);
    EXPECT_FALSE(fPrefs.saveAtQuit);
}

// The user's data folder is a file: the action cannot go in.
TEST_F(PreferencesWindowTest, AFailedInstallBeepsAndShowsTheRealState) {
    // Made before the window, with XDG_DATA_HOME then pointed at it. No folder can be made below a
    // plain file, so the install fails.
    Touch(fHome / "data");
    setenv("XDG_DATA_HOME", (fHome / "data").c_str(), 1);
    KavorPrefsDialog& window = Window();
    View(window, 'iCMM').SetValue(1);
    // The failure stays inside the command, which reports noErr; the beep and the box going back
    // to 0 are what the user gets.
    EXPECT_EQ(Command(window, 'iCMM'), noErr);
    EXPECT_EQ(fBeeps.beeps, 1);
    EXPECT_EQ(View(window, 'iCMM').GetValue(), 0);
}

TEST_F(PreferencesWindowTest, TheConvertedItemsFolderIsShownAndChosen) {
    KavorPrefsDialog& window = Window();
    EXPECT_EQ(Text(View(window, 'Ppth').GetStaticText()), DefaultConvertedItems().string());

    // Any other folder gets the named folder inside; one of that name is
    // taken as it is.
    std::filesystem::create_directories(fHome / "media" / "Kavor Converted Items");
    fUser.folders = {(fHome / "media").string(), (fHome / "media" / "Kavor Converted Items").string()};
    EXPECT_EQ(Command(window, 'Pcpt'), noErr);
    EXPECT_EQ(Text(View(window, 'Ppth').GetStaticText()), (fHome / "media" / "Kavor Converted Items").string());
    std::filesystem::create_directories(fHome / "other" / "Kavor Converted Items");
    // Assigning replaces whatever is still queued, so this command is sure to get the folder
    // below. The path shown names the folder once: a folder already called that gets no second one
    // inside.
    fUser.folders = {(fHome / "other" / "Kavor Converted Items").string()};
    EXPECT_EQ(Command(window, 'Pcpt'), noErr);
    EXPECT_EQ(Text(View(window, 'Ppth').GetStaticText()), (fHome / "other" / "Kavor Converted Items").string());
    ASSERT_NE(fPrefs.convertedItems, nullptr);
    EXPECT_EQ(Text(fPrefs.convertedItems->GetFullPath(kCFURLPOSIXPathStyle)),
              (fHome / "other" / "Kavor Converted Items").string());
}

// A program is kept as one quoted word of a command line, a desktop entry
// as its path; None names none, and a cancel changes nothing.
TEST_F(PreferencesWindowTest, TheLabelProgramIsChosenShownAndDropped) {
    KavorPrefsDialog& window = Window();
    const std::string none = "None: New Label and Edit Label start nothing.";
    EXPECT_EQ(Text(View(window, 'Plab').GetStaticText()), none);
    const std::string program = (fHome / "the label's program").string();
    const std::string entry = (fHome / "labels.desktop").string();
    for (const std::string& path : {program, entry}) std::ofstream(path) << "#\n";
    struct Case {
        std::string chosen;
        std::string named;
    };
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
    // added and the word opened again: the label's program becomes 'the label'\''s program'. The
    // desktop entry's path gets no quotes at all.
    const Case cases[] = {
        {program, "'" + (fHome / "the label'\\''s program").string() + "'"},
        {entry, entry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        fUser.files = {c.chosen};
        EXPECT_EQ(Command(window, 'Plch'), noErr);
        EXPECT_EQ(Text(UMura::GetLabelApplication()), c.named);
        EXPECT_EQ(Text(View(window, 'Plab').GetStaticText()), c.named);
    }
    // An empty queue cancels the chooser, and the entry from the last case stays.
    fUser.files.clear();
    EXPECT_EQ(Command(window, 'Plch'), noErr);
    EXPECT_EQ(Text(UMura::GetLabelApplication()), entry);
    EXPECT_EQ(Command(window, 'Plno'), noErr);
    EXPECT_TRUE(UMura::GetLabelApplication().IsEmpty());
    EXPECT_EQ(Text(View(window, 'Plab').GetStaticText()), none);
}

TEST_F(PreferencesWindowTest, AFolderInTheTrashGivesWayToTheDefaultAndThePreferenceFollows) {
    const std::filesystem::path trashed = fHome / ".local/share/Trash/files/Kavor Converted Items";
    std::filesystem::create_directories(trashed);
    // XDG_DATA_HOME is .local/share in the private home, so this path lies in that home's Trash.
    // It is stored before the window is shown, so the window meets it as it comes up.
    fPrefs.convertedItems = std::make_unique<TFSSpec>(trashed.c_str());
    KavorPrefsDialog& window = Window();
    EXPECT_EQ(Text(View(window, 'Ppth').GetStaticText()), DefaultConvertedItems().string());
    ASSERT_NE(fPrefs.convertedItems, nullptr);
    EXPECT_EQ(Text(fPrefs.convertedItems->GetFullPath(kCFURLPOSIXPathStyle)), DefaultConvertedItems().string());
}

// The folder in use is gone, and the home can hold no folder: a file stands
// where the Documents folder would be.
TEST_F(PreferencesWindowTest, AChoiceThatLeavesNoFolderReadsAsSuch) {
    KavorPrefsDialog& window = Window();
    // Showing the window has already made the default folder below Documents, so that goes first
    // to let a file take the name.
    std::filesystem::remove_all(fHome / "Documents");
    Touch(fHome / "Documents");
    fUser.folders = {};
    // The chooser is cancelled, yet the window looks for its folder again and can have none; the
    // command still returns noErr.
    EXPECT_EQ(Command(window, 'Pcpt'), noErr);
    EXPECT_EQ(Text(View(window, 'Ppth').GetStaticText()), "?? !");
}

TEST_F(PreferencesWindowTest, CleaningNowKeepsOnlyWhatTheUserPutThere) {
    KavorPrefsDialog& window = Window();
    const std::filesystem::path folder = DefaultConvertedItems();
    // Nothing makes the folder here, because showing the window did. Of these four files only
    // notes.txt is to stay.
    for (const char* name : {"movie.m2v", "sound.aif", "part.mpg.tmp", "notes.txt"}) Touch(folder / name);
    // A folder named .tmp goes with all it holds, even mine.txt. The ordinary folder is searched
    // instead: old.m1v goes, while letter.txt stays and its folder with it.
    std::filesystem::create_directories(folder / "dvd.tmp" / "VIDEO_TS");
    Touch(folder / "dvd.tmp" / "VIDEO_TS" / "mine.txt");
    std::filesystem::create_directories(folder / "kept");
    Touch(folder / "kept" / "letter.txt");
    Touch(folder / "kept" / "old.m1v");

    // The value differs from the 2 the preferences start with, so the check sees a real change.
    View(window, 'Pcop').SetValue(5);
    EXPECT_EQ(Command(window, 'Pcop'), noErr);
    EXPECT_EQ(fPrefs.cleanWhen, 5);
    // Cleaning now does not wait for the rule.
    EXPECT_EQ(Command(window, 'Pcdl'), noErr);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        left.push_back(std::filesystem::relative(entry.path(), folder).string());
    // Directory iterators promise no order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"kept", "kept/letter.txt", "notes.txt"}));
}

TEST_F(PreferencesWindowTest, TheWindowLooksAsItsGolden) {
    // With both on, the password controls in the sharing picture are enabled.
    fPrefs.serviceOn = true;
    fPrefs.passwordRequired = true;
    KavorPrefsDialog& window = Window();
    // The folder's place differs from run to run; the picture shows a fixed one.
    View(window, 'Ppth').SetStaticText(TCFString("/home/user/Documents/Kavor Converted Items"));
    struct Tab {
        SInt32 number;
        const char* golden;
    };
    for (Tab tab : {Tab{1, "preferences-general.png"}, Tab{2, "preferences-converted-items.png"},
                    Tab{3, "preferences-sharing.png"}}) {
        View(window, 'Tabs').SetValue(tab.number);
        WindowRef macWindow = window.GetNibDialog()->GetMacWindow();
        // The tab has just changed and no loop runs to draw it, so the window is drawn before its
        // picture is taken.
        HIViewRender(HIViewGetRoot(macWindow));
        // Written into the private home, so TearDown removes it.
        std::filesystem::path picture = fHome / tab.golden;
        ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(macWindow, picture.c_str()), noErr);
        golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/ui/golden", tab.golden);
    }
}

} // namespace

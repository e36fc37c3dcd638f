// The audio information sheet over an audio disc of real sound files (made
// by sox): what it shows of the disc and of each kind of track, stepping
// through the tracks with buttons and keys in the application's own loop,
// and where the edited texts end up.
#include "src/ui/audioinfo/KavorAudioInfoDialog.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/hiview/HIView.h"
#include "carbon/windows/MacWindows.h"
#include "resources/Resources.h"
#include "src/contents/sound/CDataSound.h"
#include "src/contents/sound/CDataSoundQT.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/UDisc.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/MSF.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/LoopApplication.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Utf8.h"
#include "tests/support/ParentWindow.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr UInt16 kLeftArrowKey = 0x7B, kRightArrowKey = 0x7C;

// The view of the shown sheet, found in whichever window has it.
CHIView SheetView(OSType signature) {
    // Walks the window list and skips hidden windows, so a sheet that was made but not shown is
    // not found. Use it in steps that run while the sheet is up; for a sheet from Opened, use
    // View.
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        HIViewRef view = nullptr;
        if (IsWindowVisible(w) && HIViewFindByID(HIViewGetRoot(w), HIViewID{signature, 0}, &view) == noErr)
            return CHIView(view);
    }
    // A missing view is recorded as a failure but does not stop the test; the caller gets an empty
    // view.
    ADD_FAILURE() << "no shown view " << std::string(reinterpret_cast<const char*>(&signature), 4);
    return CHIView();
}

std::string SheetTitle() {
    // The title comes back as a reference this function must release, which it does after the text
    // has been converted. It stays null if there was no title to copy.
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(GetControlOwner(SheetView('Tabs').Get()), &title);
    std::string text = Utf8(TCFString(title));
    if (title) CFRelease(title);
    return text;
}

// The user answers a save dialog with the path, or cancels without one.
class SavingUser : public ScriptedPolicy {
public:
    OSStatus AnswerSaveFile(const SaveFileRequest&, std::string& path, bool&) override {
        if (savePath.empty()) return userCanceledErr;
        path = savePath;
        return noErr;
    }
    std::string savePath;
};

// Gives each test an empty audio disc, a scripted user and a scratch folder. A test fills the
// disc, then either reads the views of an unshown sheet through Opened and View, or plays a list
// of steps against the running sheet through Run and reads the results from the disc.
class AudioInfoTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The resources must be open before a sheet is made, since its texts and window
        // description come from the bundle.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                         &fResources),
                  noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // The process id keeps test programs running at the same time out of each other's files.
        // Tests within one process share the name, so TearDown has to remove the folder.
        fFolder = std::filesystem::temp_directory_path() / ("audioinfo-" + std::to_string(getpid()));
        std::filesystem::create_directories(fFolder);
    }
    void TearDown() override {
        // The disc and its tracks go first, while the application, the resources and the sound
        // files are still there.
        fDisc.reset();
        fApplication.reset();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        std::filesystem::remove_all(fFolder);
        ModelTest::TearDown();
    }

    // A second of a tone per file, 75 sectors.
    TFSSpec SoundFile(const std::string& name) {
        // One second is 44100 samples of 2 channels at 2 bytes, 176400 bytes, and 176400 / 2352
        // bytes per sector gives the 75 sectors. The single quotes let a file name contain spaces,
        // as "From Kept.aiff" does.
        std::string path = (fFolder / name).string();
        RunCommand("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 1 sine 440");
        return TFSSpec(path.c_str());
    }
    // The tests count on position 32000 putting each track after those already there, so the names
    // become tracks 1, 2, 3 in the order listed. A failed assertion leaves this helper but not the
    // calling test.
    void AddFiles(std::initializer_list<const char*> names) {
        for (const char* name : names)
            ASSERT_NE(UDisc::AddAudioTrack(fDisc.get(), SoundFile(name), 32000, nullptr, nullptr), nullptr) << name;
    }
    // A track whose sound the converter made from another file.
    void AddConverted(const char* name) {
        // The true flag marks the sound as made by the converter, which is what the sheet's text
        // and save button for converted tracks depend on. The content is handed to the track and
        // the track to the disc; the test deletes neither.
        auto* content = new CDataSound(true);
        TFSSpec file = SoundFile(name);
        ASSERT_EQ(content->UseFSSpec(&file, nullptr), noErr);
        fDisc->AddTrack(new CCDDATrack(content), 32000);
    }

    // A track of a film's sound, the film made by ffmpeg.
    void AddMovieSound(const char* name) {
        std::string path = (fFolder / name).string();
        int status = -1;
        // The tone is generated by ffmpeg itself, so no input file is needed. Its error output is
        // folded into the result, so that a failed run shows its reason in the assertion's
        // message.
        std::string out = RunCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=1 "
                                     "-c:a aac '" + path + "' 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
        auto* content = new CDataSoundQT;
        TFSSpec file(path.c_str());
        content->UseFSSpec(&file, nullptr);
        fDisc->AddTrack(new CCDDATrack(content), 32000);
    }

    // The sheet made and filled, for reading its views without a run.
    std::unique_ptr<KavorAudioInfoDialog> Opened(short track, short tab = KavorAudioInfoDialog::kTrackTab) {
        // The window is not shown and no loop runs, so the views hold what the setup put into
        // them. The sheet refers to fDisc, which must outlive it.
        auto dialog = std::make_unique<KavorAudioInfoDialog>();
        dialog->IKavorAudioInfoDialog(fDisc.get(), track, nullptr, tab);
        return dialog;
    }
    // Looks inside this one sheet, shown or not, so it is not confused by another sheet that
    // exists at the same time.
    static CHIView View(KavorAudioInfoDialog& dialog, OSType signature) {
        return dialog.GetNibDialog()->FindHIViewByID(signature, 0, true);
    }
    static std::string Title(KavorAudioInfoDialog& dialog) {
        CFStringRef title = nullptr;
        CopyWindowTitleAsCFString(dialog.GetNibDialog()->GetMacWindow(), &title);
        std::string text = Utf8(TCFString(title));
        if (title) CFRelease(title);
        return text;
    }

    // A shown document window for the sheet to hang on.
    CWindow* ParentWindow() { return testwindows::ShownParentWindow(fApplication.get(), 600); }
    // Hands over the steps first, because the call below does not return until the sheet has
    // ended. The last step should therefore end it, with the OK button, the cancel button or
    // Return.
    void Run(short track, std::deque<std::function<void()>> steps) {
        fApplication->steps = std::move(steps);
        KavorAudioInfoDialog::DoKavorAudioInfoDialog(fDisc.get(), track, nullptr, KavorAudioInfoDialog::kTrackTab,
                                                     ParentWindow());
    }
    static std::function<void()> Type(OSType signature, const char* text) {
        // The lambda keeps the pointer and not the characters, so the text must live until the
        // step has run. The string literals used in these tests do.
        return [=] { SheetView(signature).SetEditText(TCFString(text)); };
    }
    static std::function<void()> Press(OSType button) {
        // The button is looked up when the step runs. At the time the list is built the sheet does
        // not exist yet.
        return [=] { SheetView(button).SimulateClick(0); };
    }
    // The field gets the keyboard focus, then the key is pressed.
    static std::function<void()> KeyIn(OSType field, UInt16 key, EventModifiers modifiers) {
        return [=] {
            CHIView view = SheetView(field);
            // The key goes to whatever has the focus, so without this call the field's own
            // handling of arrows, Enter and Return would not be tested.
            SetKeyboardFocus(GetControlOwner(view.Get()), view.Get(), kControlEditTextPart);
            HeadlessPresenter::PressKey(key, modifiers);
        };
    }
    std::string TrackName(short track) { return Utf8(fDisc->NthTrack(track)->GetTrackName()); }
    // Track 0 stands for the disc itself and tracks count from 1. Kind 0 is the title and kind 1
    // the artist.
    std::string CDText(short track, long kind) { return Utf8(fDisc->GetCDTextInfo(track, kind)); }

    short fResources = -1;
    SavingUser fUser;
    AlertRecorder fAlerts;
    std::unique_ptr<LoopApplication> fApplication;
    std::filesystem::path fFolder;
    std::unique_ptr<CAudioDisc> fDisc = std::make_unique<CAudioDisc>();
};

TEST_F(AudioInfoTest, TheTrackTabShowsTheTrackAndTheDiscTabTheDisc) {
    AddFiles({"Morning.aiff", "Evening.aiff"});
    fDisc->SetCDTextInfo(0, 0, TCFString("Album"));
    fDisc->SetCDTextInfo(0, 1, TCFString("Band"));
    // Just the second track gets an artist of its own, so "Singer" in its field shows that the
    // track's text is read and not the disc's "Band".
    fDisc->SetCDTextInfo(2, 1, TCFString("Singer"));

    auto dialog = Opened(2);
    EXPECT_EQ(Title(*dialog), "Track 2");
    // No title was set for this track, so the field shows the file's name without its extension.
    EXPECT_EQ(Utf8(View(*dialog, 'Ttit').GetEditText()), "Evening");
    EXPECT_EQ(Utf8(View(*dialog, 'Tart').GetEditText()), "Singer");
    // Minutes, seconds and frames: 75 sectors at 75 per second are one second and no frames left
    // over.
    EXPECT_EQ(Utf8(View(*dialog, 'Tlen').GetStaticText()), "00:01:00");
    EXPECT_EQ(Utf8(View(*dialog, 'Atit').GetEditText()), "Album");
    EXPECT_EQ(Utf8(View(*dialog, 'Aart').GetEditText()), "Band");
    // The expected length is computed from the disc and not written out, so the test checks that
    // the sheet shows the disc's own total.
    EXPECT_EQ(Utf8(View(*dialog, 'Alen').GetStaticText()), Utf8(SectorsToTime(fDisc->CalcDiscSize(true, false), true)));
    EXPECT_EQ(Utf8(View(*dialog, 'Twhe').GetStaticText()), (fFolder / "Evening.aiff").string());
    EXPECT_TRUE(View(*dialog, '---R').IsVisible());

    // The new sheet is made before the assignment destroys the old one, so for a moment both exist
    // on the same disc.
    dialog = Opened(1, KavorAudioInfoDialog::kDiscTab);
    EXPECT_EQ(Title(*dialog), "Audio Disc");
    EXPECT_FALSE(View(*dialog, '---R').IsVisible());
    EXPECT_FALSE(View(*dialog, 'L---').IsVisible());
}

TEST_F(AudioInfoTest, EachKindOfTrackShowsItsOwnSource) {
    AddFiles({"Plain.aiff"});
    AddConverted("Converted.aiff");
    AddMovieSound("Film.m4a");
    // A converted track hides the path and offers to save, while a plain file and a film's sound
    // show the path and offer no saving. The file name is null where no path is shown.
    struct Case {
        short track;
        bool where, path, converted, save;
        const char* file;
    } cases[] = {
        {1, true, true, false, false, "Plain.aiff"},
        {2, true, false, true, true, nullptr},
        {3, true, true, false, false, "Film.m4a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        auto dialog = Opened(c.track);
        // 'TwhE' and 'Twhe' are two different views whose signatures differ just in the case of
        // the last letter. The first is visible for each kind of track here, the second only
        // together with a path.
        EXPECT_EQ(View(*dialog, 'TwhE').IsVisible(), c.where);
        EXPECT_EQ(View(*dialog, 'Twhe').IsVisible(), c.path);
        EXPECT_EQ(View(*dialog, 'TdsC').IsVisible(), c.converted);
        EXPECT_EQ(View(*dialog, 'TsvA').IsVisible(), c.save);
        if (c.file) {
            EXPECT_EQ(Utf8(View(*dialog, 'Twhe').GetStaticText()), (fFolder / c.file).string());
        }
        EXPECT_FALSE(View(*dialog, 'TonC').IsVisible());
        EXPECT_FALSE(View(*dialog, 'Tdtt').IsVisible());
        EXPECT_FALSE(View(*dialog, 'TnoT').IsVisible());
    }
}

TEST_F(AudioInfoTest, ADiscWithoutTracksSaysSo) {
    // Track 1 is asked for although the disc has none. The sheet must still open, with the title
    // and artist fields hidden and both step buttons inactive.
    auto dialog = Opened(1);
    EXPECT_EQ(Title(*dialog), "No Tracks");
    EXPECT_TRUE(View(*dialog, 'TnoT').IsVisible());
    EXPECT_FALSE(View(*dialog, 'Ttit').IsVisible());
    EXPECT_FALSE(View(*dialog, 'Tart').IsVisible());
    EXPECT_FALSE(View(*dialog, '---R').IsActive());
    EXPECT_FALSE(View(*dialog, 'L---').IsActive());
}

TEST_F(AudioInfoTest, TheStepButtonsAreActiveOnlyWhereThereIsATrackToStepTo) {
    AddFiles({"A.aiff", "B.aiff", "C.aiff"});
    // The first track has no previous one and the last, 3 of 3, has no next one; the middle track
    // has both.
    struct Case {
        short track;
        bool previous, next;
    } cases[] = {{1, false, true}, {2, true, true}, {3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        auto dialog = Opened(c.track);
        EXPECT_EQ(View(*dialog, 'L---').IsActive(), c.previous);
        EXPECT_EQ(View(*dialog, '---R').IsActive(), c.next);
    }
}

TEST_F(AudioInfoTest, SteppingPastEitherEndBeepsAndStays) {
    AddFiles({"A.aiff", "B.aiff"});
    struct Case {
        short track;
        OSType command;
    } cases[] = {{2, '---R'}, {1, 'L---'}};
    // The command is sent straight to the handler, because at either end the matching button is
    // inactive. This covers the handler's own check of the range.
    for (const Case& c : cases) {
        auto dialog = Opened(c.track);
        // The beep count runs on through the process, so the test compares it with the value from
        // just before.
        const UInt32 beeps = HeadlessPresenter::BeepCount();
        HICommand command{};
        command.commandID = c.command;
        // A refused step still counts as handled and gives noErr; the beep and the unchanged track
        // are the signs of the refusal.
        EXPECT_EQ(dialog->ProcessHICommand(command, nullptr, nullptr), noErr);
        EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
        EXPECT_EQ(dialog->GetCurrentTrack(), c.track);
    }
}

// A click on the tab (1 the disc, 2 the track).
std::function<void()> ClickTab(ControlPartCode tab) {
    return [=] { HIViewSimulateClick(SheetView('Tabs').Get(), tab, 0, nullptr); };
}

TEST_F(AudioInfoTest, TheDiscTabHidesTheStepButtonsAndNamesTheDisc) {
    AddFiles({"A.aiff", "B.aiff"});
    std::vector<std::string> shown;
    // Notes the title and whether the next button is visible in one string, so that each state of
    // the sheet is a single entry in the list.
    auto note = [&] { shown.push_back(SheetTitle() + (SheetView('---R').IsVisible() ? " +steps" : "")); };
    // Going to the disc tab and back must not lose the current track: the second note has to say
    // Track 1 again, with the step buttons visible.
    Run(1, {ClickTab(1), note, ClickTab(2), note, Press('not!')});
    EXPECT_EQ(shown, (std::vector<std::string>{"Audio Disc", "Track 1 +steps"}));
}

TEST_F(AudioInfoTest, TitlesAndArtistsBecomeCDTextAndTrackTitles) {
    AddFiles({"A.aiff", "B.aiff"});
    std::string shownAfterNext;
    // The next button saves the fields of track 1 and then loads track 2, whose title is still "B"
    // from its file. OK saves what was typed after that, so the two tracks are written at
    // different moments.
    Run(1, {Type('Atit', "Album"), Type('Aart', "Band"), Type('Ttit', "First"), Type('Tart', "Singer"),
            Press('---R'), [&] { shownAfterNext = SheetTitle() + "/" + Utf8(SheetView('Ttit').GetEditText()); },
            Type('Ttit', "Second"), Press('ok  ')});
    EXPECT_EQ(shownAfterNext, "Track 2/B");
    EXPECT_EQ(CDText(0, 0), "Album");
    EXPECT_EQ(CDText(0, 1), "Band");
    EXPECT_EQ(TrackName(1), "First");
    // One title field feeds two places, the track's name and its CD text, and they have to agree.
    EXPECT_EQ(CDText(1, 0), "First");
    EXPECT_EQ(CDText(1, 1), "Singer");
    EXPECT_EQ(TrackName(2), "Second");
    // The disc's name is built from both of its fields, the artist first: "Band" and "Album" give
    // "Band - Album".
    EXPECT_EQ(Utf8(fDisc->GetDiscName()), "Band - Album");
}

TEST_F(AudioInfoTest, CancelKeepsOnlyWhatSteppingSaved) {
    AddFiles({"A.aiff", "B.aiff"});
    // Stepping writes "First" to track 1 before the cancel. "Second" and "Album" are typed after
    // the step, so the cancel drops them and track 2 keeps the name "B".
    Run(1, {Type('Ttit', "First"), Press('---R'), Type('Ttit', "Second"), Type('Atit', "Album"), Press('not!')});
    EXPECT_EQ(TrackName(1), "First");
    EXPECT_EQ(TrackName(2), "B");
    EXPECT_NE(CDText(0, 0), "Album");
}

TEST_F(AudioInfoTest, CommandArrowsInTheFieldsSaveAndStep) {
    AddFiles({"A.aiff", "B.aiff", "C.aiff"});
    std::vector<std::string> shown;
    auto note = [&] { shown.push_back(SheetTitle()); };
    UInt32 beeps = 0;
    // From track 1 the keys lead to 2, 3, back to 2 and on to 3, where one more right arrow has
    // nowhere to go. The beep count is taken just before that last key, so the check after it sees
    // the one beep, and the title noted is still Track 3.
    Run(1, {Type('Ttit', "First"), KeyIn('Ttit', kRightArrowKey, cmdKey), note,
            Type('Tart', "Second singer"), KeyIn('Tart', kRightArrowKey, cmdKey), note,
            KeyIn('Ttit', kLeftArrowKey, cmdKey), note,
            KeyIn('Ttit', kRightArrowKey, cmdKey), [&] { beeps = HeadlessPresenter::BeepCount(); },
            KeyIn('Ttit', kRightArrowKey, cmdKey), note,
            [&] { EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1) << "next on the last track"; },
            Press('not!')});
    EXPECT_EQ(shown, (std::vector<std::string>{"Track 2", "Track 3", "Track 2", "Track 3"}));
    EXPECT_EQ(TrackName(1), "First");
    // The artist was typed while track 2 was shown, and the arrow pressed in that field saved it
    // to track 2 before stepping on.
    EXPECT_EQ(CDText(2, 1), "Second singer");
}

TEST_F(AudioInfoTest, PlainArrowsInAFieldStayInTheField) {
    AddFiles({"A.aiff", "B.aiff"});
    std::string shown;
    // Without Command the arrow belongs to the text field and moves the insertion point, so the
    // sheet must stay on its track.
    Run(1, {KeyIn('Ttit', kRightArrowKey, 0), [&] { shown = SheetTitle(); }, Press('not!')});
    EXPECT_EQ(shown, "Track 1");
}

TEST_F(AudioInfoTest, SavingWithoutASoundFileTrackBeeps) {
    auto empty = Opened(1);
    const UInt32 beeps = HeadlessPresenter::BeepCount();
    // The disc is empty and the method is called directly, as the save button is meant for
    // converted tracks. The call must beep and do without a save dialog.
    empty->DoSaveAsQTConverted();
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
}

// A track still named after its converted file follows the file to its new
// name; a title the user gave stays.
TEST_F(AudioInfoTest, SavingAConvertedSoundRenamesATrackNamedAfterItsFile) {
    // In the first case nothing is typed, so the track is still called "From Kept" after its file
    // and becomes "Kept" when saved as Kept.aiff. In the second the typed title no longer matches
    // the file, so saving as Other.aiff leaves it alone.
    struct Case {
        const char* typed;
        const char* savedAs;
        const char* name;
    } cases[] = {
        {nullptr, "Kept.aiff", "Kept"},
        {"My title", "Other.aiff", "My title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedAs);
        // A new disc makes the converted sound track 1 in both cases. No sheet is open at this
        // point, so none still refers to the old disc.
        fDisc = std::make_unique<CAudioDisc>();
        AddConverted((std::string("From ") + c.savedAs).c_str());
        // The save dialog reads this path when the save button is pressed during the run, so it
        // has to be set before Run. Left empty, it would mean a cancelled dialog.
        fUser.savePath = (fFolder / c.savedAs).string();
        std::deque<std::function<void()>> steps;
        if (c.typed) steps.push_back(Type('Ttit', c.typed));
        steps.push_back(Press('TsvA'));
        std::string shown;
        steps.push_back([&] { shown = Utf8(SheetView('Ttit').GetEditText()); });
        // The sheet is cancelled on purpose. The names checked below must still be on the disc,
        // which shows that saving the sound also saved the typed title, as stepping does.
        steps.push_back(Press('not!'));
        Run(1, std::move(steps));
        EXPECT_EQ(shown, c.name);
        EXPECT_EQ(TrackName(1), c.name);
        // The name alone could change without any file being written, so the file is looked for as
        // well.
        EXPECT_TRUE(std::filesystem::exists(fFolder / c.savedAs));
    }
}

// A converted track shows no path, so the sheet is the same on every machine.
TEST_F(AudioInfoTest, TheTrackTabLooksAsItsGolden) {
    // The plain track comes first so that the converted one is track 2 of 2. The picture thus has
    // an active previous button and an inactive next button.
    AddFiles({"Overture.aiff"});
    AddConverted("Sunrise.aiff");
    fDisc->SetCDTextInfo(2, 1, TCFString("The Morning Band"));
    auto dialog = Opened(2);
    WindowRef window = dialog->GetNibDialog()->GetMacWindow();
    // Opened leaves the window hidden, so it is shown and drawn before its picture is taken. The
    // picture goes into the scratch folder and is removed with it.
    ShowWindow(window);
    HIViewRender(HIViewGetRoot(window));
    std::filesystem::path picture = fFolder / "audio-info.png";
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window, picture.c_str()), noErr);
    golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/ui/golden", "audio-info.png");
}

// Enter steps on, as the next button does; Return is the sheet's OK.
TEST_F(AudioInfoTest, EnterInAFieldStepsOnAndReturnEndsTheSheet) {
    AddFiles({"A.aiff", "B.aiff"});
    std::string shown;
    // Keypad Enter and Return have different key codes and different jobs. Enter saves "First" and
    // moves to track 2; Return then saves "Second" and closes the sheet, as the OK button would.
    Run(1, {Type('Ttit', "First"), KeyIn('Ttit', kVK_ANSI_KeypadEnter, 0), [&] { shown = SheetTitle(); },
            Type('Ttit', "Second"), KeyIn('Ttit', kVK_Return, 0)});
    EXPECT_EQ(shown, "Track 2");
    EXPECT_EQ(TrackName(1), "First");
    EXPECT_EQ(TrackName(2), "Second");
    // Return is the last step. Had it not closed the sheet, the loop would have run out of steps
    // and set this flag.
    EXPECT_FALSE(fApplication->ranDry) << "Return ended the sheet itself";
}

} // namespace

// The application's side of the scripting suite: which events need the
// document, the busy rule, the application's properties, the open and print
// events and making a disc of a kind.
#include "tests/app/ScriptingFixture.h"

#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "src/app/controllers/CZ5CopyPane.h"
#include "src/app/scripting/KavorSuite.h"
#include "src/disc/CDisc.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/recordersettings/CRecorderSettingsDialog.h"
#include "tests/support/ScratchFolderTest.h"

#include <filesystem>
#include <fstream>

using namespace scripting;

namespace {

// The window comes straight from the toolbox, with no object of the program around it, and starts
// hidden. The caller shows it where needed and disposes of it.
WindowRef NewWindowOfClass(WindowClass windowClass) {
    Rect bounds{100, 100, 200, 300};
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(windowClass, kWindowNoAttributes, &bounds, &window), noErr);
    return window;
}

} // namespace

TEST_F(ScriptingTest, EventsOnTheDiscNeedTheDocument) {
    Start();
    ASSERT_EQ(gDoc, nullptr);
    // All five are sent without parameters. They are refused for the missing document, before any
    // lack of parameters could matter.
    for (AEEventID id : {'aTrk', 'addD', 'wrIt', 'RDsc', 'EndB'})
        EXPECT_EQ(SendSuite(id), -10008) << std::string(reinterpret_cast<const char*>(&id), 4);
    // Reading is refused as well: the disc object itself cannot be had, and neither can a property
    // reached through it.
    EXPECT_EQ(Get('cDsc'), -10008);
    EXPECT_EQ(Get('pnam', true), -10008);
    StartWithDocument();
    // The same event now passes, so the refusal above came from the missing document and not from
    // the event.
    EXPECT_EQ(SendSuite('aTrk'), noErr);
    EXPECT_EQ(Get('cDsc'), noErr);
}

TEST_F(ScriptingTest, AnOpenEventOfThreeFilesIsOneOpeningAndAPrintEventNone) {
    NotingDocument& document = StartNoting();
    std::vector<std::string> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        files.push_back((fHome / name).string());
        std::ofstream(files.back()) << name;
    }
    AppleEvent open = NewEvent(kCoreEventClass, kAEOpenDocuments);
    PutFiles(&open, keyDirectObject, files);
    EXPECT_EQ(Send(open), noErr);
    // The three files have to reach the document as one list; a single entry of 3 rules out three
    // openings of one file each.
    ASSERT_EQ(document.openedLists.size(), 1u);
    EXPECT_EQ(document.openedLists[0], 3u);
    // The flag that marks an opening in progress has to be down again once the event has been
    // answered.
    EXPECT_FALSE(fApplication->IsOpeningDocuments());

    AppleEvent print = NewEvent(kCoreEventClass, kAEPrintDocuments);
    PutFiles(&print, keyDirectObject, files);
    EXPECT_EQ(Send(print), noErr);
    // The count is still 1: the print event is answered with noErr but hands no files to the
    // document.
    EXPECT_EQ(document.openedLists.size(), 1u);
}

TEST_F(ScriptingTest, TheServerModeFlagOfScriptsMovesNothingElse) {
    CRiduDORURDoc& document = StartWithDocument();
    // The window's state and the menu are taken before the flag is set, so that the checks below
    // compare with what was there and not with a fixed expectation.
    bool visible = IsWindowVisible(MainWindow());
    MenuRef firstMenu = GetMenuHandle(128);
    ASSERT_EQ(Get('srvM'), noErr);
    EXPECT_FALSE(Answer<Boolean>(typeBoolean));
    EXPECT_EQ(SetBool('srvM', false, true), noErr);
    ASSERT_EQ(Get('srvM'), noErr);
    EXPECT_TRUE(Answer<Boolean>(typeBoolean));
    // The flag that scripts set and gServerMode are separate. Setting the first must not hide the
    // window, change the menus or replace the document.
    EXPECT_FALSE(gServerMode);
    EXPECT_EQ(IsWindowVisible(MainWindow()), visible);
    EXPECT_EQ(GetMenuHandle(128), firstMenu);
    EXPECT_EQ(gDoc, &document);
    EXPECT_EQ(SetBool('srvM', false, false), noErr);
}

TEST_F(ScriptingTest, TheUserInteractionLevelReadsAsSet) {
    StartWithDocument();
    for (FourCharCode level : {'AUi2', 'AUi1'}) {
        // SetCode would address the disc, and this property is the application's, so Set is called
        // with ofDisc false.
        EXPECT_EQ(Set('AUia', false, typeEnumerated, &level, sizeof level), noErr);
        ASSERT_EQ(Get('AUia'), noErr);
        EXPECT_EQ(Answer<FourCharCode>('AUia'), level);
        // Of the two levels only 'AUi1' allows interaction. With 'AUi2' sent first, the global has
        // to go to false and then to true.
        EXPECT_EQ(gUserInteractionAllowed, level == 'AUi1');
    }
}

// The three steps: a modal window on top refuses (unless it is the recorder
// settings dialog), a window not the program's own in front refuses, and a
// sheet in front refuses in any case; a help tag does not.
TEST_F(ScriptingTest, TheProgramTakesEventsOnlyWithItsOwnWindowOrAHelpTagInFront) {
    StartWithDocument();
    EXPECT_TRUE(CanHandleEvent());
    struct Case {
        WindowClass windowClass;
        bool takes;
    };
    // The document window is refused because it was made by the toolbox alone and is not one of
    // the program's own. Both classes of sheet are refused, while the help tag is let through.
    for (Case c : {Case{kHelpWindowClass, true}, Case{kDocumentWindowClass, false},
                   Case{kSheetWindowClass, false}, Case{kSheetAlertWindowClass, false}}) {
        WindowRef window = NewWindowOfClass(c.windowClass);
        ShowWindow(window);
        SelectWindow(window);
        EXPECT_EQ(CanHandleEvent(), c.takes) << c.windowClass;
        // Each window goes before the next round, so that the following one is judged alone; the
        // check after the loop shows that nothing lingers.
        DisposeWindow(window);
    }
    EXPECT_TRUE(CanHandleEvent());
}

TEST_F(ScriptingTest, UnderASheetEveryEventButGetDataIsRefusedAndTheProgramReadsBusy) {
    StartWithDocument();
    WindowRef sheet = NewWindowOfClass(kSheetWindowClass);
    // The sheet is attached to the main window, which stays open beneath it, as it would be when
    // the program asks the user something.
    ASSERT_EQ(ShowSheetWindow(sheet, MainWindow()), noErr);
    std::string file = (fHome / "a.txt").string();
    std::ofstream(file) << "a";
    AppleEvent add = NewEvent('ZAv3', 'addD');
    PutFiles(&add, keyAEFile, {file});
    // The event is complete and its file exists, so -11004 can only come from the busy rule.
    EXPECT_EQ(Send(add), -11004);
    EXPECT_EQ(SendSuite('wrIt'), -11004);
    // Get data still passes under a sheet. A script can thus poll 'Busy' and wait until the sheet
    // has gone.
    ASSERT_EQ(Get('Busy'), noErr);
    EXPECT_TRUE(Answer<Boolean>(typeBoolean));
    // The sheet is taken off its parent before the window is disposed of. 'Busy' then has to read
    // false with no further event.
    HideSheetWindow(sheet);
    DisposeWindow(sheet);
    ASSERT_EQ(Get('Busy'), noErr);
    EXPECT_FALSE(Answer<Boolean>(typeBoolean));
}

// While the document writes, nothing may change the disc the writer reads.
TEST_F(ScriptingTest, WhileTheDocumentWritesEventsThatChangeTheDiscAreRefused) {
    NotingDocument& document = StartNoting();
    // Set by hand, since the noting document never writes; the program sees a running write
    // through IsWriting.
    document.writing = true;
    std::string file = (fHome / "a.txt").string();
    std::ofstream(file) << "a";
    AppleEvent add = NewEvent('ZAv3', 'addD');
    PutFiles(&add, keyAEFile, {file});
    EXPECT_EQ(Send(add), -11004);
    // 'addS' is sent without its sound regions. An idle program answers errAEDescNotFound to that,
    // so -11004 here shows that the busy rule comes before the parameters are read.
    for (AEEventID id : {'wrIt', 'RDsc', 'addS'})
        EXPECT_EQ(SendSuite(id), -11004) << std::string(reinterpret_cast<const char*>(&id), 4);
    AppleEvent make = NewEvent(kAECoreSuite, kAECreateElement);
    PutCode(&make, keyAEObjectClass, typeType, 'dMFF');
    EXPECT_EQ(Send(make), -11004);
    // A save that names the disc is refused too, although it comes from the core suite and not the
    // program's own.
    AppleEvent save = NewEvent(kAECoreSuite, kAESave);
    AEDesc disc = Property('cDsc');
    EXPECT_EQ(AEPutParamDesc(&save, keyDirectObject, &disc), noErr);
    AEDisposeDesc(&disc);
    EXPECT_EQ(Send(save), -11004);
    // Sets are refused on the disc and on the application alike, as the next line shows with
    // 'simM'.
    EXPECT_EQ(SetBool('ApVN', true, true), -11004);
    EXPECT_EQ(SetBool('simM', false, true), -11004);
    ASSERT_EQ(Get('Busy'), noErr);
    EXPECT_TRUE(Answer<Boolean>(typeBoolean));
    // The error numbers alone would not prove it: empty lists show that no refused event reached
    // the document, neither to write nor to open.
    EXPECT_TRUE(document.written.empty());
    EXPECT_TRUE(document.openedLists.empty());
    // Reading the status still has to work during a write, since that is how a script follows it.
    ASSERT_EQ(Get('sCod', true), noErr);
}

TEST_F(ScriptingTest, MakingAKindSwitchesTheDiscAndAnswersTheDiscObject) {
    CRiduDORURDoc& document = StartWithDocument();
    AppleEvent make = NewEvent(kAECoreSuite, kAECreateElement);
    PutCode(&make, keyAEObjectClass, typeType, 'dMFF');
    ASSERT_EQ(Send(make), noErr);
    // The disc type is what tells the kinds apart: 13 for 'dMFF' here, then 18 for 'dVCD', 15 for
    // 'dCPY' and 6 for 'dCDA'.
    EXPECT_EQ(document.GetDiscType(), 13);
    AEDesc answer;
    ASSERT_EQ(AEGetParamDesc(&fReply, keyDirectObject, typeWildCard, &answer), noErr);
    AEDesc token;
    // The reply holds an object specifier, not the object. Resolving it as a script's next event
    // would has to lead back to the same CDiscAE the document owns. The token and the answer are
    // separate descriptors and both are disposed of.
    ASSERT_EQ(AEResolve(&answer, kAEIDoMinimum, &token), noErr);
    EXPECT_EQ(CAppleEventObject::TokenToPtr(&token), document.GetDiscAE());
    AEDisposeDesc(&token);
    AEDisposeDesc(&answer);
    // The video disc.
    AppleEvent video = NewEvent(kAECoreSuite, kAECreateElement);
    PutCode(&video, keyAEObjectClass, typeType, 'dVCD');
    EXPECT_EQ(Send(video), noErr);
    EXPECT_EQ(document.GetDiscType(), 18);
    // A disc copy shows its own pane.
    AppleEvent copy = NewEvent(kAECoreSuite, kAECreateElement);
    PutCode(&copy, keyAEObjectClass, typeType, 'dCPY');
    EXPECT_EQ(Send(copy), noErr);
    EXPECT_EQ(document.GetDiscType(), 15);
    EXPECT_NE(dynamic_cast<CZ5CopyPane*>(document.GetCurrentContentPane()), nullptr);
    AppleEvent audio = NewEvent(kAECoreSuite, kAECreateElement);
    PutCode(&audio, keyAEObjectClass, typeType, 'dCDA');
    EXPECT_EQ(Send(audio), noErr);
    EXPECT_EQ(document.GetDiscType(), 6);
}

TEST_F(ScriptingTest, TheDiscIsTheApplicationsOneDiscElement) {
    // Sends a count event and reads the number from its reply. The null direct object stands for
    // the application as the container in which discs are counted.
    auto countDiscs = [this] {
        AppleEvent count = NewEvent(kAECoreSuite, kAECountElements);
        Put(&count, keyDirectObject, typeNull, nullptr, 0);
        PutCode(&count, keyAEObjectClass, typeType, 'Disc');
        EXPECT_EQ(Send(count), noErr);
        return Answer<SInt32>(typeSInt32);
    };
    Start();
    // Without a document the count is 0 and not an error, unlike reading 'cDsc', which is refused
    // then.
    EXPECT_EQ(countDiscs(), 0);
    CRiduDORURDoc& document = StartWithDocument();
    EXPECT_EQ(countDiscs(), 1);
    EXPECT_NE(document.GetDiscAE(), nullptr);
}

TEST_F(ScriptingTest, WithoutARecorderMediaInfoIsMinusTwoAndABlankDiscCannotBeRequested) {
    StartWithDocument();
    ASSERT_EQ(Get('mInf'), noErr);
    EXPECT_EQ(Answer<SInt32>(typeSInt32), -2);
    EXPECT_EQ(SendSuite('RDsc'), -11003);
    // A refused request must leave no mark. Otherwise the next write would keep the stored
    // close-disc choice as if a blank disc had been asked for.
    EXPECT_FALSE(gDoc->GetDiscAE()->BlankDiscRequested());
}

TEST_F(ScriptingTest, PartsNotInThisProgramAreRefused) {
    StartWithDocument();
    std::string file = (fHome / "a.aiff").string();
    std::ofstream(file) << "a";
    // A file that holds no sound is refused as a track.
    AppleEvent audio = NewEvent('ZAv3', 'addD');
    PutFiles(&audio, keyAEFile, {file});
    PutCode(&audio, 'audF', typeEnumerated, 'kAsA');
    EXPECT_EQ(Send(audio), paramErr);
    // The refusal must not leave a half-made track behind.
    EXPECT_EQ(gDoc->GetDisc()->GetNumTracks(), 0);
    // A file that holds no volume is not mounted.
    AppleEvent mount = NewEvent('ZAv3', 'mntI');
    PutFiles(&mount, keyDirectObject, {file});
    EXPECT_NE(Send(mount), noErr);
    // losetup -j lists the loop devices backed by the file. Empty output shows that the failed
    // mount left no device attached.
    EXPECT_EQ(RunCommand("losetup -n -j '" + file + "'"), "");
    // A comparison needs both of its items.
    AppleEvent compare = NewEvent('ZAv3', 'CmpF');
    EXPECT_EQ(Send(compare), errAEDescNotFound);
    // Sound regions are read before anything else: none given is a missing parameter.
    EXPECT_EQ(SendSuite('addS'), errAEDescNotFound);
}

TEST_F(ScriptingTest, AnOpenApplicationEventMaySetTheServerModeFlagOfScripts) {
    StartWithDocument();
    // True comes first and false last, so the flag is seen to go both ways and ends switched off.
    for (bool value : {true, false}) {
        AppleEvent open = NewEvent(kCoreEventClass, kAEOpenApplication);
        PutBool(&open, 'srVR', value);
        EXPECT_EQ(Send(open), noErr);
        EXPECT_EQ(CRiduDORURApp::GetFakeServerMode(), value);
    }
    EXPECT_FALSE(gServerMode);
}

// Only the recorder settings dialog may stand modal on top while scripts
// drive the program.
TEST_F(ScriptingTest, AModalWindowOnTopRefusesEventsUnlessItIsTheRecorderSettings) {
    StartWithDocument();
    for (bool settings : {false, true}) {
        // The first round puts up a plain director and the second the recorder settings.
        // Everything after this line is the same for both, so the class of the director alone
        // decides the outcome.
        CDirector* director = settings ? new CRecorderSettingsDialog : new CDirector;
        director->IDirector(fApplication.get());
        auto* window = new CWindow;
        window->IWindowFromRef(NewWindowOfClass(kMovableModalWindowClass), false, gDesktop, director);
        director->SetWindow(window);
        // The window is made modal before it is brought to the front, so that it is the modal
        // window on top when the events arrive.
        window->SetModal(true);
        window->Select();
        EXPECT_EQ(CanHandleEvent(), settings);
        EXPECT_EQ(SendSuite('EndB'), settings ? noErr : -11004);
        ASSERT_EQ(Get('Busy'), noErr);
        // 'Busy' is the opposite of taking events: true under the plain modal window, false under
        // the recorder settings.
        EXPECT_EQ(bool(Answer<Boolean>(typeBoolean)), !settings);
        // Closing inside the loop takes the modal window away; left open, it would still be there
        // in the second round.
        EXPECT_TRUE(director->Close(false));
        EXPECT_TRUE(CanHandleEvent());
    }
}

namespace {

// The device copy's properties need a device copy; with no device chosen
// its range cannot be set.
TEST_F(ScriptingTest, TheDeviceCopyKindMakesADeviceCopyWhoseRangeNeedsADevice) {
    CRiduDORURDoc& document = StartWithDocument();
    const SInt32 megabytes = 4096;
    // Set twice with the same value and the same error but for different reasons: here the disc is
    // of another kind, and at the end of the test it is a device copy with no device chosen.
    EXPECT_EQ(Set('mByt', true, typeSInt32, &megabytes, sizeof megabytes), paramErr) << "not a device copy";
    AppleEvent make = NewEvent(kAECoreSuite, kAECreateElement);
    PutCode(&make, keyAEObjectClass, typeType, 'dSCS');
    ASSERT_EQ(Send(make), noErr);
    EXPECT_EQ(document.GetDiscType(), 11);
    ASSERT_EQ(Get('cBlk', true), noErr);
    EXPECT_EQ(Answer<SInt32>(typeSInt32), 0);
    EXPECT_EQ(Set('mByt', true, typeSInt32, &megabytes, sizeof megabytes), paramErr);
}

} // namespace

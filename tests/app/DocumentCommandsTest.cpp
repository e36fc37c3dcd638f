// The document's commands: the main window's buttons mapped to menu
// commands, the formats drawer's two ways in, the Delete key and the menus.
#include "src/app/drawer/CFormatsDrawer.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/contents/raw/CDataRawDisk.h"
#include "src/contents/sound/CDataAudioDiscSegment.h"
#include "src/disc/CDisc.h"
#include "src/disc/kinds/CCDROMSCSICopyDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/images/CDemoRecorder.h"
#include "carbon/HeadlessPresenter.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"
#include "carbon/windows/MacWindows.h"
#include "tests/support/DocumentFixture.h"
#include "carbon/events/Events.h"
#include "src/foundation/core/LException.h"
#include "tests/support/AlertRecorder.h"

#include <fstream>

#include <vector>

namespace {

// Keeps the commands it is given instead of carrying them out, and can do
// without its controller so that the buttons' commands reach it.
class RecordingDocument : public CRiduDORURDoc {
public:
    void DoCommand(long command) override {
        if (fRecording) {
            commands.push_back(command);
            return;
        }
        CRiduDORURDoc::DoCommand(command);
    }
    void Record(bool on) {
        fRecording = on;
        std::swap(fController, fSavedController);
    }
    void SetWriting(bool writing) { fWriting = writing; }
    std::vector<long> commands;

private:
    bool fRecording = false;
    CZ5UIController* fSavedController = nullptr;
};

bool Enabled(long command) {
    short menuID = 0;
    MenuRef menu = nullptr;
    short item = 0;
    gBartender->FindMenuItem(command, &menuID, &menu, &item);
    return menu && IsMenuItemEnabled(menu, MenuItemIndex(item));
}

OSStatus Press(CRiduDORURDoc& document, UInt32 id) {
    HICommand command{};
    command.commandID = id;
    return document.ProcessHICommand(command, nullptr, nullptr);
}

TEST_F(DocumentTest, EachButtonSendsItsMenuCommand) {
    auto& document = StartWithDocumentOf<RecordingDocument>();
    struct {
        UInt32 button;
        long command;
    } const kMap[] = {
        {'6Hlp', 8201},  {'6Fmt', '6Fmt'}, {'6Rec', 25001}, {'6Abo', 25087}, {'6Ab2', 25087}, {'6NuD', 25072},
        {'6NuF', 25072}, {'6Add', 25006},  {'6Rmv', 25007}, {'6Imp', 8209},  {'6Exp', 25079}, {'6FRw', 25057},
        {'6Ply', 25009}, {'6Pau', 25009},  {'6FFw', 25056}, {'6Stp', 25013}, {'6Tim', 8210},
    };
    document.Record(true);
    for (const auto& entry : kMap) {
        document.commands.clear();
        EXPECT_EQ(Press(document, entry.button), noErr);
        EXPECT_EQ(document.commands, std::vector<long>{entry.command}) << entry.command;
    }
    document.commands.clear();
    EXPECT_EQ(Press(document, 'zzzz'), eventNotHandledErr);
    EXPECT_TRUE(document.commands.empty());
    document.Record(false);
}

// The Format menu's command and the window's button open and close one
// drawer, and the window shows the button of the other state.
TEST_F(DocumentTest, TheDrawerCommandAndTheDrawerButtonToggleOneDrawer) {
    CRiduDORURDoc& document = StartWithDocument();
    CFormatsDrawer* drawer = document.GetFormatsDrawer();
    ASSERT_NE(drawer, nullptr);
    bool open = drawer->IsDrawerOpen();
    document.DoCommand(25098);
    EXPECT_EQ(drawer->IsDrawerOpen(), !open);
    EXPECT_EQ(document.GetKavor6Control('6CFm').IsVisible(), !open);
    EXPECT_EQ(Press(document, '6Fmt'), noErr);
    EXPECT_EQ(drawer->IsDrawerOpen(), open);
    EXPECT_EQ(document.GetKavor6Control('6Fmt').IsVisible(), !open);
}

// Command-Option-Delete gives the current type a new, empty disc; Delete
// does nothing at all while a write runs.
TEST_F(DocumentTest, CommandOptionDeleteClearsTheDiscButNotDuringAWrite) {
    auto& document = StartWithDocumentOf<RecordingDocument>();
    std::filesystem::create_directories(fHome / "Holiday");
    document.OpenFile(TFSSpec((fHome / "Holiday").c_str()));
    ASSERT_GT(document.GetDisc()->GetNumTracks(), 0);
    ASSERT_GT(document.GetDisc()->CalcDiscSize(false, false), 0);
    EventRecord chord{};
    chord.what = keyDown;
    chord.modifiers = cmdKey | optionKey;
    EventRecord plain{};
    plain.what = keyDown;

    document.SetWriting(true);
    for (EventRecord* event : {&chord, &plain})
        document.DoKeyDown(8, kVK_Delete, event);
    document.SetWriting(false);
    EXPECT_GT(document.GetDisc()->CalcDiscSize(false, false), 0);

    document.DoKeyDown(8, kVK_Delete, &plain);
    EXPECT_GT(document.GetDisc()->CalcDiscSize(false, false), 0) << "Delete alone is the focused pane's";
    document.DoKeyDown(8, kVK_Delete, &chord);
    EXPECT_EQ(document.GetDisc()->CalcDiscSize(false, false), 0);
    EXPECT_EQ(document.GetDiscType(), 13);
}

// Clear needs data on the disc.
// A device change, or a recorder of another machine gone, noted while a disc
// is written waits until the write is over: the recorder the write works
// with stays current.
TEST_F(DocumentTest, ARecorderSearchWaitsForTheWriteToEnd) {
    RecordingDocument& document = StartWithDocumentOf<RecordingDocument>();
    auto* application = static_cast<CRiduDORURApp*>(gApplication);
    struct WritingRecorder : CDemoRecorder {};
    CRecorder* writing = new WritingRecorder;
    gRecorder = writing;
    document.SetWriting(true);
    application->SetHotPlugPending();
    application->DoHotPlug();
    EXPECT_TRUE(application->HotPlugPending());
    EXPECT_EQ(gRecorder, writing);
    document.SetWriting(false);
    application->DoHotPlug();
    EXPECT_FALSE(application->HotPlugPending());
    delete gRecorder;
    gRecorder = nullptr;
}

TEST_F(DocumentTest, ClearNeedsData) {
    CRiduDORURDoc& document = StartWithDocument();
    gBartender->DisableCmd(21);
    document.UpdateMenus();
    EXPECT_FALSE(Enabled(21));
    std::filesystem::create_directories(fHome / "Holiday");
    std::ofstream(fHome / "Holiday" / "notes.txt") << "notes";
    document.OpenFile(TFSSpec((fHome / "Holiday").c_str()));
    document.UpdateMenus();
    EXPECT_TRUE(Enabled(21));
}

// Answers a save dialog with one path, and every other question as a user
// who declines.
class SaveAsUser : public RefusingPolicy {
public:
    explicit SaveAsUser(std::string path) : fPath(std::move(path)) {}
    OSStatus AnswerSaveFile(const SaveFileRequest&, std::string& path, bool&) override {
        ++asked;
        path = fPath;
        return 0;
    }
    int asked = 0;

private:
    std::string fPath;
};

// The File menu carries the document commands; Save As asks where, and the
// document is then that file, which Save writes again.
TEST_F(DocumentTest, TheFileMenuOpensSavesAndSavesAs) {
    CRiduDORURDoc& document = StartWithDocument();
    for (long command : {kNewCommand, kOpenCommand, kCloseCommand, kSaveCommand, kSaveAsCommand}) {
        short menuID = 0;
        MenuRef menu = nullptr;
        short item = 0;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        EXPECT_EQ(menuID, 2) << "the File menu holds command " << command;
    }
    std::filesystem::create_directories(fHome / "Holiday");
    std::ofstream(fHome / "Holiday" / "notes.txt") << "notes";
    document.OpenFile(TFSSpec((fHome / "Holiday").c_str()));
    document.UpdateMenus();
    EXPECT_TRUE(Enabled(kSaveAsCommand));
    EXPECT_TRUE(Enabled(kSaveCommand));

    const std::filesystem::path saved = fHome / "holiday.kvr";
    SaveAsUser user(saved.string());
    SetInteractionPolicy(&user);
    document.DoCommand(kSaveAsCommand);
    SetInteractionPolicy(nullptr);
    EXPECT_EQ(user.asked, 1);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_NE(document.GetFile(), nullptr);
    const auto first = std::filesystem::last_write_time(saved);
    std::filesystem::last_write_time(saved, first - std::chrono::hours(1));
    std::ofstream(fHome / "Holiday" / "more.txt") << "more";
    document.OpenFile(TFSSpec((fHome / "Holiday" / "more.txt").c_str()));
    document.DoCommand(kSaveCommand);
    EXPECT_GT(std::filesystem::last_write_time(saved), first - std::chrono::hours(1)) << "Save wrote the file again";
}

// A sheet on the main window waits for an answer about the disc there:
// another document cannot be opened meanwhile, and the recorder
// information waits too; once it is gone both are offered again.
TEST_F(DocumentTest, UnderASheetOfTheMainWindowOpenIsNotOffered) {
    CRiduDORURDoc& document = StartWithDocument();
    // The File menu's Open item, where the menu bar has one.
    short menuID = 0, item = 0;
    MenuRef menu = nullptr;
    gBartender->FindMenuItem(3, &menuID, &menu, &item);
    if (!menu) gBartender->InsertMenuCmd(3, TCFString("Open"), 2, 1);
    gBartender->UpdateAllMenus();
    ASSERT_TRUE(Enabled(3));
    ASSERT_TRUE(Enabled(25014));
    auto* sheetDirector = new CDirector(&document);
    Rect bounds{120, 120, 200, 300};
    WindowRef sheetRef = nullptr;
    ASSERT_EQ(CreateNewWindow(kSheetWindowClass, kWindowNoAttributes, &bounds, &sheetRef), noErr);
    auto* sheet = new CWindow;
    sheet->IWindowFromRef(sheetRef, false, gDesktop, sheetDirector);
    sheetDirector->SetWindow(sheet);
    sheet->SetSheetWindowParent(document.GetWindow());
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(Enabled(3));
    EXPECT_FALSE(Enabled(25014));
    EXPECT_TRUE(Enabled(25029)) << "what needs no disc stays";
    sheetDirector->Close(false);
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(Enabled(3));
    EXPECT_TRUE(Enabled(25014));
}

// With Control held the mount command only takes the image driver out, which
// nothing here needs: it ends at once, with nobody asked for an image.
TEST_F(DocumentTest, ControlMountEndsAtOnceWithoutAskingForAnImage) {
    CRiduDORURDoc& document = StartWithDocument();
    AlertRecorder alerts;
    SetInteractionObserver(&alerts);
    KeyboardSetKeyDown(kVK_Control, true);
    OSStatus status = noErr;
    try {
        document.DoCommand(25076);
    } catch (const LException& e) {
        status = OSStatus(e.GetErrorCode());
    }
    KeyboardSetKeyDown(kVK_Control, false);
    SetInteractionObserver(nullptr);
    EXPECT_EQ(status, noErr);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(gDesktop->GetTopSheetWindow(), nullptr);
}

DeviceRef gChosenSource = 0;
void ChooseSource(DeviceRef& device, bool) { device = gChosenSource; }

// Select Data Tracks of a device copy whose source is a CD with audio
// beside its data track in the first session: the document becomes an audio
// disc of that CD's audio tracks, each taken digitally from the CD.
TEST_F(DocumentTest, SelectDataTracksOfACDWithAudioMakesAnAudioDiscOfItsAudioTracks) {
    constexpr UInt16 kVK_Return = 0x24;
    constexpr UInt16 kVK_Option = 0x3A;
    // Data track 1, then audio tracks 2 and 3 after their pregaps.
    const std::string medium = (fHome / "mediumEMULATED MMC").string();
    std::ofstream(medium, std::ios::binary) << std::string(900 * 2352, '\x5A');
    std::ofstream(medium + ".layout") << "session 1 final 0\ntrack 1 0 300 8 0 2 4 0\n"
                                         "track 2 452 200 0 1 0 0 0\ntrack 3 652 248 0 1 0 0 0\n";
    gChosenSource = AddEmulatedRecorder();
    ASSERT_NE(gChosenSource, 0u);
    fClock.Advance(2 * kMmcSimSpinUpNanos);
    CRiduDORURDoc& document = StartWithDocument();
    CDataRawDisk::SetDeviceChooser(&ChooseSource);
    UCDDriverPool::DisposePool();
    UCDDriverPool::InitPool(true);
    document.SetDiscType(11);
    ASSERT_NE(dynamic_cast<CCDROMSCSICopyDisc*>(document.GetDisc()), nullptr);

    // Option copies the CD's data track block for block; the block-count
    // dialog takes its count with Return.
    KeyboardSetKeyDown(kVK_Option, true);
    HeadlessPresenter::PressKey(kVK_Return);
    OSStatus status = noErr;
    try {
        document.DoCommand(25066);
    } catch (const LException& e) {
        status = OSStatus(e.GetErrorCode());
    }
    KeyboardSetKeyDown(kVK_Option, false);
    CDataRawDisk::SetDeviceChooser(nullptr);
    ASSERT_EQ(status, noErr);

    EXPECT_EQ(document.GetDiscType(), CDisc::kAudioDiscType);
    CDisc* disc = document.GetDisc();
    ASSERT_EQ(disc->GetNumTracks(), 2);
    for (short i = 1; i <= 2; ++i) {
        auto* content = dynamic_cast<CDataAudioDiscSegment*>(disc->NthTrack(i)->GetTrackData());
        ASSERT_NE(content, nullptr) << i;
        EXPECT_EQ(content->GetTrackNum(), i + 1);
        EXPECT_NE(content->GetDiscID(), 0u);
    }
}

} // namespace

// The Write command and the image file target, driven as the user drives
// them: a files-and-folders disc of a fixture folder written to the emulated
// CD-R and saved as an image, read back by xorriso; the refusals before a
// write; copies on a stack of blank media; and a failed write that leaves
// window, menus, tray and document as they were.
#include "files/Files.h"
#include "files/folders/Folders.h"
#include "src/app/CKavorPrefs.h"
#include "src/recording/mmc/ApplicationCode.h"
#include "src/app/scripting/CDiscAE.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/contents/sound/CDataSound.h"
#include "src/contents/sound/CDataSoundQT.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/UDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/CDisc.h"
#include "src/disc/kinds/CFilesNFoldersDisc.h"
#include "src/disc/tWriteOptions.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CChore.h"
#include "src/framework/documents/CDocument.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/recording/CRecorder.h"
#include "src/ui/progress/CThermometerPane.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/recording/devices/TDriver.h"
#include "src/ui/recordersettings/CRecorderSettingsDialog.h"
#include "tests/foundation/threads/ThreadTestSupport.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/FakeRegistryTree.h"
#include "tests/support/DiscSwappingDocument.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/Utf8.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace {

constexpr long kWriteCommand = 25001;
constexpr long kSaveAsImageCommand = 25064;
constexpr long kCancelCommand = 25087;
constexpr short kStopWritingAlert = 627;
constexpr UInt16 kOptionKey = 58;
constexpr OSType kSettingsCancelButton = 'Rcnl';
constexpr UInt8 kWrite10 = 0x2A;
constexpr UInt8 kPreventAllow = 0x1E;
constexpr UInt8 kStartStop = 0x1B;
constexpr short kFastestCDSpeed = 40;

std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    *status = pclose(pipe);
    return out;
}

// Answers the save dialog of the image file with a fixed path.
class SavingPolicy : public RefusingPolicy {
public:
    OSStatus AnswerSaveFile(const SaveFileRequest&, std::string& path, bool&) override {
        if (fPath.empty()) return userCanceledErr;
        path = fPath;
        return noErr;
    }
    // A user at the screen answers sheets; nobody does by default.
    bool RefusesInteraction() const override { return fRefuses; }
    // The alert whose first button the user clicks; others are declined.
    SInt16 AnswerAlert(const AlertRequest& alert) override {
        return alert.alertID == fConfirmed ? 1 : RefusingPolicy::AnswerAlert(alert);
    }
    std::string fPath;
    SInt16 fConfirmed = 0;
    bool fRefuses = true;
};

// The user's click on a button of the recorder settings sheet, once it
// shows.
class ClickInSettingsSheet : public CChore {
public:
    explicit ClickInSettingsSheet(OSType button) : fButton(button) {}
    void Perform(long*) override {
        CWindow* front = fShown ? nullptr : CWindow::FromMacWindow(FrontWindow());
        auto* sheet = dynamic_cast<CRecorderSettingsDialog*>(front ? front->GetDirector() : nullptr);
        if (!sheet) return;
        fShown = true;
        sheet->GetNibDialog()->FindHIViewByID(fButton, 0, true).SimulateClick(0);
    }
    bool fShown = false;

private:
    OSType fButton;
};

// The user's Stop click, once, as soon as a disc is being written.
class CancelWhileWriting : public CChore {
public:
    void Perform(long*) override {
        if (fDone || !gDoc || !gDoc->IsWriting() || !gDoc->GetWriteProgress()) return;
        fDone = true;
        gDoc->DoCommand(kCancelCommand);
    }
    bool fDone = false;
};

// Notes whether the CD drive pool kept off the recorder's drive while a
// disc was written.
class WatchDrivePool : public CChore {
public:
    void Perform(long*) override {
        if (!gDoc || !gDoc->IsWriting() || !gRecorder) return;
        TDriver driver;
        driver.GetDeviceDriver(gRecorder->GetDeviceRef());
        fSeen = true;
        fQuiesced = fQuiesced && UCDDriverPool::IsQuiesced(driver);
    }
    bool fSeen = false;
    bool fQuiesced = true;
};

// Notes, while a disc is written, whether the front window is a dialog
// whose item 2 is the thermometer the write reports to.
class WatchWriteWindow : public CChore {
public:
    void Perform(long*) override {
        if (gDoc && gDoc->IsWriting() && FrontShowsThermometer()) fSeen = true;
    }
    static bool FrontShowsThermometer() {
        auto* dialog = dynamic_cast<CDialog*>(CWindow::FromMacWindow(FrontWindow()));
        return dialog && dynamic_cast<CThermometerPane*>(dialog->FindViewByID(2));
    }
    bool fSeen = false;
};

// A document that reports the outcomes of its deferred writes; they outlive
// it, since a write may quit the program.
class DeferringDocument : public CRiduDORURDoc {
public:
    void AsyncWriteEventDone(SInt32 result) override {
        sResults.push_back(result);
        CRiduDORURDoc::AsyncWriteEventDone(result);
    }
    static inline std::vector<SInt32> sResults;
};

// A data disc that claims more tracks than it holds, for the track limit.
class CountingDisc : public CFilesNFoldersDisc {
public:
    short GetNumTracks() override { return fClaimed ? fClaimed : CFilesNFoldersDisc::GetNumTracks(); }
    short fClaimed = 0;
};

// A progress strip that keeps every stage line it was given.
class StageRecordingPane : public CThermometerPane {
public:
    void SetStageString(const TCFString& text) override {
        CThermometerPane::SetStageString(text);
        if (!text.IsEmpty() && (fStages->empty() || fStages->back() != Utf8(text))) fStages->push_back(Utf8(text));
    }
    std::vector<std::string>* fStages = nullptr;
};

// A document whose progress strip notes its stage lines, and that may ask
// to cancel as soon as the first disc shows its progress.
class StageRecordingDocument : public CRiduDORURDoc {
public:
    CThermometerPane* CreateZ5ThermometerPane() override {
        auto* pane = new StageRecordingPane;
        pane->fStages = &fStages;
        pane->IThermometerPane(GetProgressArea(), this, 390, 33, 40, 12, sizELASTIC, sizFIXEDTOP);
        GetProgressArea()->Show();
        return pane;
    }
    std::vector<std::string> fStages;
};

// The operator beside the drive: after each eject, while blank media wait,
// the next one goes in and the tray closes.
class Operator {
public:
    explicit Operator(std::shared_ptr<MmcSimDrive> drive)
        : fDrive(std::move(drive)), fThread([this] { Serve(); }) {}
    ~Operator() {
        fStop = true;
        fThread.join();
    }

private:
    void Serve() {
        size_t served = 0;
        while (!fStop) {
            size_t ejects = 0;
            for (const auto& cdb : fDrive->CommandLog())
                if (cdb.size() >= 6 && cdb[0] == 0x1B && (cdb[4] & 0x03) == 0x02) ++ejects;
            if (ejects > served) {
                served = ejects;
                if (!fDrive->WaitingMedia().empty()) fDrive->PressTrayButton();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::shared_ptr<MmcSimDrive> fDrive;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// Watches a folder while a write runs: every file that shows up there, with
// the largest size it reached.
class FolderWatcher {
public:
    explicit FolderWatcher(std::filesystem::path folder)
        : fFolder(std::move(folder)), fThread([this] { Watch(); }) {}
    ~FolderWatcher() { Stop(); }
    // The files seen, by name, and the largest size each had.
    std::map<std::string, std::uintmax_t> Stop() {
        fStop = true;
        if (fThread.joinable()) fThread.join();
        return fSeen;
    }

private:
    void Watch() {
        std::set<std::string> before;
        for (const auto& entry : std::filesystem::directory_iterator(fFolder)) before.insert(entry.path().string());
        while (!fStop) {
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(fFolder, ignored)) {
                std::string name = entry.path().string();
                if (before.count(name)) continue;
                std::uintmax_t size = entry.file_size(ignored);
                if (ignored) size = 0;
                fSeen[name] = std::max(fSeen[name], size);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::filesystem::path fFolder;
    std::map<std::string, std::uintmax_t> fSeen;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

class WriteCommandTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        MakeFixtureFolder();
    }
    void TearDown() override {
        SetInteractionObserver(nullptr);
        DocumentTest::TearDown();
        UCDDriverPool::DisposePool();
    }

    std::string Path(const std::string& name) const { return (fHome / name).string(); }

    void MakeFixtureFolder() {
        std::filesystem::create_directories(fHome / "Tree" / "Sub");
        std::ofstream(Path("Tree/read me.txt")) << "A file of the fixture folder.\n";
        std::ofstream sub(Path("Tree/Sub/numbers.bin"), std::ios::binary);
        for (int i = 0; i < 50000; ++i) sub.put(char(i * 7));
    }

    // The emulated CD-R drive, its medium files, and the program started so
    // that it finds it; the disc has spun up.
    std::shared_ptr<MmcSimDrive> StartWithRecorder(const std::vector<std::string>& faults = {}, int media = 1) {
        std::shared_ptr<MmcSimDrive> drive = PlugRecorder(faults, media);
        if (!drive) return nullptr;
        FindRecorder(StartWithDocument({CRiduDORURApp::kShiftKey}));
        return drive;
    }

    // The user's scan finds the drive; its disc has spun up.
    void FindRecorder(CRiduDORURDoc& document) {
        // The drive's fastest speed, so that it takes the data as fast as
        // the test clock lets the program send it.
        Prefs()->SetCDWriteSpeed(kFastestCDSpeed);
        document.DoScan();
        ASSERT_NE(gRecorder, nullptr);
        EXPECT_TRUE(threadtest::WaitUntil([] { return gRecorder->TestUnitReady() == 0; })) << "no spin-up";
    }

    // The drive in the registry, with a blank CD-R and media blanks waiting.
    // With a medium name, the system has a driver for the drive whose disc
    // goes by that name.
    std::shared_ptr<MmcSimDrive> PlugRecorder(const std::vector<std::string>& faults = {}, int media = 1,
                                              const std::string& mediumName = "",
                                              MmcSimMedium medium = MmcSimConfig().medium) {
        MmcSimConfig config;
        config.medium = medium;
        config.identity.vendor = "KAVOR";
        config.identity.product = "EMULATED MMC";
        config.mediumPath = Path("medium0");
        for (int i = 1; i < media; ++i) config.nextMedia.push_back(Path("medium" + std::to_string(i)));
        config.faultRules = faults;
        std::string error;
        // A write runs on threads that time their waits for the drive while
        // the main thread's event loop sleeps; on the test clock those
        // sleeps would jump past every wait, so the drive and the program
        // keep real time here.
        SetCurrentClock(&SystemClock());
        std::shared_ptr<MmcSimDrive> drive = MmcSimDrive::Create(config, &error, &SystemClock());
        EXPECT_TRUE(drive) << error;
        if (!drive) return nullptr;
        fDrives.push_back(drive);
        IORegistryObject* service = MakeEmulatedRecorderService(drive, config.identity, 0);
        if (!mediumName.empty()) AttachFakeChildren(*service, {FakeCDDriver("cd0", mediumName)});
        IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{service}));
        UDevices::Init(0, 0);
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        return drive;
    }

    // The fixture folder as the data disc's contents.
    void FillDisc() {
        ASSERT_EQ(gDoc->GetDiscType(), CRiduDORURDoc::kDataDiscType);
        TFSSpec tree(Path("Tree").c_str());
        ASSERT_EQ(gDoc->GetDisc()->ChooseData(&tree, nullptr), noErr);
        gDoc->RefreshContentsPane(true, false);
    }

    // xorriso's copy of the image's files equals the fixture folder.
    void ExpectHoldsTree(const std::string& image, const std::string& out) {
        int status = -1;
        std::string extract =
            RunCommand("timeout 30 xorriso -osirrox on -indev '" + image + "' -extract / '" + Path(out) + "'", &status);
        ASSERT_EQ(status, 0) << extract;
        // Beside the folder's items the volume holds the desktop database
        // that the Mac half carries for the Finder.
        std::string diff = RunCommand("diff -r -x 'Desktop DB' -x 'Desktop DF' '" + Path("Tree") + "' '" + Path(out) + "'",
                                      &status);
        EXPECT_EQ(status, 0) << diff;
        EXPECT_EQ(diff, "");
    }

    // The name of the device that holds a mounted volume; empty when no
    // volume here names one.
    static std::string MountedDeviceName() {
        FSVolumeRefNum volume = kFSInvalidVolumeRefNum;
        for (ItemCount index = 1; FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, &volume, kFSVolInfoNone, nullptr,
                                                  nullptr, nullptr) == noErr;
             ++index) {
            GetVolParmsInfoBuffer parms{};
            HParamBlockRec block{};
            block.ioParam.ioVRefNum = volume;
            block.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parms);
            block.ioParam.ioReqCount = sizeof parms;
            if (PBHGetVolParmsSync(&block) == noErr && parms.vMDeviceID)
                return static_cast<const char*>(parms.vMDeviceID);
        }
        return {};
    }

    // Where the program makes its temporary files.
    static std::filesystem::path TemporaryFolder() {
        short volume = 0;
        long folder = 0;
        EXPECT_EQ(FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &volume, &folder), noErr);
        return Utf8(TFSSpec(volume, UInt32(folder)).GetFullPath(kCFURLPOSIXPathStyle));
    }

    static long MenuBarState() {
        long state = gBartender->SetMenuBarState(0);
        gBartender->SetMenuBarState(state);
        return state;
    }

    // The commands the drive received with this operation code.
    static std::vector<std::vector<UInt8>> Commands(MmcSimDrive& drive, UInt8 opcode) {
        std::vector<std::vector<UInt8>> found;
        for (const auto& cdb : drive.CommandLog())
            if (!cdb.empty() && cdb[0] == opcode) found.push_back(cdb);
        return found;
    }

    static bool TrayLocked(MmcSimDrive& drive) {
        auto locks = Commands(drive, kPreventAllow);
        return !locks.empty() && (locks.back()[4] & 1);
    }

    int Ejects(MmcSimDrive& drive) {
        int ejects = 0;
        for (const auto& cdb : Commands(drive, kStartStop))
            if ((cdb[4] & 0x03) == 0x02) ++ejects;
        return ejects;
    }

    bool Shown(short list, short item) const {
        std::string text = Utf8(TCFString(list, item));
        for (const AlertRequest& alert : fAlerts.shown)
            for (const std::string& shown : alert.texts)
                if (shown.find(text) != std::string::npos) return true;
        return false;
    }

    static CKavorPrefs* Prefs() { return dynamic_cast<CKavorPrefs*>(gPrefs); }

    // The command as the event loop runs it: 0, or the code of the failure
    // it lets go (the loop shows none of the silent code 1).
    static SInt32 Command(long command) {
        try {
            gDoc->DoCommand(command);
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
        return 0;
    }

    SavingPolicy fUser;
    AlertRecorder fAlerts;
};

TEST_F(WriteCommandTest, TheWriteCommandWritesTheFolderToTheCDRAndPutsEverythingBack) {
    std::shared_ptr<MmcSimDrive> drive = StartWithRecorder();
    ASSERT_TRUE(drive);
    FillDisc();
    long menus = MenuBarState();
    FolderWatcher temporaryItems(TemporaryFolder());
    UCDDriverPool::DisposePool();
    UCDDriverPool::InitPool(true);
    TDriver source;
    source.GetDeviceDriver(gRecorder->GetDeviceRef());
    ASSERT_NE(UCDDriverPool::DriverFromRefNum(source), nullptr);
    WatchDrivePool pool;
    fApplication->AssignIdleChore(&pool);

    // The medium's own application code replaces whatever the last write
    // left behind.
    gApplicationCode = 0x55;
    EXPECT_EQ(Command(kWriteCommand), 0);
    EXPECT_EQ(gApplicationCode, 0);
    fApplication->CancelIdleChore(&pool);
    EXPECT_TRUE(pool.fSeen);
    EXPECT_TRUE(pool.fQuiesced) << "audio extraction could read from the drive while it wrote";
    EXPECT_FALSE(UCDDriverPool::IsQuiesced(source)) << "the drive is given back after the write";

    // The disk cache of the small files was made and filled for the write.
    std::map<std::string, std::uintmax_t> made = temporaryItems.Stop();
    bool cached = false;
    for (const auto& [name, size] : made)
        cached = cached || (std::filesystem::path(name).filename().string().starts_with("kavor-cache") && size > 0);
    EXPECT_TRUE(cached) << "no disk cache was filled";

    EXPECT_FALSE(Commands(*drive, kWrite10).empty());
    std::string error;
    ASSERT_TRUE(drive->ExportISO(Path("written.iso"), &error)) << error;
    ExpectHoldsTree(Path("written.iso"), "written");
    EXPECT_FALSE(gDoc->IsWriting());
    EXPECT_FALSE(gDoc->IsRecorderAcquired());
    EXPECT_EQ(gDoc->GetWriteProgress(), nullptr);
    EXPECT_TRUE(CRecorder::cPreferDAO);
    EXPECT_EQ(MenuBarState(), menus);
    EXPECT_TRUE(gDoc->GetKavor6Control('6Rec').IsVisible());
    EXPECT_FALSE(gDoc->GetKavor6Control('6Abo').IsVisible());
    EXPECT_FALSE(TrayLocked(*drive)) << "the tray stays locked after the write";
}

TEST_F(WriteCommandTest, SaveAsImageWritesTheFolderIntoTheChosenFile) {
    StartWithDocument();
    FillDisc();
    fUser.fPath = Path("out.iso");
    long menus = MenuBarState();

    EXPECT_EQ(Command(kSaveAsImageCommand), 0);

    ExpectHoldsTree(Path("out.iso"), "saved");
    EXPECT_FALSE(gDoc->IsWriting());
    EXPECT_EQ(MenuBarState(), menus);
    EXPECT_EQ(gDoc->GetWriteProgress(), nullptr);
}

TEST_F(WriteCommandTest, AWriteOrImageOfNothingIsRefusedBeforeAnythingChanges) {
    struct Case {
        const char* name;
        bool recorder;
        long command;
        short message; // 0: no message at all
    };
    const Case cases[] = {
        {"no recorder", false, kWriteCommand, 1},
        {"empty disc", true, kWriteCommand, 2},
        {"empty disc as an image", true, kSaveAsImageCommand, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<MmcSimDrive> drive;
        if (c.recorder)
            drive = StartWithRecorder();
        else
            StartWithDocument({CRiduDORURApp::kShiftKey});
        fUser.fPath = Path("nothing.iso");
        fAlerts.shown.clear();
        long menus = MenuBarState();

        EXPECT_EQ(Command(c.command), 0);
        if (c.command == kWriteCommand) {
            // A script waiting for the outcome learns that nothing was written.
            tWriteOptions options;
            std::memset(&options, 0, sizeof options);
            fAlerts.shown.clear();
            try {
                gDoc->WriteCD(&options);
                ADD_FAILURE() << "a script's write of nothing succeeded";
            } catch (const LException& e) {
                EXPECT_EQ(e.GetErrorCode(), c.recorder ? 1 : CDiscAE::kNoRecorderErr);
            }
        }

        if (c.message) {
            EXPECT_TRUE(Shown(8101, c.message));
            EXPECT_EQ(fAlerts.shown.size(), 1u);
        } else {
            EXPECT_TRUE(fAlerts.shown.empty());
        }
        EXPECT_EQ(MenuBarState(), menus);
        EXPECT_FALSE(gDoc->IsWriting());
        EXPECT_FALSE(std::filesystem::exists(Path("nothing.iso")));
        if (drive) {
            EXPECT_TRUE(Commands(*drive, kWrite10).empty());
        }
        delete gDoc;
        gDoc = nullptr;
        delete gRecorder;
        gRecorder = nullptr;
        UDeviceList::Empty();
        URecorder::Reset();
    }
}

TEST_F(WriteCommandTest, AHundredTracksAreRefusedAloudOnlyWhenInteractiveAndNothingIsWritten) {
    std::shared_ptr<MmcSimDrive> drive = PlugRecorder();
    ASSERT_TRUE(drive);
    auto& document = StartWithDocumentOf<DiscSwappingDocument>({CRiduDORURApp::kShiftKey});
    FindRecorder(document);
    ASSERT_NE(gRecorder, nullptr);
    CountingDisc disc;
    TFSSpec tree(Path("Tree").c_str());
    ASSERT_EQ(disc.ChooseData(&tree, nullptr), noErr);
    disc.fClaimed = 100;
    CDisc* own = document.Swap(&disc);
    for (bool interactive : {true, false}) {
        SCOPED_TRACE(interactive);
        fAlerts.shown.clear();
        drive->ClearCommandLog();
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        options.interactive = interactive;
        EXPECT_THROW(document.WriteCD(&options), LException);
        EXPECT_EQ(fAlerts.shown.size(), interactive ? 1u : 0u);
        EXPECT_EQ(Shown(8101, 18), interactive);
        EXPECT_TRUE(Commands(*drive, kWrite10).empty());
        EXPECT_FALSE(document.IsWriting());
    }
    document.Swap(own);
}

TEST_F(WriteCommandTest, MovieSoundIsConvertedBeforeTheAudioDiscIsWritten) {
    if (system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_EQ(system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=4.5 -ac 2 -c:a aac '" +
                      Path("tone.m4a") + "'").c_str()),
              0);
    std::shared_ptr<MmcSimDrive> drive = PlugRecorder();
    ASSERT_TRUE(drive);
    auto& document = StartWithDocumentOf<DiscSwappingDocument>({CRiduDORURApp::kShiftKey});
    FindRecorder(document);
    CAudioDisc disc;
    auto* movie = new CDataSoundQT;
    const TFSSpec file(Path("tone.m4a").c_str());
    movie->UseFSSpec(&file, nullptr);
    disc.AddTrack(new CCDDATrack(movie), 32000);
    CDisc* own = document.Swap(&disc);
    tWriteOptions options;
    std::memset(&options, 0, sizeof options);
    try {
        document.WriteCD(&options);
    } catch (const LException& e) {
        // The window still shows the data pane of the disc swapped out,
        // which finds no data track here once the write is over: what was
        // written is checked below.
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }

    // The track now plays an AIFF file of the same length.
    EXPECT_FALSE(UDisc::NeedsToConvertQTAudioTracks(&disc));
    auto* converted = dynamic_cast<CDataSound*>(disc.NthTrack(1)->GetTrackData());
    ASSERT_NE(converted, nullptr);
    EXPECT_TRUE(converted->IsQTConverted());
    EXPECT_EQ(converted->GetNumSectors(), 338);
    std::string error;
    ASSERT_TRUE(drive->ExportBinCue(Path("written.bin"), Path("written.cue"), &error)) << error;
    EXPECT_EQ(std::filesystem::file_size(Path("written.bin")), 338u * 2352);
    document.Swap(own);
}

TEST_F(WriteCommandTest, ThreeCopiesGoOnThreeBlankDiscsOneAfterTheOther) {
    std::shared_ptr<MmcSimDrive> drive = PlugRecorder({}, 3);
    ASSERT_TRUE(drive);
    auto& document = StartWithDocumentOf<StageRecordingDocument>({CRiduDORURApp::kShiftKey});
    FindRecorder(document);
    FillDisc();
    document.GetDisc()->SetNumCopies(3);
    Operator hands(drive);

    EXPECT_EQ(Command(kWriteCommand), 0);

    std::vector<std::string> copies;
    for (const std::string& stage : document.fStages)
        if (stage.find("Copy") == 0) copies.push_back(stage);
    EXPECT_EQ(copies, (std::vector<std::string>{"Copy 1 of 3", "Copy 2 of 3", "Copy 3 of 3"}));
    EXPECT_TRUE(drive->WaitingMedia().empty());
    EXPECT_EQ(Ejects(*drive), 3) << "one eject between copies and one after the last";
    EXPECT_TRUE(drive->GetState().trayOpen);
    EXPECT_TRUE(fAlerts.shown.empty()) << "several copies show no done dialog";
    std::string error;
    ASSERT_TRUE(drive->ExportISO(Path("third.iso"), &error)) << error;
    ExpectHoldsTree(Path("third.iso"), "third");
    int status = -1;
    for (const char* other : {"medium0", "medium1"}) {
        std::string cmp = RunCommand("cmp '" + Path("medium2") + "' '" + Path(other) + "'", &status);
        EXPECT_EQ(status, 0) << cmp;
    }
}

TEST_F(WriteCommandTest, AFailedWriteShowsOneAlertAndPutsEverythingBack) {
    std::shared_ptr<MmcSimDrive> drive = PlugRecorder({"fail 0x2A sense 3/0C/00 after 4"});
    ASSERT_TRUE(drive);
    StartWithDocument({CRiduDORURApp::kShiftKey});
    FindRecorder(*gDoc);
    FillDisc();
    CDisc* disc = gDoc->GetDisc();
    short tracks = disc->GetNumTracks();
    long menus = MenuBarState();

    UCDDriverPool::DisposePool();
    UCDDriverPool::InitPool(true);
    TDriver source;
    source.GetDeviceDriver(gRecorder->GetDeviceRef());
    ASSERT_NE(UCDDriverPool::DriverFromRefNum(source), nullptr);

    EXPECT_EQ(Command(kWriteCommand), 1) << "the failure goes on silently once shown";
    EXPECT_FALSE(UCDDriverPool::IsQuiesced(source)) << "the drive is given back after a failed write";

    EXPECT_FALSE(Commands(*drive, kWrite10).empty());
    // The recorder tells of the drive's error; the document adds no alert
    // of its own.
    for (const AlertRequest& alert : fAlerts.shown) EXPECT_NE(alert.alertID, 254);
    EXPECT_FALSE(TrayLocked(*drive));
    EXPECT_EQ(MenuBarState(), menus);
    EXPECT_TRUE(CRecorder::cPreferDAO);
    EXPECT_FALSE(gDoc->IsWriting());
    EXPECT_FALSE(gDoc->IsRecorderAcquired());
    EXPECT_EQ(gDoc->GetWriteProgress(), nullptr);
    EXPECT_TRUE(gDoc->GetKavor6Control('6Rec').IsVisible());
    EXPECT_FALSE(gDoc->GetKavor6Control('6Abo').IsVisible());
    EXPECT_FALSE(gDoc->GetKavor6Control('DisA').IsVisible());
    EXPECT_EQ(gDoc->GetDisc(), disc);
    EXPECT_EQ(disc->GetNumTracks(), tracks);
}

TEST_F(WriteCommandTest, AStopDuringTheFirstOfThreeCopiesWritesNoFurtherCopy) {
    std::shared_ptr<MmcSimDrive> drive = PlugRecorder({}, 3);
    ASSERT_TRUE(drive);
    auto& document = StartWithDocumentOf<StageRecordingDocument>({CRiduDORURApp::kShiftKey});
    FindRecorder(document);
    FillDisc();
    document.GetDisc()->SetNumCopies(3);
    fUser.fConfirmed = kStopWritingAlert;
    CancelWhileWriting stop;
    fApplication->AssignIdleChore(&stop);
    Operator hands(drive);

    Command(kWriteCommand);
    fApplication->CancelIdleChore(&stop);

    EXPECT_TRUE(stop.fDone);
    std::vector<std::string> copies;
    for (const std::string& stage : document.fStages)
        if (stage.find("Copy") == 0) copies.push_back(stage);
    EXPECT_EQ(copies, std::vector<std::string>{"Copy 1 of 3"});
    EXPECT_EQ(Ejects(*drive), 1) << "only the after-writing eject";
    // The operator may already have put the next blank disc in after that
    // eject; the program never wrote to it.
    bool ejected = false, writtenAfter = false;
    for (const auto& cdb : drive->CommandLog()) {
        if (cdb.size() >= 6 && cdb[0] == kStartStop && (cdb[4] & 0x03) == 0x02) ejected = true;
        if (ejected && !cdb.empty() && cdb[0] == kWrite10) writtenAfter = true;
    }
    EXPECT_FALSE(writtenAfter) << "no further copy";
    EXPECT_FALSE(document.IsWriting());
}

TEST_F(WriteCommandTest, AScriptedWriteRunsAfterTheCurrentEventAndMayQuitWithoutAsking) {
    std::shared_ptr<MmcSimDrive> drive = PlugRecorder();
    ASSERT_TRUE(drive);
    auto& document = StartWithDocumentOf<DeferringDocument>({CRiduDORURApp::kShiftKey});
    FindRecorder(document);
    FillDisc();
    gDoc->GetDisc()->SetChanged(true);
    tWriteOptions options;
    std::memset(&options, 0, sizeof options);
    options.documentFlags[CRiduDORURDoc::kAsynchronousWriteFlag] = true;
    options.documentFlags[CRiduDORURDoc::kQuitAfterWritingFlag] = true;

    DeferringDocument::sResults.clear();
    OSType saveOption = CDocument::GetSaveOption();
    document.WriteCD(&options);
    EXPECT_TRUE(Commands(*drive, kWrite10).empty()) << "the write waits for the current event to end";
    EXPECT_TRUE(DeferringDocument::sResults.empty());

    // The write, then the quit, each after the event that scheduled it; the
    // document goes with the program.
    for (int i = 0; i < 10 && fApplication->IsRunning(); ++i) fApplication->Process1Event();
    EXPECT_FALSE(Commands(*drive, kWrite10).empty());
    EXPECT_EQ(DeferringDocument::sResults, std::vector<SInt32>{0});
    EXPECT_EQ(CDocument::GetSaveOption(), OSType('no  '));
    EXPECT_FALSE(fApplication->IsRunning());
    EXPECT_TRUE(fAlerts.shown.empty()) << "no question about saving";
    CDocument::SetSaveOption(saveOption);
}

TEST_F(WriteCommandTest, ACompressedDiscIsWrittenAsOneImageFileThatHoldsTheFolder) {
    std::shared_ptr<MmcSimDrive> drive = StartWithRecorder();
    ASSERT_TRUE(drive);
    FillDisc();
    auto* disc = dynamic_cast<CFilesNFoldersDisc*>(gDoc->GetDisc());
    ASSERT_NE(disc, nullptr);
    // A Mac volume (a hybrid disc is written as it is), which 7z reads; the
    // image disc takes the same format.
    auto* content = dynamic_cast<CDataFilesNFolders*>(disc->NthTrack(1)->GetTrackData());
    ASSERT_NE(content, nullptr);
    content->GetBuilder()->SetFileSystemType(CHFSBuilder::kHFSPlus);
    ASSERT_EQ(disc->GetDiscSubtype(), 0);
    disc->SetCompression(true);

    EXPECT_EQ(Command(kWriteCommand), 0);

    std::string error;
    ASSERT_TRUE(drive->ExportISO(Path("packed.hfs"), &error)) << error;
    int status = -1;
    std::string unpack = RunCommand("7z x -y -o'" + Path("packed") + "' '" + Path("packed.hfs") + "'", &status);
    ASSERT_EQ(status, 0) << unpack;
    // Beside the image, the Mac volume's desktop database.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fHome / "packed"))
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with("Desktop D"))
            files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().ends_with(Utf8(TCFString(229, 3)))) << files[0];
    unpack = RunCommand("dmg2img -i '" + files[0].string() + "' -o '" + Path("unpacked.hfs") + "' && 7z x -y -o'" +
                            Path("unpacked") + "' '" + Path("unpacked.hfs") + "'",
                        &status);
    ASSERT_EQ(status, 0) << unpack;
    for (const char* item : {"read me.txt", "Sub/numbers.bin"}) {
        std::string found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fHome / "unpacked"))
            if (entry.path().string().ends_with(item)) found = entry.path().string();
        ASSERT_FALSE(found.empty()) << item;
        std::string cmp = RunCommand("cmp '" + found + "' '" + Path(std::string("Tree/") + item) + "'", &status);
        EXPECT_EQ(status, 0) << cmp;
    }
    EXPECT_TRUE(disc->GetCompression()) << "the document's disc stays as it was";
}

TEST_F(WriteCommandTest, OptionShowsTheSettingsSheetAndItsCancelWritesNothing) {
    std::shared_ptr<MmcSimDrive> drive = StartWithRecorder();
    ASSERT_TRUE(drive);
    FillDisc();
    Prefs()->SetDisplayRecorderSettings(false);
    fUser.fRefuses = false;
    ClickInSettingsSheet cancel(kSettingsCancelButton);
    fApplication->AssignIdleChore(&cancel);
    long menus = MenuBarState();

    KeyboardSetKeyDown(kOptionKey, true);
    SInt32 result = Command(kWriteCommand);
    KeyboardReleaseAllKeys();
    fApplication->CancelIdleChore(&cancel);

    EXPECT_EQ(result, 1) << "a cancelled sheet stops silently";
    EXPECT_TRUE(cancel.fShown);
    EXPECT_TRUE(fAlerts.shown.empty());
    EXPECT_TRUE(Commands(*drive, kWrite10).empty());
    EXPECT_FALSE(TrayLocked(*drive));
    EXPECT_EQ(MenuBarState(), menus);
    EXPECT_FALSE(gDoc->IsWriting());
}

TEST_F(WriteCommandTest, InServerModeAScriptedWriteShowsItsProgressInAWindowOfItsOwn) {
    std::shared_ptr<MmcSimDrive> drive = StartWithRecorder();
    ASSERT_TRUE(drive);
    FillDisc();
    gServerMode = true;
    WatchWriteWindow watch;
    fApplication->AssignIdleChore(&watch);
    tWriteOptions options;
    std::memset(&options, 0, sizeof options);

    gDoc->WriteCD(&options);
    fApplication->CancelIdleChore(&watch);

    EXPECT_TRUE(watch.fSeen);
    EXPECT_FALSE(Commands(*drive, kWrite10).empty());
    EXPECT_FALSE(WatchWriteWindow::FrontShowsThermometer()) << "the write's window is gone";
    EXPECT_EQ(gDoc->GetWriteProgress(), nullptr);
}

TEST_F(WriteCommandTest, ADiscWhoseVolumeIsMountedIsNotWrittenOver) {
    std::string mounted = MountedDeviceName();
    if (mounted.empty()) GTEST_SKIP() << "no mounted volume here names its device";
    std::shared_ptr<MmcSimDrive> drive = PlugRecorder({}, 1, mounted);
    ASSERT_TRUE(drive);
    FindRecorder(StartWithDocument({CRiduDORURApp::kShiftKey}));
    FillDisc();
    long menus = MenuBarState();

    EXPECT_EQ(Command(kWriteCommand), 1);

    EXPECT_TRUE(Shown(8101, 39));
    EXPECT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_TRUE(Commands(*drive, kWrite10).empty());
    EXPECT_FALSE(TrayLocked(*drive));
    EXPECT_EQ(MenuBarState(), menus);
    EXPECT_FALSE(gDoc->IsWriting());
}

// A DVD-RAM that holds data is written over like a disk, only when the user
// agrees to it; otherwise the write has no disc.
TEST_F(WriteCommandTest, ADVDRAMWithDataIsUsedOnlyWhenTheUserAgreesToWriteOverIt) {
    constexpr SInt16 kOverwriteAlert = 532;
    std::ofstream(Path("medium0.layout")) << "session 1 final 0\ntrack 1 0 3000 8 0 2 4 0\n";
    ASSERT_NE(PlugRecorder({}, 1, "", MmcSimMedium::DVDRAM), nullptr);
    FindRecorder(StartWithDocument({CRiduDORURApp::kShiftKey}));
    ASSERT_EQ(gRecorder->GetMediaType(), kMediaDVDRAM);
    struct Case {
        SInt16 confirmed;
        short state;
    };
    for (const Case& c : {Case{kOverwriteAlert, CRiduDORURDoc::kDiscStateUsable},
                          Case{0, CRiduDORURDoc::kDiscStateNone}}) {
        fUser.fConfirmed = c.confirmed;
        fAlerts.shown.clear();
        EXPECT_EQ(gDoc->CheckDisk(), c.state) << c.confirmed;
        EXPECT_TRUE(std::any_of(fAlerts.shown.begin(), fAlerts.shown.end(),
                                [](const AlertRequest& alert) { return alert.alertID == kOverwriteAlert; }));
    }
}

// A disc that nothing of the desktop has mounted comes out when the program
// quits; the tray was closed before.
TEST_F(WriteCommandTest, AtExitADiscWithoutMountedVolumesComesOut) {
    std::shared_ptr<MmcSimDrive> drive = StartWithRecorder();
    ASSERT_NE(drive, nullptr);
    ASSERT_FALSE(drive->GetState().trayOpen);
    ASSERT_TRUE(fApplication->Quit());
    fApplication->Exit();
    EXPECT_TRUE(drive->GetState().trayOpen);
}

} // namespace

// The settings sheet a script's write skips because nobody answers leaves the
// script's own choices: no verification when it asked for none, whatever the
// preferences say.
TEST_F(WriteCommandTest, AScriptedWriteKeepsItsOwnChoicesWhenTheSettingsSheetIsSkipped) {
    std::shared_ptr<MmcSimDrive> drive = StartWithRecorder();
    ASSERT_TRUE(drive);
    FillDisc();
    Prefs()->SetDisplayRecorderSettings(true);
    Prefs()->SetVerifyData(true);
    constexpr UInt8 kReadCD = 0xBE;
    for (bool verify : {false, true}) {
        drive->ClearCommandLog();
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        options.verify = verify;
        gDoc->WriteCD(&options);
        EXPECT_FALSE(Commands(*drive, kWrite10).empty());
        EXPECT_EQ(Commands(*drive, kReadCD).empty(), !verify) << verify;
        drive->GetState().disc.Blank(true);
    }
}

// The application's own commands, keys and menu enabling, on an emulated
// recorder where a recorder is needed, the about box and the credits.
#include "src/app/CRiduDORURApp.h"

#include "base/MacMemory.h"
#include "iokit/mmcsim/MmcSimDisc.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/events/EventQueue.h"
#include "carbon/menus/Menus.h"
#include "carbon/windows/Sheets.h"
#include "src/app/CKavorAboutBox.h"
#include "src/app/CKavorCreditsBox.h"
#include "src/ui/CCreditsText.h"
#include "src/foundation/core/LPeriodical.h"
#include "resources/Resources.h"
#include "src/app/NewByName.h"
#include "src/hiview/views/TPaneView.h"
#include "src/hiview/views/TViewRegistrar.h"
#include "src/ui/compare/CCompareDirector.h"
#include "src/ui/discinfo/CDiscInfoDLOG.h"
#include "src/ui/discinfo/CDiscInfoDialog.h"
#include "src/ui/discinfo/CDiscInfoTrackListPane.h"
#include "iokit/mmcsim/MmcSimDiscExport.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/foundation/threads/LXThread.h"
#include "carbon/events/Events.h"
#include "src/images/CImageFileRecorder.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UAppleHelp.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/recording/drive/EmulatedDriveTest.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/ScratchFolderTest.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <chrono>
#include "tests/support/TestPaths.h"

namespace {

constexpr long kAbout = 256;
constexpr long kEject = 25036;
constexpr long kErase = 25078;
constexpr long kSimulation = 25030;
constexpr long kScriptCloseTray = 25074;
constexpr long kDiscLabel = 25092;
constexpr short kRecorderMenu = 130;
constexpr UInt8 kStartStopUnit = 0x1B;

class AppCommands : public EmulatedDriveTest {
protected:
    void SetUp() override {
        EmulatedDriveTest::SetUp();
        ResetModel();
        SetInteractionPolicy(&fRefusing);
        CRecorder::SetSimulationMode(false);
        fApplication = std::make_unique<CRiduDORURApp>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        gBartender->AddMenu(kRecorderMenu, true, CBartender::kNoSuchMenu);
        GetIndString(gAppName, 200, 7);
        GetAppVersion();
    }
    void TearDown() override {
        fApplication.reset();
        CRecorder::SetSimulationMode(false);
        SetInteractionPolicy(nullptr);
        ResetModel();
        EmulatedDriveTest::TearDown();
    }

    static void ResetModel() {
        while (WindowRef w = GetWindowList()) DisposeWindow(w);
        ClearMenuBar();
        FlushEvents(everyEvent, 0);
        KeyboardReleaseAllKeys();
    }

    // The current recorder, on an emulated drive of that medium and those
    // profiles.
    CRecorder* Recorder(MmcSimMedium medium, std::vector<UInt16> profiles = {}) {
        MmcSimConfig config = Config();
        config.medium = medium;
        if (!profiles.empty()) config.capabilities.profiles = std::move(profiles);
        DeviceRef device = StartDrive(config);
        return device ? CreateFor(device) : nullptr;
    }

    // Every START STOP UNIT the drive was sent since the last call.
    int StartStopUnits() {
        int count = 0;
        for (const auto& cdb : fDrives.back()->CommandLog())
            if (!cdb.empty() && cdb[0] == kStartStopUnit) ++count;
        fDrives.back()->ClearCommandLog();
        return count;
    }

    static bool Enabled(long command) {
        short menuID = 0;
        MenuRef menu = nullptr;
        short item = 0;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu && IsMenuItemEnabled(menu, MenuItemIndex(item));
    }

    static int CountAboutBoxes() {
        int boxes = 0;
        for (long i = 1; i <= gDesktop->GetNumWindows(); ++i)
            if (dynamic_cast<CKavorAboutBox*>(gDesktop->NthWindow(i)->GetDirector())) ++boxes;
        return boxes;
    }

    static OSStatus CodeOf(CRiduDORURApp& application, long command) {
        try {
            application.DoCommand(command);
        } catch (const LException& e) {
            return OSStatus(e.GetErrorCode());
        }
        return noErr;
    }

    RefusingPolicy fRefusing;
    std::unique_ptr<CRiduDORURApp> fApplication;
};

TEST_F(AppCommands, AboutTwiceBringsTheOneBoxForward) {
    fApplication->DoCommand(kAbout);
    CKavorAboutBox* box = fApplication->GetAboutBox();
    ASSERT_NE(box, nullptr);
    CWindow* boxWindow = box->GetWindow();
    EXPECT_EQ(gDesktop->GetTopWindow(), boxWindow);

    auto* other = new CDirector(fApplication.get());
    auto* otherWindow = new CWindow;
    Rect bounds{300, 300, 400, 500};
    otherWindow->INewWindow(&bounds, true, 4, false, true, gDesktop, other);
    other->SetWindow(otherWindow);
    ASSERT_EQ(gDesktop->GetTopWindow(), otherWindow);

    fApplication->DoCommand(kAbout);
    EXPECT_EQ(fApplication->GetAboutBox(), box);
    EXPECT_EQ(gDesktop->GetTopWindow(), boxWindow);
    EXPECT_EQ(CountAboutBoxes(), 1);
}

TEST_F(AppCommands, AboutAfterTheBoxClosedMakesANewOne) {
    fApplication->DoCommand(kAbout);
    CKavorAboutBox* box = fApplication->GetAboutBox();
    ASSERT_NE(box, nullptr);
    box->GetWindow()->UserClose();
    EXPECT_EQ(fApplication->GetAboutBox(), nullptr);
    EXPECT_EQ(CountAboutBoxes(), 0);

    fApplication->DoCommand(kAbout);
    EXPECT_NE(fApplication->GetAboutBox(), nullptr);
    EXPECT_EQ(CountAboutBoxes(), 1);
}

TEST_F(AppCommands, TheAboutBoxShowsTheNameAndTheVersion) {
    ASSERT_GT(gVersion[0], 0);
    fApplication->DoCommand(kAbout);
    CKavorAboutBox* box = fApplication->GetAboutBox();
    ASSERT_NE(box, nullptr);
    auto* name = dynamic_cast<CStaticTextControl*>(box->FindViewByID(CKavorAboutBox::kNameItem));
    auto* version = dynamic_cast<CStaticTextControl*>(box->FindViewByID(CKavorAboutBox::kVersionItem));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(name->GetTitle(), TCFString(gAppName));
    EXPECT_EQ(version->GetTitle(), TCFString("Version ^0").PlugParams(TCFString(gVersion)));
    EXPECT_FALSE(box->GetWindow()->TestWindowAttributes(kWindowFullZoomAttribute | kWindowCollapseBoxAttribute,
                                                        false));

    CWindow* window = box->GetWindow();
    window->Update();
    std::string dump = (std::filesystem::temp_directory_path() / "kavor-about-box.png").string();
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window->GetMacWindow(), dump.c_str()), noErr);
    if (const char* keep = std::getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(dump, std::filesystem::path(keep) / "about-box.png",
                                   std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) {
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    golden::Comparison result = golden::Compare(kavortest::SourceDir() + "/tests/app/golden/about-box.png", dump, "2%");
    std::filesystem::remove(dump);
    EXPECT_EQ(result.status, 0) << result.differingPixels;
}

// Option-About: the credits scroll in their own window instead of the about
// box; a click or a key ends them.
class CreditsBox : public AppCommands {
protected:
    // A sixtieth of a second, rounded up so that a tick passes each time.
    static constexpr std::int64_t kTickNanos = (1000000000LL + 59) / 60;

    CKavorCreditsBox* OptionAbout() {
        KeyboardSetKeyDown(kVK_Option, true);
        fApplication->DoCommand(kAbout);
        KeyboardSetKeyDown(kVK_Option, false);
        return fApplication->GetCreditsBox();
    }
    // Ticks pass, and the repeaters get their turn after each.
    void Pass(int ticks) {
        EventRecord event{};
        for (int i = 0; i < ticks; ++i) {
            fClock.Advance(kTickNanos);
            LPeriodical::DevoteTimeToRepeaters(event);
        }
    }
    static int CountCreditsBoxes() {
        int boxes = 0;
        for (long i = 1; i <= gDesktop->GetNumWindows(); ++i)
            if (dynamic_cast<CKavorCreditsBox*>(gDesktop->NthWindow(i)->GetDirector())) ++boxes;
        return boxes;
    }
};

TEST_F(CreditsBox, OptionAboutShowsTheCreditsTextInFrontInsteadOfTheAboutBox) {
    UInt32 beeps = HeadlessPresenter::BeepCount();
    CKavorCreditsBox* box = OptionAbout();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(fApplication->GetAboutBox(), nullptr);
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps);
    EXPECT_EQ(gDesktop->GetTopWindow(), box->GetWindow());
    EXPECT_TRUE(IsWindowVisible(box->GetWindow()->GetMacWindow()));

    Handle expected = GetResource('TEXT', CKavorCreditsBox::kDialogID);
    ASSERT_NE(expected, nullptr);
    TEHandle record = box->GetCreditsText()->GetTextRecord();
    ASSERT_EQ((**record).teLength, GetHandleSize(expected));
    EXPECT_EQ(std::string(*(**record).hText, size_t((**record).teLength)),
              std::string(*expected, size_t(GetHandleSize(expected))));
    EXPECT_EQ((**record).just, teCenter);
    // The name is the large first run.
    TextStyle style;
    short height = 0;
    short ascent = 0;
    TEGetStyle(0, &style, &height, &ascent, record);
    EXPECT_EQ(style.tsSize, 24);

    // Chosen again, the one window comes forward.
    auto* other = new CDirector(fApplication.get());
    auto* otherWindow = new CWindow;
    Rect bounds{300, 300, 400, 500};
    otherWindow->INewWindow(&bounds, true, 4, false, true, gDesktop, other);
    other->SetWindow(otherWindow);
    EXPECT_EQ(OptionAbout(), box);
    EXPECT_EQ(gDesktop->GetTopWindow(), box->GetWindow());
    EXPECT_EQ(CountCreditsBoxes(), 1);
}

TEST_F(CreditsBox, TheTextWaitsThenScrollsOnePixelEachTurnAndPausesWhileOptionIsHeld) {
    CCreditsText* credits = OptionAbout()->GetCreditsText();
    ASSERT_NE(credits, nullptr);
    Pass(CCreditsText::kStartDelay - 1);
    EXPECT_EQ(credits->GetTextOffset(), 0);
    Pass(1);
    EXPECT_EQ(credits->GetTextOffset(), -1);
    Pass(CCreditsText::kScrollInterval * 10);
    EXPECT_EQ(credits->GetTextOffset(), -11);

    KeyboardSetKeyDown(kVK_Option, true);
    Pass(CCreditsText::kScrollInterval * 10);
    EXPECT_EQ(credits->GetTextOffset(), -11);
    KeyboardSetKeyDown(kVK_Option, false);
    Pass(CCreditsText::kScrollInterval);
    EXPECT_EQ(credits->GetTextOffset(), -12);
}

TEST_F(CreditsBox, OnceItsEndIsInViewTheTextComesInAgainFromBelow) {
    CCreditsText* credits = OptionAbout()->GetCreditsText();
    ASSERT_NE(credits, nullptr);
    TEHandle record = credits->GetTextRecord();
    const short viewHeight = short((**record).viewRect.bottom - (**record).viewRect.top);
    const auto textHeight = (short)TEGetHeight((**record).nLines, 1, record);
    ASSERT_GT(textHeight, viewHeight) << "the credits should be longer than their window";
    Pass(CCreditsText::kStartDelay);
    short lowest = 0;
    for (int turn = 0; turn < textHeight + 10 && credits->GetTextOffset() <= 0; ++turn) {
        lowest = std::min(lowest, credits->GetTextOffset());
        Pass(CCreditsText::kScrollInterval);
    }
    // The end stopped at the pane's bottom, then the top went one pane
    // height down.
    EXPECT_EQ(lowest, viewHeight - textHeight);
    EXPECT_EQ(credits->GetTextOffset(), viewHeight);
    Pass(CCreditsText::kScrollInterval);
    EXPECT_EQ(credits->GetTextOffset(), viewHeight - 1);
}

TEST_F(CreditsBox, AClickOrAKeyEndsTheCreditsOnTheNextTurn) {
    for (bool click : {true, false}) {
        SCOPED_TRACE(click ? "click" : "key");
        CKavorCreditsBox* box = OptionAbout();
        ASSERT_NE(box, nullptr);
        if (click) box->GetCreditsText()->DoClick(Point{10, 10}, 0, 0);
        else box->GetCreditsText()->DoKeyDown('x', 7, nullptr);
        EXPECT_EQ(fApplication->GetCreditsBox(), box);
        Pass(1);
        EXPECT_EQ(fApplication->GetCreditsBox(), nullptr);
        EXPECT_EQ(CountCreditsBoxes(), 0);
    }
    // The close box ends them too.
    CKavorCreditsBox* box = OptionAbout();
    ASSERT_NE(box, nullptr);
    box->GetWindow()->UserClose();
    EXPECT_EQ(fApplication->GetCreditsBox(), nullptr);
    EXPECT_EQ(CountCreditsBoxes(), 0);
}

TEST_F(AppCommands, DeleteResetsOnlyWithAllThreeModifiersAndWithoutADocumentBeeps) {
    struct Case {
        EventModifiers modifiers;
        UInt32 beeps;
    };
    const Case cases[] = {
        {cmdKey | optionKey | controlKey, 1},
        {cmdKey | optionKey | controlKey | shiftKey, 1},
        {cmdKey | optionKey, 0},
        {controlKey, 0},
        {0, 0},
    };
    for (const Case& c : cases) {
        UInt32 before = HeadlessPresenter::BeepCount();
        EventRecord event{};
        event.what = keyDown;
        event.modifiers = c.modifiers;
        fApplication->DoKeyDown(8, kVK_Delete, &event);
        EXPECT_EQ(HeadlessPresenter::BeepCount() - before, c.beeps) << "modifiers " << c.modifiers;
    }
}

struct EjectCase {
    MmcSimMedium medium;
    bool trayOpenBefore;
    int ejects;
    bool trayOpenAfter;
};

class Eject : public AppCommands, public testing::WithParamInterface<EjectCase> {};

// An empty tray that is out answers "no medium" and is left as it is; a
// drive that is not ready for another reason is asked to eject.
TEST_P(Eject, AnEmptyTrayStaysAsItIsAndADiscComesOutWithoutABeep) {
    ASSERT_NE(Recorder(GetParam().medium), nullptr);
    if (GetParam().trayOpenBefore) fDrives.back()->PressTrayButton();
    ASSERT_EQ(fDrives.back()->GetState().trayOpen, GetParam().trayOpenBefore);
    StartStopUnits();
    UInt32 beeps = HeadlessPresenter::BeepCount();
    fApplication->DoCommand(kEject);
    EXPECT_EQ(StartStopUnits(), GetParam().ejects);
    EXPECT_EQ(fDrives.back()->GetState().trayOpen, GetParam().trayOpenAfter);
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps);
}

INSTANTIATE_TEST_SUITE_P(Trays, Eject,
                         testing::Values(EjectCase{MmcSimMedium::None, true, 0, true},
                                         EjectCase{MmcSimMedium::None, false, 1, true},
                                         EjectCase{MmcSimMedium::CDR, false, 1, true}));

// A recorder without a drive whose write features lack the test write.
class RecorderWithoutTestWrite : public CImageFileRecorder {
public:
    RecorderWithoutTestWrite() { fTAOFeatures.testWrite = fDAOFeatures.testWrite = false; }
};

// The menu command switches it on where the recorder can, and Option-S
// switches it off again, which always works.
void ExpectSimulationSwitches(CRiduDORURApp& application, bool turnsOn) {
    ASSERT_NE(gRecorder, nullptr);
    ASSERT_FALSE(CRecorder::GetSimulationMode());
    application.DoCommand(kSimulation);
    EXPECT_EQ(CRecorder::GetSimulationMode(), turnsOn);

    CRecorder::SetSimulationMode(true);
    EventRecord optionS{};
    optionS.what = keyDown;
    optionS.modifiers = optionKey;
    application.DoKeyDown('s', kVK_ANSI_S, &optionS);
    EXPECT_FALSE(CRecorder::GetSimulationMode());
}

TEST_F(AppCommands, SimulationTurnsOnForARecorderThatHasIt) {
    ASSERT_NE(Recorder(MmcSimMedium::CDR), nullptr);
    ASSERT_TRUE(gRecorder->HasSimulationMode());
    ExpectSimulationSwitches(*fApplication, true);
}

TEST_F(AppCommands, SimulationStaysOffForARecorderWithoutItButTurnsOff) {
    new RecorderWithoutTestWrite;
    ASSERT_FALSE(gRecorder->HasSimulationMode());
    ExpectSimulationSwitches(*fApplication, false);
}

TEST_F(AppCommands, WithoutARecorderTheRecorderCommandsDoNothing) {
    ASSERT_EQ(gRecorder, nullptr);
    fApplication->DoCommand(kSimulation);
    EXPECT_FALSE(CRecorder::GetSimulationMode());
    EXPECT_EQ(CodeOf(*fApplication, kEject), noErr);
    EXPECT_EQ(CodeOf(*fApplication, kScriptCloseTray), noErr);
}

// Each Compare opens a window of its own; from the second one on since
// start-up, its title carries the count of windows opened so far.
TEST_F(AppCommands, CompareOpensAWindowEachTimeNumberedFromTheSecond) {
    // The list's host, which the program registers at start-up.
    TViewPlus::RegisterTViewPlusClass(TViewRegistrar<TPaneView>::ClassID(), TViewRegistrar<TPaneView>::Construct);
    std::vector<CWindow*> windows;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(CodeOf(*fApplication, 25042), noErr);
        windows.push_back(gDesktop->GetTopWindow());
        ASSERT_NE(dynamic_cast<CCompareDirector*>(windows.back()->GetDirector()), nullptr);
    }
    ASSERT_NE(windows[0], windows[1]);
    EXPECT_EQ(windows[1]->GetTitle(),
              TCFString("Compare ") + TCFString::Int(CCompareDirector::sCompareWindowCounter));
    for (CWindow* window : windows) window->GetDirector()->Close(false);
}

// Without a display the Help command prints where the book's start page is,
// and the page there is the program's own help.
TEST_F(AppCommands, HelpWithoutADisplayPrintsWhereTheHelpBookStarts) {
    ASSERT_EQ(UAppleHelp::Initialize(), noErr);
    testing::internal::CaptureStderr();
    OSStatus status = CodeOf(*fApplication, 8201);
    std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, noErr);
    const std::string prefix = "Help: ";
    ASSERT_EQ(printed.rfind(prefix, 0), 0u) << printed;
    ASSERT_EQ(printed.back(), '\n');
    std::filesystem::path page = printed.substr(prefix.size(), printed.size() - prefix.size() - 1);
    EXPECT_EQ(page.filename(), "index.html");
    EXPECT_EQ(page.parent_path().filename(), "KavorHelp");
    std::ifstream in(page);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<title>Kavor Help</title>"), std::string::npos) << page;
}

// Nobody answers the scratch partition's sheet or the image chooser: the
// first ends with the silent code, the second as if cancelled, and neither
// leaves anything behind.
TEST_F(AppCommands, TheScratchPartitionAndMountCommandsEndQuietlyWhenNobodyAnswers) {
    EXPECT_EQ(CodeOf(*fApplication, 25028), 1);
    EXPECT_EQ(CodeOf(*fApplication, 25029), noErr);
    EXPECT_EQ(FrontWindow(), nullptr);
}

// The recorder information is the recorder settings sheet, which nobody
// answers here: it is skipped and the preferences stay.
TEST_F(AppCommands, TheRecorderInformationIsTheSettingsSheetSkippedWhenNobodyAnswers) {
    EXPECT_EQ(CodeOf(*fApplication, 25014), noErr);
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(AppCommands, TheRecorderCommandsAreEnabledWithARecorder) {
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(Enabled(kEject));
    EXPECT_TRUE(Enabled(25014));

    ASSERT_NE(Recorder(MmcSimMedium::CDR), nullptr);
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(Enabled(kEject));
    EXPECT_TRUE(Enabled(25031));
}

// Erase, as the menu runs it, on a disc written with one data session.
class Erase : public AppCommands {
protected:
    // The erase runs on a thread of the thread library.
    static void SetUpTestSuite() {
        if (!LXThread::GetMainThread()) LXThread::Init();
    }
    void SetUp() override {
        AppCommands::SetUp();
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        // The progress dialog's panes, as start-up names them.
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&__NewByName);
    }
    void TearDown() override {
        UAddDITLItems::SetPaneFactory(fFactory);
        SetInteractionObserver(nullptr);
        AppCommands::TearDown();
    }

    CRecorder* WrittenDisc(MmcSimMedium medium, std::vector<UInt16> profiles = {}) {
        MmcSimConfig config = Config();
        config.medium = medium;
        if (!profiles.empty()) config.capabilities.profiles = std::move(profiles);
        WriteLayout(config, "session 1 final 0\ntrack 1 0 300 8 0 2 4 0\n");
        DeviceRef device = StartDrive(config);
        return device ? CreateFor(device) : nullptr;
    }

    bool MediumIsBlank(MmcSimMedium medium) {
        MmcSimDisc disc;
        std::string error;
        EXPECT_TRUE(disc.Load(fConfigs.back().mediumPath, medium, 0, &error)) << error;
        return disc.IsBlank();
    }

    bool Showed(short alert) const {
        for (const AlertRequest& shown : fAlerts.shown)
            if (shown.alertID == alert) return true;
        return false;
    }

    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    UAddDITLItems::PaneFactory fFactory = nullptr;
};

// The disc-label command on a recorder that prints tattoos: the chosen
// picture's rings reach the medium, compared by PSNR with a reference that
// ImageMagick and numpy make outside.
class Tattoo : public Erase {
protected:
    class PictureChooser : public ScriptedPolicy {
    public:
        OSStatus AnswerFileDialog(const FileDialogRequest&, FileDialogBrowser&, FileDialogAnswer& answer) override {
            answer.chosen = {fPicture};
            return noErr;
        }
        std::string fPicture;
    };

    // Shift held: the command asks for a picture file instead of showing
    // the label dialog.
    void SetUp() override {
        Erase::SetUp();
        KeyboardSetKeyDown(kVK_Shift, true);
        SetInteractionPolicy(&fChooser);
        fChooser.fPicture = (fFolder / "label.png").string();
        int status = -1;
        RunCommand("convert -size 2048x2048 -seed 3 plasma:fractal -blur 0x4 -colorspace Gray '" +
                       fChooser.fPicture + "' && convert '" + fChooser.fPicture + "' -colorspace Gray -depth 8 '" +
                       (fFolder / "label.pgm").string() + "'",
                   &status);
        ASSERT_EQ(status, 0) << "ImageMagick made no picture";
    }
    void TearDown() override {
        KeyboardSetKeyDown(kVK_Shift, false);
        Erase::TearDown();
    }

    // A closed CD-R in a recorder that reports the free range given.
    CRecorder* TattooRecorder(const char* layout, UInt16 inner, UInt32 outer) {
        MmcSimConfig config = Config("YAMAHA", "CRW-F1");
        config.medium = MmcSimMedium::CDR;
        config.capabilities.tattoo = true;
        config.capabilities.tattooInner = inner;
        config.capabilities.tattooOuter = outer;
        if (*layout) WriteLayout(config, layout);
        DeviceRef device = StartDrive(config);
        return device ? CreateFor(device) : nullptr;
    }

    bool PrintedRings(UInt32& inner, UInt32& outer, std::vector<UInt8>& rings) {
        MmcSimDisc disc;
        std::string error;
        EXPECT_TRUE(disc.Load(fConfigs.back().mediumPath, MmcSimMedium::CDR, 0, &error)) << error;
        return disc.ReadTattoo(&inner, &outer, &rings);
    }

    // numpy's rings of the grey picture for the radii written, against ours.
    double PSNR(const std::vector<UInt8>& rings, UInt32 inner, UInt32 outer) {
        std::ofstream((fFolder / "ours.raw").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(rings.data()), std::streamsize(rings.size()));
        std::ofstream((fFolder / "reference.py").string()) << R"(
import sys, numpy as np
data = open(sys.argv[1], 'rb').read()
parts = data.split(None, 4)
w, h = int(parts[1]), int(parts[2])
grey = np.frombuffer(parts[4][:w*h], dtype=np.uint8).reshape(h, w).astype(np.int64)
inner, outer = int(sys.argv[3]), int(sys.argv[4])
r = np.arange(inner, outer, dtype=np.float64)[:, None]
theta = 2.0 * np.arange(3744, dtype=np.float64)[None, :] * np.pi / 3744
x = np.trunc(r * np.cos(theta) * 1.7964912280701755).astype(np.int64)
y = np.trunc(r * np.sin(theta) * 1.7964912280701755).astype(np.int64)
expected = grey[1024 + x, 1024 - y]
ours = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(outer - inner, 3744).astype(np.int64)
mse = np.mean((ours - expected) ** 2)
print(1000 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse))
)";
        int status = -1;
        std::string out = RunCommand("/usr/bin/python3 '" + (fFolder / "reference.py").string() + "' '" +
                                         (fFolder / "label.pgm").string() + "' '" + (fFolder / "ours.raw").string() +
                                         "' " + std::to_string(inner) + " " + std::to_string(outer),
                                     &status);
        EXPECT_EQ(status, 0) << out;
        return status == 0 ? std::stod(out) : 0;
    }

    PictureChooser fChooser;
};

// The range reported beyond the picture's radii is clamped to 250 to 570.
TEST_F(Tattoo, TheChosenPictureIsPrintedAsTheReferenceRings) {
    ASSERT_NE(TattooRecorder("session 1 final 0\ntrack 1 0 300 8 0 2 4 0\n", 240, 600), nullptr);
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(Enabled(kDiscLabel));
    EXPECT_EQ(CodeOf(*fApplication, kDiscLabel), noErr);
    UInt32 inner = 0, outer = 0;
    std::vector<UInt8> rings;
    ASSERT_TRUE(PrintedRings(inner, outer, rings));
    EXPECT_EQ(inner, 250u);
    EXPECT_EQ(outer, 570u);
    ASSERT_EQ(rings.size(), size_t(320 * 3744));
    EXPECT_GT(PSNR(rings, inner, outer), 45.0);
}

// A blank CD-R is asked about first; it then gets one silent audio track,
// closed, and the tattoo after it. Refused, it stays blank.
TEST_F(Tattoo, ABlankDiscGetsAMinimalAudioDiscFirstWhenTheUserAgrees) {
    ASSERT_NE(TattooRecorder("", 250, 570), nullptr);
    fChooser.QueueAnswer(2);
    CodeOf(*fApplication, kDiscLabel);
    EXPECT_TRUE(Showed(633));
    EXPECT_TRUE(MediumIsBlank(MmcSimMedium::CDR));

    ASSERT_NE(TattooRecorder("", 250, 570), nullptr);
    fChooser.QueueAnswer(1);
    EXPECT_EQ(CodeOf(*fApplication, kDiscLabel), noErr);
    MmcSimDisc disc;
    std::string error;
    ASSERT_TRUE(disc.Load(fConfigs.back().mediumPath, MmcSimMedium::CDR, 0, &error)) << error;
    ASSERT_EQ(disc.Sessions().size(), 1u);
    EXPECT_TRUE(disc.Sessions()[0].final);
    ASSERT_EQ(disc.Sessions()[0].tracks.size(), 1u);
    EXPECT_TRUE(disc.Sessions()[0].tracks[0].audio);
    UInt32 inner = 0, outer = 0;
    std::vector<UInt8> rings;
    EXPECT_TRUE(disc.ReadTattoo(&inner, &outer, &rings));
}

// Too little room, or a disc still open, is refused with why and nothing is
// printed.
TEST_F(Tattoo, NoRoomOrAnOpenDiscPrintsNothing) {
    struct Case {
        const char* layout;
        UInt16 inner;
        UInt32 outer;
    };
    for (const Case& c : {Case{"session 1 final 0\ntrack 1 0 300 8 0 2 4 0\n", 500, 509},
                          Case{"session 1 open 0\ntrack 1 0 300 8 0 2 4 0\n", 250, 570}}) {
        SCOPED_TRACE(c.inner);
        ASSERT_NE(TattooRecorder(c.layout, c.inner, c.outer), nullptr);
        fAlerts.shown.clear();
        CodeOf(*fApplication, kDiscLabel);
        UInt32 inner = 0, outer = 0;
        std::vector<UInt8> rings;
        EXPECT_FALSE(PrintedRings(inner, outer, rings));
        EXPECT_FALSE(fAlerts.shown.empty()) << "nobody was told why";
    }
}

// The disc information of an emulated disc: the window's track list, as
// Copy gives it, against cd-info reading the same medium exported as a
// cue sheet.
class DiscInformation : public Erase {
protected:
    // The director with the facts read and shown, without the modal run.
    std::unique_ptr<CDiscInfoDLOG> Gathered() {
        TViewPlus::RegisterTViewPlusClass(TViewRegistrar<TPaneView>::ClassID(), TViewRegistrar<TPaneView>::Construct);
        auto director = std::make_unique<CDiscInfoDLOG>();
        director->IDiscInfoDLOG(fApplication.get());
        director->PreflightDialog(false);
        director->GatherDiscInfo();
        EXPECT_TRUE(GatheredAfter(*director, 0));
        return director;
    }

    // The worker has gathered more than done times (within the patience of a
    // test), and the window has shown it.
    static bool GatheredAfter(CDiscInfoDLOG& director, long done) {
        for (int wait = 0; wait < 3000 && director.GetGatherings() <= done; ++wait) {
            LXThreadYield();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        director.ApplyChanges();
        return director.GetGatherings() > done;
    }

    // cd-info's track starts (logical sectors) and kinds of the medium.
    std::vector<std::pair<long, std::string>> CdInfoTracks() {
        MmcSimDisc disc;
        std::string error;
        EXPECT_TRUE(disc.Load(fConfigs.back().mediumPath, MmcSimMedium::CDR, 0, &error)) << error;
        std::string cue = (fFolder / "disc.cue").string();
        EXPECT_TRUE(MmcSimDiscExport(disc).WriteBinCue((fFolder / "disc.bin").string(), cue, &error)) << error;
        int status = -1;
        std::string out = RunCommand("cd-info --no-cddb --no-device-info --no-disc-mode --cue-file '" + cue +
                                         "' 2>/dev/null", &status);
        std::vector<std::pair<long, std::string>> tracks;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            // "  1: 00:02:00  000000 audio  false  no    2        no"
            int number = 0, lsn = 0;
            char kind[32] = {};
            if (std::sscanf(line.c_str(), " %d: %*d:%*d:%*d %d %31s", &number, &lsn, kind) == 3 && number < 100)
                tracks.emplace_back(lsn, kind);
        }
        return tracks;
    }
};

// The window shows before the slow facts are in and follows the disc: taken
// out while the window is up, the window says there is none.
TEST_F(DiscInformation, ADiscTakenOutIsFollowed) {
    MmcSimConfig config = Config();
    config.medium = MmcSimMedium::CDR;
    WriteLayout(config, "session 1 final 0\ntrack 1 0 4500 0 1 0 0 0\ntrack 2 4500 3000 8 0 2 4 0\n");
    ASSERT_NE(CreateFor(StartDrive(config)), nullptr);
    std::unique_ptr<CDiscInfoDLOG> director = Gathered();
    ASSERT_EQ(director->GetNumberOfTracks(), 2);
    long done = director->GetGatherings();
    gRecorder->Eject();
    ASSERT_TRUE(GatheredAfter(*director, done));
    EXPECT_FALSE(director->HasDisc());
    EXPECT_EQ(director->GetNumberOfTracks(), 0);
    EXPECT_EQ(director->GetDiscTitle(), TCFString("No disc"));
    EXPECT_EQ(director->GetDiscInfoDialog()->GetViewText(CDiscInfoDialog::kMedium),
              TCFString("There is no disc in the recorder."));
}

TEST_F(DiscInformation, TheTrackListAgreesWithCdInfo) {
    MmcSimConfig config = Config();
    config.medium = MmcSimMedium::CDR;
    WriteLayout(config, "session 1 final 0\ntrack 1 0 4500 0 1 0 0 0\ntrack 2 4500 3000 8 0 2 4 0\n");
    ASSERT_NE(CreateFor(StartDrive(config)), nullptr);
    std::unique_ptr<CDiscInfoDLOG> director = Gathered();
    EXPECT_EQ(director->DeriveDataType(), UDiscInfoRecords::kMixedModeCD);
    EXPECT_EQ(director->GetNumberOfTracks(), 2);
    // The list's one column spans it, or no row would be seen.
    EXPECT_GT(director->GetDiscInfoDialog()->GetTrackList()->GetColWidth(0), 100);
    director->DoCommand(CDiscInfoDLOG::kNextDisplayFormat);
    for (int i = 0; i < 3; ++i) director->DoCommand(CDiscInfoDLOG::kNextDisplayFormat);
    ASSERT_EQ(director->GetDisplayFormat(), 5) << "sector numbers and counts";
    TCFString copied = director->GetDiscInfoDialog()->GetTrackList()->GetText();
    std::string text(size_t(copied.Length()) * 4 + 1, '\0');
    copied.UTF8(long(text.size()) - 1, text.data());
    text.resize(std::strlen(text.c_str()));
    std::vector<std::pair<long, std::string>> tracks = CdInfoTracks();
    ASSERT_EQ(tracks.size(), 2u);
    std::vector<std::string> lines;
    std::istringstream rows(text);
    for (std::string line; std::getline(rows, line, '\r');) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << text;
    EXPECT_NE(lines[0].find("Session 1"), std::string::npos) << lines[0];
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines[i + 1]);
        std::istringstream fields(lines[i + 1]);
        long number = 0;
        fields >> number;
        EXPECT_EQ(number, long(i + 1));
        EXPECT_NE(lines[i + 1].find(" " + std::to_string(tracks[i].first) + " "), std::string::npos) << tracks[i].first;
        EXPECT_EQ(lines[i + 1].find("Audio") != std::string::npos, tracks[i].second == "audio");
    }
}

// The drive that can erase offers the command; the disc it holds is erased
// the quick way the user chose, and the flag that marks the erase falls
// again.
TEST_F(Erase, AnErasingDriveOffersTheCommandAndItsDiscComesOutBlank) {
    ASSERT_NE(WrittenDisc(MmcSimMedium::CDRW), nullptr);
    ASSERT_FALSE(MediumIsBlank(MmcSimMedium::CDRW));
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(Enabled(kErase));
    fUser.QueueAnswer(3);
    EXPECT_EQ(CodeOf(*fApplication, kErase), noErr);
    EXPECT_TRUE(Showed(529));
    EXPECT_FALSE(fApplication->IsBlanking());
    EXPECT_TRUE(MediumIsBlank(MmcSimMedium::CDRW));
}

// A write-once disc and a cancelled question end silently (the first told
// why) with the disc as it was and the flag down.
TEST_F(Erase, WhatCannotBeErasedEndsSilentlyWithTheDiscAsItWas) {
    struct Case {
        MmcSimMedium medium;
        SInt16 answer; // 0: no question
    };
    for (const Case& c : {Case{MmcSimMedium::CDR, 0}, Case{MmcSimMedium::CDRW, 2}}) {
        ASSERT_NE(WrittenDisc(c.medium), nullptr);
        if (c.answer) fUser.QueueAnswer(c.answer);
        EXPECT_EQ(CodeOf(*fApplication, kErase), 1);
        EXPECT_FALSE(fApplication->IsBlanking());
        EXPECT_FALSE(MediumIsBlank(c.medium));
    }
}

// Without a drive that writes rewritable discs there is nothing to offer.
TEST_F(Erase, ADriveThatCannotEraseDoesNotOfferTheCommand) {
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(Enabled(kErase));
    ASSERT_NE(WrittenDisc(MmcSimMedium::CDR, {0x0009, 0x0008}), nullptr);
    ASSERT_FALSE(gRecorder->CanBlank());
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(Enabled(kErase));
}

// The program as start-up leaves it when the preferences hide the
// disc-label item.
class AppWithoutLabelItem : public CRiduDORURApp {
public:
    void HideLabelItem() {
        gBartender->RemoveMenuCmd(kDiscLabel);
        fTattooItemPresent = false;
    }
};

TEST_F(AppCommands, TheDiscLabelItemComesBackWithARecorderThatLabelsAndStays) {
    auto application = std::make_unique<AppWithoutLabelItem>();
    fApplication.reset();
    // The menu bar holds the Recorder menu, so start-up learns the item's place.
    application->IApplication(50, 102400, 102400, 102400);
    short menuID = 0, item = 0;
    MenuRef menu = nullptr;
    gBartender->FindMenuItem(kDiscLabel, &menuID, &menu, &item);
    ASSERT_NE(menu, nullptr);
    TCFString text = gBartender->GetCmdText(kDiscLabel);
    application->HideLabelItem();
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(Enabled(kDiscLabel));

    MmcSimConfig config = Config("YAMAHA", "CRW-F1");
    DeviceRef device = StartDrive(config);
    ASSERT_NE(device, 0u);
    ASSERT_TRUE(CreateFor(device)->HasDiscTattoo());
    gBartender->UpdateAllMenus();
    short nowMenu = 0, nowItem = 0;
    MenuRef now = nullptr;
    gBartender->FindMenuItem(kDiscLabel, &nowMenu, &now, &nowItem);
    EXPECT_EQ(nowMenu, menuID);
    EXPECT_EQ(nowItem, item);
    EXPECT_TRUE(Enabled(kDiscLabel));
    EXPECT_TRUE(gBartender->GetCmdText(kDiscLabel) == text);

    delete gRecorder;
    gRecorder = nullptr;
    gBartender->UpdateAllMenus();
    gBartender->FindMenuItem(kDiscLabel, &nowMenu, &now, &nowItem);
    EXPECT_EQ(nowItem, item);
    fApplication.reset(application.release());
}

// The program while its erase command runs.
class ErasingApp : public CRiduDORURApp {
public:
    void SetBlanking(bool on) { fBlanking = on; }
};

// A device change noted while a disc is erased waits until the erase is
// over: the recorder the erase works on stays current.
TEST_F(Erase, ADeviceChangeDuringTheEraseWaitsForItsEnd) {
    auto application = std::make_unique<ErasingApp>();
    fApplication.reset();
    application->IApplication(50, 102400, 102400, 102400);
    CRecorder* recorder = WrittenDisc(MmcSimMedium::CDRW);
    ASSERT_NE(recorder, nullptr);
    application->SetBlanking(true);
    application->SetHotPlugPending();
    application->DoHotPlug();
    EXPECT_TRUE(application->HotPlugPending());
    EXPECT_EQ(gRecorder, recorder);
    application->SetBlanking(false);
    application->DoHotPlug();
    EXPECT_FALSE(application->HotPlugPending());
}

} // namespace

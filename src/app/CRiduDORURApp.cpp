#include "src/app/CRiduDORURApp.h"
#include "src/app/hub/CKavorAnywhereHost.h"
#include "src/assets/editors/TMovieView.h"

#include "appleevents/AppleEvents.h"
#include "appleevents/SelfEvents.h"
#include "base/Gestalt.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/Cursors.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/drawing/Palettes.h"
#include "carbon/events/CarbonEvents.h"
#include "carbon/events/Events.h"
#include "carbon/menus/StandardWindowMenu.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/processes/ProcessInformation.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "resources/Resources.h"
#include "src/app/CKavorAboutBox.h"
#include "src/app/CKavorCreditsBox.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/ui/label/UMura.h"
#include "src/app/CTCLMessenger.h"
#include "src/app/NewByName.h"
#include "src/app/scripting/KavorSuite.h"
#include "src/assets/UKavorConvertedItems.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/recording/devices/DeviceNotifications.h"
#include "src/recording/devices/DriveVolumes.h"
#include "src/recording/devices/KavorDriverCalls.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UDiskArb.h"
#include "src/audio/mp3/TMP3_MPEGFileReader.h"
#include "src/audio/mp3/TMP3_StringList.h"
#include "src/audio/mp3/TMP3_TagInformation.h"
#include "src/contents/raw/CDataRawDisk.h"
#include "src/disc/CDisc.h"
#include "src/foundation/system/UAppleHelp.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/system/UEnvironment.h"
#include "src/foundation/text/UNameConversion.h"
#include "src/foundation/threads/LXThread.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/core/SystemInfo.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/menus/CBartender.h"
#include "src/images/mounting/CSoftPartition.h"
#include "src/images/mounting/UImageMounter.h"
#include "src/framework/scripting/CAppleEventObject.h"
#include "src/framework/text/CAbstractText.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/views/CHIViewPane.h"
#include "src/hiview/views/HIClipRegionView.h"
#include "src/hiview/views/TPaneView.h"
#include "src/hiview/views/TScrollingView.h"
#include "src/hiview/views/TScrollViewBorder.h"
#include "src/hiview/skin/Z6Button.h"
#include "src/hiview/skin/Z6DisabilityView.h"
#include "src/hiview/skin/Z6DrawerTitle.h"
#include "src/hiview/skin/Z6FillIndicator.h"
#include "src/hiview/skin/Z6Picture.h"
#include "src/hiview/skin/Z6Tabs.h"
#include "src/hiview/skin/Z6TimeDisplay.h"
#include "src/hiview/views/TViewRegistrar.h"
#include "src/hiview/skin/UCGImagePool.h"
#include "src/recording/CRecorder.h"
#include "src/recording/URecorder.h"
#include "src/recording/devices/UDevices.h"
#include "src/ui/devices/CSelectDeviceDLOG.h"
#include "src/ui/recordersettings/CRecorderSettingsDialog.h"
#include "src/ui/volumedialogs/CISODLOG.h"
#include "src/ui/writesheets/CDiscWrittenDLOG.h"
#include "src/ui/preferences/KavorPrefsDialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

Str255 gAppName = {0};
Str255 gVersion = {0};
bool gServerMode = false;
short gAppVol = 0;
long gAppDir = 0;
bool gVMRunning = false;
CursHandle gDrag1Curs = nullptr;
CursHandle gPlayCurs = nullptr;
CursHandle gPopupMenuCurs = nullptr;

namespace {

bool sFakeServerMode = false;
// Set while a document is being made, so that an event handled meanwhile
// (one a dialog of the making lets through) does not make a second one.
bool sMakingDocument = false;

// The help menu's items and the strings that say what each does.
constexpr short kHelpMenu = 6;
constexpr short kHelpStrings = 8106;
// The menu kept in the menu manager outside the bar, and the one whose check
// marks go before each update.
constexpr short kHiddenMenu = 183;
constexpr short kUncheckedMenu = 130;
// Commands start-up touches.
constexpr long kAboutCommand = 256;
constexpr long kPreferencesCommand = 25035;
constexpr long kRecorderChangedCommand = 25089;
constexpr long kTattooCommand = 25092;
constexpr short kStartupStrings = 200;
constexpr short kAppNameItem = 7;
constexpr short kStartupFailures = 203;
constexpr short kAUXItem = 2;
constexpr short kNoDragManagerItem = 7;
constexpr short kBusyCursor = 128;
constexpr short kDragCursor = 200;
constexpr short kPlayCursor = 550;
constexpr short kPopupMenuCursor = 201;
constexpr short kDefaultPalette = 500;
constexpr short kVersionResource = 1;
// The short version string follows the numbers, the stage, the prerelease
// and the region in a 'vers' resource.
constexpr long kShortVersionOffset = 6;
constexpr SInt32 kDragAndDropFeature = 0x2;
constexpr OSType kAUXSelector = 'a/ux';
constexpr OSType kVirtualMemorySelector = 'vm  ';
constexpr EventParamType kTypeQDPoint = 'QDpt';
constexpr UInt16 kVerticalWheelAxis = 1;
constexpr long kWheelSteps = 3;
// The display configuration changed.
constexpr AEEventID kDisplayConfigurationChanged = 'cnfg';

bool KeyIsDown(UInt16 keyCode) {
    KeyMap keys;
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const UInt8*>(keys);
    return (bytes[keyCode >> 3] >> (keyCode & 7)) & 1;
}

// A cursor that must be there: it stays in memory for the program's life.
CursHandle LoadLockedCursor(short id) {
    CursHandle cursor = GetCursor(id);
    if (!cursor) {
        OSErr err = ResError();
        Fail(err != noErr ? err : resNotFound);
    }
    HNoPurge(reinterpret_cast<Handle>(cursor));
    HLockHi(reinterpret_cast<Handle>(cursor));
    return cursor;
}

// Every view of the window that is shown and lies under the point (window
// coordinates), parents before their subviews.
struct ViewsUnder {
    Point where;
    std::vector<CView*> views;
};

bool NoteViewUnder(CView* view, void* data) {
    auto* under = static_cast<ViewsUnder*>(data);
    if (view->ReallyVisible() && view->Contains(under->where)) under->views.push_back(view);
    return false;
}

int Depth(CView* view) {
    int depth = 0;
    for (CView* enclosure = view->GetEnclosure(); enclosure; enclosure = enclosure->GetEnclosure())
        ++depth;
    return depth;
}

// The deepest view under the point; of two at the same depth the later one,
// which lies on top.
CView* DeepestViewUnder(CView* top, Point where) {
    ViewsUnder under{where, {}};
    top->MatchView(NoteViewUnder, &under);
    CView* deepest = top;
    for (CView* view : under.views)
        if (Depth(view) >= Depth(deepest)) deepest = view;
    return deepest;
}

// The view classes that window descriptions name by class id, in the order
// they are registered; they must be known before the main window is built.
template <class T> void RegisterViewClass() {
    TViewPlus::RegisterTViewPlusClass(TViewRegistrar<T>::ClassID(), TViewRegistrar<T>::Construct);
}

void RegisterViewClasses() {
    RegisterViewClass<TPaneView>();
    RegisterViewClass<Z6Button>();
    RegisterViewClass<Z6Picture>();
    RegisterViewClass<Z6Tabs>();
    RegisterViewClass<Z6TimeDisplay>();
    RegisterViewClass<TScrollingView>();
    RegisterViewClass<TScrollViewBorder>();
    RegisterViewClass<Z6FillIndicator>();
    RegisterViewClass<HIClipRegionView>();
    RegisterViewClass<Z6DrawerTitle>();
    RegisterViewClass<TMovieView>();
    RegisterViewClass<Z6DisabilityView>();
}

CScrollPane* EnclosingScrollPane(CView* view) {
    for (; view; view = view->GetEnclosure())
        if (auto* scrollPane = dynamic_cast<CScrollPane*>(view)) return scrollPane;
    return nullptr;
}

// A device change, or a recorder of another machine that went away, comes
// back as the program's own event: the rescan runs from the event loop.
void PostDeviceEvent(UInt32 eventClass, UInt32 eventID) {
    appleevents::SendEventToSelf(eventClass, eventID, kAENoReply);
}

} // namespace

// --- Construction

CRiduDORURApp::CRiduDORURApp() : fTattooItemText("") {}

// The helpers made by the hooks here are this object's; the framework's
// destructor deletes only its own.
CRiduDORURApp::~CRiduDORURApp() {
    SetDeviceEventReceiver(nullptr);
    fWheelHandler.Remove();
    delete fScratchPartitions;
    fScratchPartitions = nullptr;
    if (fOwnBartender && gBartender == fOwnBartender) gBartender = nullptr;
    delete fOwnBartender;
    fOwnBartender = nullptr;
    delete fOwnMessenger;
    fOwnMessenger = nullptr;
    if (fPalette) DisposePalette(fPalette);
    fPalette = nullptr;
}

// --- Start-up

void CRiduDORURApp::IRiduDORURApp() {
    fOpeningDocuments = false;
    // A second application object in the same process finds the library
    // running already.
    if (!LXThread::GetMainThread()) FailOSErr(OSErr(LXThread::Init()));
    fAboutBox = nullptr;
    fCreditsBox = nullptr;
    fHotPlugPending = false;
    fBlanking = false;
    fTattooing = false;
    ChooseServerMode();
    // Text edits name themselves in the Undo item from the first of the
    // undo names ("Undo Typing", "Undo Cut"...).
    CAbstractText::cFirstTaskIndex = 1;
    // Item lists name the program's own pane classes ("$class$type$id").
    UAddDITLItems::SetPaneFactory(&__NewByName);
    // The volume dialog refreshes the main window of the document it edits.
    CISODLOG::SetMainWindowRefresher([](CDirector* owner) {
        if (auto* document = dynamic_cast<CRiduDORURDoc*>(owner)) document->RefreshContentsPane(false, true);
    });
    // A recorder chosen in the recorder settings sheet reaches every window.
    CRecorderSettingsDialog::SetRecorderChangedHandler([] {
        if (auto* application = dynamic_cast<CRiduDORURApp*>(gApplication)) application->DoRecorderChanged();
    });
    // A written disc asks what comes next through the main window's sheet.
    CDisc::SetDiscWrittenDialog(&CDiscWrittenDLOG::RunDialog);
    // A raw disk's device is chosen in the device dialog, the one it had
    // first when there was one.
    CDataRawDisk::SetDeviceChooser([](DeviceRef& device, bool haveDevice) {
        CSelectDeviceDLOG::DoSelectDeviceRef(device, haveDevice, false, nullptr);
    });
    IApplication(50, 102400, 102400, 102400);
    SInt32 systemVersion = 0;
    if (Gestalt(gestaltSystemVersion, &systemVersion) == noErr) gSystem.systemVersion = systemVersion;
    UEnvironment::InitEnvironment();
    PullToFront();
    // Disks the system cannot read are offered to the program, which takes
    // those in its current recorder.
    UDiskArb::InstallUnrecognizedDiskHandler(&MyUnrecognizedDiskHandler);
    SetDeviceEventReceiver(&PostDeviceEvent);
    UDevices::Init(true, true);
    InitNameTransformer(static_cast<unsigned long>(-1));
    CRecorder::cPreferDAO = true;
    // The MP3 tags' genre names and the MP3 reader's messages, loaded when
    // first asked for.
    if (!TMP3_TagInformation::sV1GenreStringList)
        TMP3_TagInformation::sV1GenreStringList = new TMP3_StringList(28322, false, true);
    if (!TMP3_MPEGFileReader::sErrorList)
        TMP3_MPEGFileReader::sErrorList = new TMP3_StringList(7602, false, true);
    CheckSystem();
    LocateApplication();
    cMaxSleepTime = kStartupMaxSleep;
    MakeBusyCursorAndPreferences();
    LoadCursors();
    NameApplication();
    SInt32 virtualMemory = 0;
    gVMRunning = Gestalt(kVirtualMemorySelector, &virtualMemory) == noErr && virtualMemory != 0;
    cMaxSleepTime = kRunningMaxSleep;
    fScratchPartitions = new CVoidPtrArray(3);
    StartDriverPool();
    URecorder::Init();
    FindRecorders();
    gBartender->EnablePreferencesItem();
    if (!CKavorPrefs::Current()->GetShowTattoMenuItem()) {
        gBartender->RemoveMenuCmd(kTattooCommand);
        fTattooItemPresent = false;
    }
    gBartender->AddStandardWindowMenu(kWindowMenuIncludeRotate);
    InstallWheelHandler();
    InstallDisplayChanged();
    InstallKavorSuiteHandlers();
    UMura::SetCurrentDiscSource([]() -> CDisc* { return gDoc ? gDoc->GetDisc() : nullptr; });
    // A bundle without its book still runs; the Help command then says so.
    UAppleHelp::Initialize();
    RegisterViewClasses();
}

void CRiduDORURApp::ChooseServerMode() {
    if (KeyIsDown(kSKey) && KeyIsDown(kMKey)) gServerMode = true;
}

// Asking whether an event waits lets the system bring the program forward.
void CRiduDORURApp::PullToFront() {
    EventRecord event;
    for (int ask = 0; ask < 3; ++ask)
        EventAvail(everyEvent, &event);
}

// The system this build poses as always has the Drag Manager and never A/UX;
// the checks stay for the program's own sake.
void CRiduDORURApp::CheckSystem() {
    SInt32 response = 0;
    if (Gestalt(kAUXSelector, &response) == noErr && response != 0) EndWithMessage(kAUXItem);
    if (Gestalt(gestaltDragMgrAttr, &response) == noErr && (response & 1))
        UEnvironment::SetFeature(kDragAndDropFeature, true);
    if (!UEnvironment::HasFeature(kDragAndDropFeature)) EndWithMessage(kNoDragManagerItem);
}

void CRiduDORURApp::EndWithMessage(short item) {
    if (gError) gError->PostAlert(kStartupFailures, item);
    Failure(kSilentErr, 0);
}

void CRiduDORURApp::LocateApplication() {
    FSSpec application{};
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    info.processAppSpec = &application;
    ProcessSerialNumber self{0, kCurrentProcess};
    if (GetProcessInformation(&self, &info) != noErr) return;
    gAppVol = application.vRefNum;
    gAppDir = application.parID;
}

// The preferences are made once for the process and never deleted.
void CRiduDORURApp::MakeBusyCursorAndPreferences() {
    if (!gACurs) {
        auto* busy = new CACurs;
        try {
            busy->IACurs(kBusyCursor, false);
        } catch (...) {
            delete busy;
            throw;
        }
        gACurs = busy;
    }
    if (!CKavorPrefs::Current()) gPrefs = new CKavorPrefs(true);
}

void CRiduDORURApp::LoadCursors() {
    gDrag1Curs = LoadLockedCursor(kDragCursor);
    gPlayCurs = LoadLockedCursor(kPlayCursor);
    gPopupMenuCurs = LoadLockedCursor(kPopupMenuCursor);
    if (PaletteHandle palette = GetNewPalette(kDefaultPalette)) {
        SetPalette(reinterpret_cast<WindowRef>(-1), palette, false);
        if (fPalette) DisposePalette(fPalette);
        fPalette = palette;
    }
}

// The about item names the program: its "^0" becomes the name.
void CRiduDORURApp::NameApplication() {
    GetIndString(gAppName, kStartupStrings, kAppNameItem);
    GetAppVersion();
    TCFString about = gBartender->GetCmdText(kAboutCommand);
    if (!about.IsEmpty()) gBartender->SetCmdText(kAboutCommand, about.PlugParams(TCFString(gAppName)));
}

// Shift held at start leaves the program without a recorder until the user
// scans.
void CRiduDORURApp::FindRecorders() {
    fRecorderSearchSkipped = KeyIsDown(kShiftKey);
    if (fRecorderSearchSkipped) return;
    URecorder::FindDefaultRecorder(CKavorPrefs::Current()->GetDefaultWriter());
}

// The numbers, the stage and the prerelease of 'vers' 1 as one big-endian
// number, so a later version compares greater; 0 without one.
unsigned long GetAppVersionNumber() {
    Handle version = GetResource('vers', kVersionResource);
    if (!version || GetHandleSize(version) < 4) return 0;
    const auto* bytes = reinterpret_cast<const UInt8*>(*version);
    return (unsigned long)bytes[0] << 24 | (unsigned long)bytes[1] << 16 | (unsigned long)bytes[2] << 8 | bytes[3];
}

void GetAppVersion() {
    gVersion[0] = 0;
    Handle version = GetResource('vers', kVersionResource);
    if (!version) return;
    long size = GetHandleSize(version);
    if (size <= kShortVersionOffset) return;
    const auto* bytes = reinterpret_cast<const UInt8*>(*version);
    long length = std::min<long>(bytes[kShortVersionOffset], size - kShortVersionOffset - 1);
    gVersion[0] = UInt8(length);
    std::memcpy(gVersion + 1, bytes + kShortVersionOffset + 1, size_t(length));
}

// --- The framework's hooks

void CRiduDORURApp::MakeError() {
    fOwnMessenger = new CTCLMessenger;
    gError = fOwnMessenger;
}

void CRiduDORURApp::MakeBartender() {
    fOwnBartender =
        new CBartender(gServerMode ? kServerMenuBar : kMenuBar, kPreferencesCommand, true);
    gBartender = fOwnBartender;
    SetUpHelpMenu(kHelpMenu, kHelpStrings);
}

void CRiduDORURApp::SetUpFileParameters() {
    CApplication::SetUpFileParameters();
    fFileTypeCount = 1;
    fFileTypes.assign(1, kDocumentType);
    gSignature = kKavorSignature;
}

void CRiduDORURApp::SetUpMenus() {
    CApplication::SetUpMenus();
    gBartender->AddMenu(kHiddenMenu, false, 0);
    gBartender->SetUnchecking(kUncheckedMenu, true);
    SetUpTattooItem();
}

// Remembers where the disc-label command stands, so that it can be put back
// once a recorder can label discs.
void CRiduDORURApp::SetUpTattooItem() {
    fTattooItemPresent = true;
    short menuID = 0, item = 0;
    MenuRef menu = nullptr;
    gBartender->FindMenuItem(kTattooCommand, &menuID, &menu, &item);
    if (!menu) return;
    fTattooItemCommand = kTattooCommand;
    fTattooItemMenu = menuID;
    fTattooItemItem = item;
    fTattooItemText = gBartender->GetCmdText(kTattooCommand);
    CharParameter key = 0;
    GetItemCmd(menu, MenuItemIndex(item), &key);
    fTattooItemKey = short(key);
    UInt8 modifiers = 0;
    GetMenuItemModifiers(menu, MenuItemIndex(item), &modifiers);
    fTattooItemModifiers = modifiers;
}

// --- The document

// Made once; a second request while one is being made (a dialog's event
// loop may send one) returns at once.
void CRiduDORURApp::CreateDocument() {
    if (gDoc || sMakingDocument) return;
    sMakingDocument = true;
    try {
        MakeDocument(true);
    } catch (...) {
        sMakingDocument = false;
        fRunning = false;
        throw;
    }
    sMakingDocument = false;
}

void CRiduDORURApp::OpenDocument(const TFSSpec& spec) {
    if (!gDoc) MakeDocument(false);
    gDoc->OpenFile(spec);
}

// A half-built document is deleted and forgotten before the failure goes on.
void CRiduDORURApp::MakeDocument(bool firstSteps) {
    if (firstSteps) RunStartupAssistant();
    auto* document = new CRiduDORURDoc;
    try {
        document->IRiduDORURDoc(this, false);
    } catch (...) {
        delete document;
        gDoc = nullptr;
        throw;
    }
    CKavorAnywhereHost::Start();
}

// The stored version is 0 while the assistant runs, so that one that was
// not completed runs again at the next start.
void CRiduDORURApp::RunStartupAssistant() {
    if (CurrentInteractionPolicy().RefusesInteraction()) return;
    const unsigned long version = GetAppVersionNumber();
    const bool chord = KeyIsDown(kControlKey) && KeyIsDown(kCommandKey) && KeyIsDown(kOptionKey);
    if (!chord && version <= gPrefs->GetLastSetupAssistantRunVersion()) return;
    gPrefs->SetLastSetupAssistantRunVersion(0);
    RunSetupAssistant(true);
    gPrefs->SetLastSetupAssistantRunVersion(version);
}

// --- Running

void CRiduDORURApp::Dawdle(long* maxSleep) {
    CApplication::Dawdle(maxSleep);
    if (fHotPlugPending) DoHotPlug();
}

// Without a document the recorders are searched again at once.
void CRiduDORURApp::DoHotPlug() {
    if (!fHotPlugPending) return;
    // The recorder settings sheet, modal while it is up, lists the recorders
    // afresh itself.
    for (long item = 1; fDirectors && item <= fDirectors->GetNumItems(); ++item) {
        if (auto* sheet = dynamic_cast<CRecorderSettingsDialog*>(fDirectors->NthItem(item))) {
            fHotPlugPending = false;
            sheet->DoRescan(true);
            return;
        }
    }
    // The erase works on the current recorder: a new search now would take
    // it from under the erasing thread. The change waits for the next idle.
    if (fBlanking) return;
    // A write holds the current recorder, a remote one included: the search
    // waits until the write is over.
    for (long index = 1; CDocument* document = NthDocument(index); ++index)
        if (auto* disc = dynamic_cast<CRiduDORURDoc*>(document); disc && disc->IsWriting()) return;
    URecorder::FindRecorder();
    fHotPlugPending = false;
}

void CRiduDORURApp::DoRecorderChanged() {
    if (!fDirectors) return;
    std::vector<CDirector*> directors;
    for (long item = 1; item <= fDirectors->GetNumItems(); ++item)
        directors.push_back(fDirectors->NthItem(item));
    for (CDirector* director : directors)
        director->DoCommand(kRecorderChangedCommand);
}

bool CRiduDORURApp::Quit() {
    bool quitting = CApplication::Quit();
    if (quitting) fQuitAccepted = true;
    return quitting;
}

void CRiduDORURApp::CancelRunningWork() {
    for (long index = 1; CDocument* document = NthDocument(index); ++index)
        if (auto* disc = dynamic_cast<CRiduDORURDoc*>(document)) disc->CancelWithoutAsking();
}

// --- Exit

// The default writer is stored before the preferences are saved, and the
// framework's own clean-up, which flushes the named preferences, comes last.
void CRiduDORURApp::Exit() {
    if (CKavorPrefs::Current()) UKavorConvertedItems::CleanConvertedItemsFolder(UKavorConvertedItems::kAtQuit);
    DestroyScratchPartitions();
    // An image the program serves cannot outlive it.
    UImageMounter::EjectServedImages();
    if (CKavorPrefs* prefs = CKavorPrefs::Current()) {
        if (gRecorder && !gRecorder->IsDriveless()) prefs->SetDefaultWriter(gRecorder->GetDeviceRef());
        prefs->SaveToDisk(false);
    }
    LeaveDrive();
    delete fAboutBox;
    fAboutBox = nullptr;
    delete fCreditsBox;
    fCreditsBox = nullptr;
    // Closed Preferences only hid their window, which the quit's round of
    // the windows on screen did not reach.
    delete KavorPrefsDialog::Get();
    // The drives a copy or an audio CD looked at are let go with the program.
    UCDDriverPool::DisposePool();
    UCGImagePool::Flush();
    CApplication::Exit();
}

// A disc that nothing of the desktop uses comes out with the program; one
// with a mounted volume stays for the user. The system may mount the drive's
// discs again.
void CRiduDORURApp::LeaveDrive() {
    if (!gRecorder || gRecorder->IsDriveless()) return;
    gRecorder->TestUnitReady();
    const short status = gRecorder->TestUnitReady();
    if (status != kUnitNoMedium && status != kUnitError && !DriveHasMountedVolumes(gRecorder)) gRecorder->Eject();
    KavorDriverEnableMounting(gRecorder->GetDeviceRef(), true);
}

// The drives that audio and copies read from, with the one the user chose to
// read from first.
void CRiduDORURApp::StartDriverPool() {
    UCDDriverPool::InitPool(false);
    tCDDriverIdentification preferred = CKavorPrefs::Current()->GetPreferredDAEDriver();
    UCDDriverPool::SetPreferredDriverInfo(preferred, TDriver());
}

// The disk-arbitration layer asks whether the program claims a disk it does
// not recognise: only one in the current real drive.
bool MyUnrecognizedDiskHandler(const char* disk, int, const char*, const char*, const char*, bool, bool) {
    if (!gRecorder || gRecorder->IsDriveless() || !disk) return false;
    TDriver driver;
    driver.GetDeviceDriver(gRecorder->GetDeviceRef());
    return driver.OwnsDisk(disk);
}

// The scratch partitions, last first, each after asking.
void CRiduDORURApp::DestroyScratchPartitions() {
    if (!fScratchPartitions) return;
    while (fScratchPartitions->GetNumItems() > 0) {
        auto* partition = static_cast<CSoftPartition*>(fScratchPartitions->LastItem());
        fScratchPartitions->Remove(partition);
        try {
            partition->Destroy(true);
        } catch (const LException&) {
        }
        delete partition;
    }
}

// --- Server mode

bool CRiduDORURApp::GetServerMode() {
    return gServerMode;
}

void CRiduDORURApp::SetServerMode(bool on) {
    sFakeServerMode = on;
}

bool CRiduDORURApp::GetFakeServerMode() {
    return sFakeServerMode;
}

// --- The mouse wheel

void CRiduDORURApp::InstallWheelHandler() {
    fWheelHandler.SetOwner(this);
    fWheelHandler.SetMember(&CRiduDORURApp::HandleScrollWheel);
    FailOSErr(OSErr(fWheelHandler.Install(GetApplicationEventTarget(), kEventClassMouse, kEventMouseWheelMoved)));
}

OSStatus CRiduDORURApp::HandleScrollWheel(EventHandlerCallRef, EventRef event) {
    UInt16 axis = 0;
    SInt32 delta = 0;
    Point where{0, 0};
    GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof axis, nullptr, &axis);
    GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta, nullptr, &delta);
    GetEventParameter(event, kEventParamMouseLocation, kTypeQDPoint, nullptr, sizeof where, nullptr, &where);
    DoScrollEvent(axis == kVerticalWheelAxis, delta, where);
    return noErr;
}

void CRiduDORURApp::DoScrollEvent(bool vertical, long delta, Point where) {
    WindowRef macWindow = nullptr;
    if (FindWindow(where, &macWindow) != inContent || !macWindow) return;
    if (GetWindowKind(macWindow) != CWindow::kFrameworkWindowKind) return;
    auto* window = reinterpret_cast<CWindow*>(GetWRefCon(macWindow));
    if (!window) return;
    Rect content;
    if (GetWindowBounds(macWindow, kWindowContentRgn, &content) != noErr) return;
    Point local{short(where.v - content.top), short(where.h - content.left)};
    CView* deepest = DeepestViewUnder(window, local);
    // A window built of views holds its panes in the tree of a pane view.
    Point inPanes{0, 0};
    if (deepest == window)
        if (CHIViewPane* panes = CHIViewPane::FindUnder(macWindow, local, &inPanes))
            deepest = DeepestViewUnder(panes, inPanes);
    CScrollPane* scrollPane = EnclosingScrollPane(deepest);
    if (!scrollPane) return;
    short hStep = 0, vStep = 0;
    scrollPane->GetSteps(&hStep, &vStep);
    if (vertical)
        scrollPane->PinnedScrollBy(0, -kWheelSteps * delta * vStep);
    else
        scrollPane->PinnedScrollBy(-kWheelSteps * delta * hStep, 0);
}

// --- The display

void CRiduDORURApp::InstallDisplayChanged() {
    if (fSwitchboard)
        fSwitchboard->InstallEventHandler(kCoreEventClass, kDisplayConfigurationChanged,
                                          CAppleEventObject::GenericAppHandler);
}

void CRiduDORURApp::DisplayChanged() {
    std::vector<WindowRef> visible;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        if (IsWindowVisible(window)) visible.push_back(window);
    for (WindowRef window : visible) {
        HideWindow(window);
        ShowWindow(window);
    }
}

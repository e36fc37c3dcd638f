/*
 * Runs the document's main window: builds it from a nib, keeps its controls in step with the disc,
 * the recorder and any write, and takes it all down again. IRiduDORURDoc makes the window, then
 * the formats drawer, then shows a disc type, and lastly starts the repeating idle work. After
 * that SpendTime does what was put off, such as the first recorder search and the redrawing of a
 * gauge marked dirty. Discs, files and controllers are kept by kind and deleted in the destructor;
 * fDisc, fFile and fController only point at the current ones.
 */
#include "src/app/document/CRiduDORURDoc.h"

#include "base/Clock.h"
#include "carbon/processes/Sound.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/CRiduDORURApp.h"
#include "src/app/MediaAssetTodo.h"
#include "src/app/MediaAssetTodo.h"
#include "src/app/controllers/CZ5ContentPane.h"
#include "src/app/controllers/CZ5UIController.h"
#include "src/app/controllers/CZ5UIControllerAudio.h"
#include "src/app/controllers/CZ5UIControllerCopy.h"
#include "src/app/controllers/CZ5UIControllerDVD.h"
#include "src/app/controllers/CZ5UIControllerData.h"
#include "src/app/controllers/CZ5UIControllerMP3.h"
#include "src/app/controllers/CZ5UIControllerOther.h"
#include "src/app/controllers/CZUIControllerVideo.h"
#include "src/app/discpanes/CDiscPane.h"
#include "src/app/discpanes/CRiduDORURPane.h"
#include "src/app/drawer/CFormatsDrawer.h"
#include "src/app/scripting/CDiscAE.h"
#include "src/disc/CDisc.h"
#include "src/disc/kinds/UDiscSubType.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/system/UEvents.h"
#include "src/recording/CRecorder.h"
#include "src/recording/URecorder.h"
#include "src/recording/devices/UDevices.h"
#include "src/ui/progress/CThermometerPane.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/threads/LXThread.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/drag/CPaneCatcher.h"
#include "src/framework/windows/CDesktop.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/views/CHIViewPane.h"
#include "src/hiview/views/CPaneHIView.h"
#include "src/hiview/skin/CZ6Button.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/events/HIViewBroadcaster.h"
#include "src/hiview/skin/UCGImagePool.h"
#include "src/hiview/events/UWindowEvents.h"
#include "src/hiview/skin/Z6Button.h"
#include "src/hiview/skin/Z6Picture.h"
#include "src/hiview/skin/Z6Tabs.h"
#include "src/hiview/skin/Z6TimeDisplay.h"

// Set once the window and drawer exist and before the first disc type is shown. The destructor
// clears it only if it still names the document being destroyed.
CRiduDORURDoc* gDoc = nullptr;

namespace {

const char* const kNibName = "KavorMain";
const char* const kWindowName = "Main";
const char* const kPositionKey = "main window position";
const char* const kSizeKey = "main window size";

// The six buttons the controllers take over, and the player group.
constexpr OSType kMainBottomButtons[] = {'6NuD', '6NuF', '6Add', '6Rmv', '6Imp', '6Exp'};
constexpr OSType kPlayerControls[] = {'6FRw', '6Ply', '6Pau', '6FFw', '6Stp', '6AuW', '6Tim'};
// Views that stay usable while the covers show.
constexpr OSType kDefyDisabilityButtons[] = {'6Abo', '6Ab2', '6Hlp', '6Fmt'};

// The rewind and fast-forward buttons repeat these commands while held.
constexpr UInt32 kRewindCommand = 25055;
constexpr UInt32 kForwardCommand = 25054;

// Help tags: (list, item) of the short and the long text.
constexpr short kHelpTags = 8107;
struct HelpTag {
    OSType view;
    short shortItem;
    short longItem;
};
constexpr HelpTag kHelpTagsOfViews[] = {{'6Stp', 5, 6}, {'6FFw', 7, 8}, {'6FRw', 9, 10}};

// How the frame and controls follow the window's edges: the binder's flags
// (follow the bottom, the right, stay centred) and its growth. A view bound
// to an edge keeps its size only when its growth names that edge's axis too
// (kSame); without it the view's far edge stays put and the view shrinks.
struct Binding {
    OSType view;
    SInt32 bind;
    SInt32 grow;
};
constexpr SInt32 kBottom = HIViewBinder::kBindBottom;
constexpr SInt32 kRight = HIViewBinder::kBindRight;
constexpr SInt32 kCentreH = HIViewBinder::kBindCenterHorizontally;
constexpr SInt32 kCentre = HIViewBinder::kBindCenterHorizontally | HIViewBinder::kBindCenterVertically;
constexpr SInt32 kWide = HIViewBinder::kGrowWidth;
constexpr SInt32 kTall = HIViewBinder::kGrowHeight;
// All bits are set in -1, so it names both growth axes whatever values the flags have.
constexpr SInt32 kSame = -1;
// For example, '6Fil' is bound to the bottom and right with kSame, so it moves with that corner at
// a constant size. '6Top' is bound to no edge and has kWide, so it keeps its origin and stretches
// sideways.
constexpr Binding kBindings[] = {
    {'6Top', 0, kWide},          {'6Bar', 0, kWide},
    {'6Lft', 0, kTall},          {'6Rgt', kRight, kWide | kTall},
    {'6Bot', kBottom, kTall | kWide}, {'Z6Tb', kCentreH, 0},
    {'Vers', kRight, kSame},     {'6Fmt', kRight, kSame},
    {'6CFm', kRight, kSame},     {'6ReP', kRight, kSame},
    {'6RSl', kRight, kSame},     {'6Ctr', 0, kWide | kTall},
    {'Cent', 0, kWide | kTall},  {'Rnd6', kCentre, 0},
    {'GrTx', kCentre, 0},        {'6BoP', kBottom, kTall | kWide},
    {'66PH', kBottom, kSame},    {'6NuD', kBottom, kSame},
    {'6Add', kBottom, kSame},    {'6Rmv', kBottom, kSame},
    {'6Imp', kBottom, kSame},    {'6Exp', kBottom, kSame},
    {'6FRw', kBottom, kSame},    {'6Ply', kBottom, kSame},
    {'6Pau', kBottom, kSame},    {'6FFw', kBottom, kSame},
    {'6Stp', kBottom, kSame},    {'6Tim', kBottom, kSame},
    {'6AuW', kBottom, kSame},    {'6FiC', kBottom | kRight, kSame},
    {'6Fil', kBottom | kRight, kSame}, {'6Ab2', kBottom | kRight, kSame},
    {'6Rec', kBottom | kRight, kSame}, {'6Abo', kBottom | kRight, kSame},
    {'DisA', 0, kWide | kTall},  {'DisB', kBottom, kTall | kWide},
};

// The recorder line's texts.
constexpr short kRecorderTexts = 204;
constexpr short kScanningItem = 1;
constexpr short kSimulationItem = 25;
constexpr short kSeparatorItem = 26;
constexpr short kDocumentTexts = 8101;
constexpr short kNoRecorderItem = 14;
// UpdateRecorderPane leaves out the bus name for a recorder on a bus of this type.
constexpr UInt8 kOtherBus = 1;
constexpr unsigned short kScanningRed = 0xFA00;
constexpr long kBusyCursorDelay = 80;
// What a scan notes without a current recorder.
constexpr DeviceRef kNoDevice = 0;

// The fill gauge measures against a CD or a DVD.
constexpr short kFillCD = 1;
constexpr short kFillDVD = 2;

constexpr short kCloseRefusedBeep = 1;

// The workers get their turns tick by tick while the main thread waits.
void WaitUntilTick(UInt32 tick) {
    // The signed difference keeps working when the tick counter wraps. With tick 5 and a count of
    // 0xFFFFFFFE the difference is 7, so the wait goes on, where a plain comparison would end it
    // at once.
    while (SInt32(tick - TickCount()) > 0) {
        LXThreadYield();
        Delay(1, nullptr);
    }
}

} // namespace

CKavorPrefs* CRiduDORURDoc::Prefs() { return CKavorPrefs::Current(); }

// --- Construction

CRiduDORURDoc::CRiduDORURDoc() : CDocument(false) {
    MakeControllers();
    fMediaAssetTodo = NewMediaAssetTodoList();
}

// All seven are made by the document's constructor, before BuildWindow has run, so a controller's
// constructor cannot count on the window or its views.
void CRiduDORURDoc::MakeControllers() {
    fDataController = new CZ5UIControllerData(this);
    fAudioController = new CZ5UIControllerAudio(this);
    fOtherController = new CZ5UIControllerOther(this);
    fCopyController = new CZ5UIControllerCopy(this);
    fDVDController = new CZ5UIControllerDVD(this);
    fMP3Controller = new CZ5UIControllerMP3(this);
    fVideoController = new CZUIControllerVideo(this);
}

void CRiduDORURDoc::DeleteControllers() {
    // fController only points at one of the seven deleted below, so it is cleared and not deleted
    // itself.
    fController = nullptr;
    delete fDataController;
    delete fAudioController;
    delete fOtherController;
    delete fCopyController;
    delete fDVDController;
    delete fMP3Controller;
    delete fVideoController;
    fDataController = nullptr;
    fAudioController = nullptr;
    fOtherController = nullptr;
    fCopyController = nullptr;
    fDVDController = nullptr;
    fMP3Controller = nullptr;
    fVideoController = nullptr;
}

void CRiduDORURDoc::IRiduDORURDoc(CApplication* owner, bool printable) {
    fDisc = nullptr;
    fController = nullptr;
    fContentPane = nullptr;
    IDocument(owner, printable);
    // A failed installation is thrown here, before any window has been made.
    FailOSErr(OSErr(UWindowEvents::InstallTitleBarHooks()));
    BuildWindow(nullptr);
    fFormatsDrawer = new CFormatsDrawer(this);
    fFormatsDrawer->IFormatsDrawer();
    DependUpon(fFormatsDrawer);
    gDoc = this;
    fDiscAE = new CDiscAE(this);
    ShowPreferredDiscType();
    fWindowTitle = TCFString(gAppName);
    fWindow->SetTitle(fWindowTitle);
    // In server mode the window stays hidden and the drawer is left closed, whatever the
    // preference says. Otherwise the drawer state that Close saved is restored once the window is
    // on screen.
    if (gServerMode) {
        fWindow->Hide();
    } else {
        fWindow->Show();
        fWindow->Select();
        if (CKavorPrefs* prefs = Prefs(); prefs && prefs->GetFormatsDrawerOpen()) {
            fFormatsDrawer->OpenDrawerWindow(kDrawerEdge, false, true);
            FormatsDrawerToggled();
        }
    }
    fWriting = false;
    if (gDesktop) gDesktop->UpdateWindows();
    // Leaves the first recorder search to the first null event in SpendTime, when the window is
    // already up, so that the search does not hold back its appearance.
    fFirstIdle = true;
    long sleep = 0;
    Dawdle(&sleep);
    StartRepeating();
    StartCameraMonitoring();
}

// A preferred type that cannot be shown (its disc or controller is not in
// this program) opens the data disc instead.
void CRiduDORURDoc::ShowPreferredDiscType() {
    CKavorPrefs* prefs = Prefs();
    short preferred = prefs ? prefs->GetDiscType() : kDataDiscType;
    try {
        SetDiscType(preferred);
    } catch (const LException& e) {
        // Only a paramErr raised while no disc is set leads to the data disc. Another error, or a
        // failure after fDisc was set, goes on to the caller, and so does a failure of the second
        // attempt.
        if (e.GetErrorCode() != paramErr || fDisc) throw;
        SetDiscType(kDataDiscType);
    }
}

CRiduDORURDoc::~CRiduDORURDoc() {
    StopRepeating();
    delete fDiscAE;
    fDiscAE = nullptr;
    ReleaseRecorder();
    // The controller is swapped out first, while the drawer, the window and the discs still exist.
    // The controllers themselves are deleted only near the end, after the discs and files.
    if (fController) fController->SwapOut(true);
    // The dependency made in IRiduDORURDoc is cancelled before the drawer is deleted, so that the
    // document is not left depending on a destroyed object.
    if (fFormatsDrawer) CancelDependency(fFormatsDrawer);
    delete fFormatsDrawer;
    fFormatsDrawer = nullptr;
    // The panes in the window go with it; the content pane tells us.
    fDiscPane = nullptr;
    fKavorPane = nullptr;
    fProgressArea = nullptr;
    // The covering views are let go while their window stands: the last
    // release of a view takes its bindings off the window's event target.
    fDisA = CHIView();
    fDisB = CHIView();
    delete fWindow;
    fWindow = nullptr;
    // ShowPreferredDiscType reads this at the next start. A type of 0 or less, as when no disc
    // type was ever shown, leaves the stored preference as it was.
    if (CKavorPrefs* prefs = Prefs(); prefs && fDiscType > 0) prefs->SetDiscType(fDiscType);
    // The document's file is one of the files kept per type.
    fFile = nullptr;
    for (CDisc*& disc : fDiscs) {
        delete disc;
        disc = nullptr;
    }
    for (CResFile*& file : fFiles) {
        delete file;
        file = nullptr;
    }
    fDisc = nullptr;
    if (gDoc == this) gDoc = nullptr;
    DeleteControllers();
    CFormatsDrawer::DocumentClosed();
    delete fMediaAssetTodo;
    fMediaAssetTodo = nullptr;
}

// --- The main window

void CRiduDORURDoc::BuildWindow(char** /*unused*/) {
    auto* dialog = new CNibDialog;
    try {
        dialog->INibDialog(TCFString(kNibName), TCFString(kWindowName), this);
    } catch (...) {
        // fWindow is not set until the dialog is complete, so the destructor would not find a
        // half-built one. It has to be deleted here before the error goes on.
        delete dialog;
        throw;
    }
    fWindow = dialog;
    dialog->SetWindowPositionPrefsPropertyName(TCFString(kPositionKey));
    dialog->SetWindowSizePrefsPropertyName(TCFString(kSizeKey));
    Rect limits{kMinWindowHeight, kMinWindowWidth, kMaxWindowHeight, kMaxWindowWidth};
    dialog->SetSizeRect(&limits);
    // These two areas must be found before MakeProgressArea and MakeDefaultPane, which put their
    // panes inside them.
    fContentArea = dialog->FindHIViewPaneByID(kMainSignature, '6Ctr');
    fBottomArea = dialog->FindHIViewPaneByID(kMainSignature, '6BoP');
    MakeProgressArea();
    CreateKavor6GUI();
    UpdateRecorderPane();
    MakeDefaultPane();
    // The size changes only after CreateKavor6GUI has bound the views, so that they follow the
    // window from its nib size to the default one. The saved state comes last, so that the default
    // size does not overwrite it.
    dialog->ChangeSize(kWindowWidth, kWindowHeight);
    dialog->RestoreWindowStateFromPreferences(true);
}

// Hidden until a write shows its progress there.
void CRiduDORURDoc::MakeProgressArea() {
    fProgressArea = new CPane(fBottomArea, this, 10, 10, 0, 0, sizELASTIC, sizELASTIC);
    // FitToEnclosure stretches the 10 by 10 pane over the bottom area, and the elastic sizing on
    // both axes keeps it filling that area when the window is resized.
    fProgressArea->FitToEnclosure(true, true);
    fProgressArea->Hide();
}

void CRiduDORURDoc::MakeDefaultPane() {
    fKavorPane = new CRiduDORURPane;
    fKavorPane->IRiduDORURPane(fContentArea, this, 10, 10, 0, 0, sizELASTIC, sizELASTIC, this);
    fKavorPane->FitToEnclosure(true, true);
    SetGopher(fKavorPane);
}

void CRiduDORURDoc::BindViews() {
    CNibDialog* dialog = GetNibDialog();
    for (const Binding& binding : kBindings)
        dialog->BindSub(kMainSignature, SInt32(binding.view), binding.bind, binding.grow);
}

void CRiduDORURDoc::CreateKavor6GUI() {
    BindViews();
    CZ6Button(GetKavor6Control('6RSl')).GetZ6Button()->SetImmediateAction(true);
    CHIView recorderLine = GetKavor6Control('6ReP');
    // A long recorder description is cut at its end. The broadcaster made next reports the line's
    // events to ListenToMessage, which starts a new search.
    recorderLine.Truncate(truncEnd);
    (new HIViewBroadcaster(recorderLine, kRecorderPaneMessage))->AddListener(this);
    CHIView network = GetKavor6Control('Rnd6');
    network.Hide();
    if (auto* picture = dynamic_cast<Z6Picture*>(network.GetTViewPlus(true))) {
        picture->SetImage(UCGImagePool::GetImage(TCFString("Z6WMRendezvous.scaled.png")), true, true, false);
        picture->SetAlpha(0.2f);
    }
    fServerTextFormat = GetKavor6Control('GrTx').GetStaticText();
    // A track command is sent over and over while the button is held down, which is what makes
    // winding continuous.
    CZ6Button(GetKavor6Control('6FRw')).GetZ6Button()->SetTrackCommand(kRewindCommand);
    CZ6Button(GetKavor6Control('6FFw')).GetZ6Button()->SetTrackCommand(kForwardCommand);
    // When BuildWindow calls this method the drawer has not been made yet. It counts as closed, so
    // '6Fmt' shows and '6CFm' is hidden.
    FormatsDrawerToggled();
    for (OSType id : kMainBottomButtons) SetBottomButtonStyle(id);
    // '6NuF' has no entry in kBindings; it is bound to '6NuD' instead, which follows the bottom
    // edge.
    GetKavor6Control('6NuF').Bind(0, 0, GetKavor6Control('6NuD'));
    if (auto* tabs = dynamic_cast<Z6Tabs*>(GetKavor6Control('Z6Tb').GetTViewPlus(true))) tabs->RepositionCaptions();
    GetKavor6Control('Vers').SetStaticText(TCFString(gVersion));
    SetKavor6ControlVisible('6Abo', false);
    SetKavor6ControlVisible('6Ab2', false);
    SetKavor6ControlVisible('6Rec', true);
    for (const HelpTag& tag : kHelpTagsOfViews)
        GetKavor6Control(tag.view).SetTooltips(TCFString(kHelpTags, tag.shortItem), TCFString(kHelpTags, tag.longItem));
    // With both flags set, the first SpendTime chooses between CD and DVD and fills in the gauge.
    fFillIndicatorDirty = true;
    fMediaKindDirty = true;
    fDisA = GetKavor6Control('DisA');
    fDisB = GetKavor6Control('DisB');
    for (CHIView* cover : {&fDisA, &fDisB}) {
        // The order of the two loops matters. Each view raised goes in front of its siblings, so
        // the buttons in kDefyDisabilityButtons must be raised after the covers to end up above
        // them and stay clickable.
        cover->SetZOrder(kHIViewZOrderAbove);
        cover->Hide();
    }
    for (OSType id : kDefyDisabilityButtons) GetKavor6Control(id).SetZOrder(kHIViewZOrderAbove);
}

// The caption under each bottom button is centred under it in the small
// system font.
void CRiduDORURDoc::SetBottomButtonStyle(unsigned long id) const {
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseJustMask;
    style.font = kControlFontSmallSystemFont;
    style.just = teJustCenter;
    CZ6Button(GetKavor6Control(id)).InitializeCaption(true, &style);
}

CHIView CRiduDORURDoc::GetKavor6Control(unsigned long id) const {
    CNibDialog* dialog = GetNibDialog();
    // Without a nib dialog, for instance before BuildWindow has set fWindow, the caller gets a
    // null view. Callers that can run that early have to test for it, as SetKavor6ControlVisible
    // does.
    if (!dialog) return CHIView();
    return dialog->FindHIViewByID(kMainSignature, SInt32(id), false);
}

void CRiduDORURDoc::SetKavor6ControlVisible(unsigned long id, bool visible) {
    CHIView view = GetKavor6Control(id);
    if (!view.IsNull()) view.SetVisible(visible);
}

CNibDialog* CRiduDORURDoc::GetNibDialog() const { return dynamic_cast<CNibDialog*>(fWindow); }

CHIView CRiduDORURDoc::GetFormatsDrawerItem(unsigned long id, long index, bool mustExist) const {
    // Without a drawer, mustExist decides between throwing kNilObjectErr and returning a null view
    // that the caller must test.
    if (!fFormatsDrawer) {
        if (mustExist) Fail(kNilObjectErr);
        return CHIView();
    }
    return fFormatsDrawer->FindHIViewByID(OSType(id), SInt32(index), mustExist);
}

Z6TimeDisplay* CRiduDORURDoc::GetZ6TimeDisplay() const {
    CHIView view = GetKavor6Control('6Tim');
    // The result is null both when the view is absent and when it is not a time display, so one
    // test is enough for the caller.
    return view.IsNull() ? nullptr : dynamic_cast<Z6TimeDisplay*>(view.GetTViewPlus(false));
}

void CRiduDORURDoc::HideAllBottomZ5Buttons() {
    for (OSType id : kMainBottomButtons) SetKavor6ControlVisible(id, false);
    for (OSType id : kPlayerControls) SetKavor6ControlVisible(id, false);
}

void CRiduDORURDoc::EnableOrDisablePlayerButtons(bool enable) {
    for (OSType id : kPlayerControls) {
        CHIView view = GetKavor6Control(id);
        if (!view.IsNull()) view.SetActive(enable);
    }
}

void CRiduDORURDoc::FormatsDrawerToggled() {
    // A missing drawer counts as closed. The two views take turns: '6Fmt' shows while the drawer
    // is closed and '6CFm' while it is open.
    bool open = fFormatsDrawer && fFormatsDrawer->IsDrawerOpen();
    SetKavor6ControlVisible('6Fmt', !open);
    SetKavor6ControlVisible('6CFm', open);
}

// The strip is as wide as the window less the room of the gauge and the
// write button, and grows with the window.
CThermometerPane* CRiduDORURDoc::CreateZ5ThermometerPane() {
    // In a window 800 wide the strip is 800 - 210 = 590 wide. It runs from 40 to 630 and leaves
    // 170 at the right.
    constexpr short kLeft = 40, kTop = 12, kHeight = 33, kNarrower = 210;
    Rect bounds;
    fWindow->GetBounds(&bounds);
    auto* pane = new CThermometerPane;
    pane->IThermometerPane(fProgressArea, this, short(bounds.right - bounds.left - kNarrower), kHeight, kLeft, kTop,
                           sizELASTIC, sizFIXEDTOP);
    fProgressArea->Show();
    CHIView abort = GetKavor6Control('6Ab2');
    abort.Show();
    pane->SetAttachedView(abort);
    return pane;
}

// --- The title and the marks of the window

TCFString CRiduDORURDoc::GetName() {
    // The document file's name comes first, then the disc's own name, then an empty string. The
    // window title differs: without a file, AdjustWindowTitle uses the application's name and not
    // the disc's.
    if (fFile) return CDocument::GetName();
    if (fDisc) return fDisc->GetName();
    return TCFString("");
}

// The proxy icon follows the document file as the title does.
void CRiduDORURDoc::AdjustWindowTitle() {
    if (!fWindow) return;
    TCFString title = fFile ? CDocument::GetName() : TCFString(gAppName);
    if (title.CompareTo(fWindow->GetTitle(), kCFCompareCaseInsensitive) != 0) fWindow->SetTitle(title);
    UpdateWindowProxy();
}

void CRiduDORURDoc::UpdateWindowModified() {
    if (!fWindow) return;
    // The window counts as modified when its disc cannot be closed as it stands. SpendTime calls
    // this each time, so a change to the disc needs no notice of its own.
    SetWindowModified(fWindow->GetMacWindow(), fDisc && !CanCloseDisc(fDiscType));
}

void CRiduDORURDoc::UpdateWindowProxy() {
    if (!fWindow) return;
    WindowRef window = fWindow->GetMacWindow();
    if (!fFile) {
        RemoveWindowProxy(window);
        return;
    }
    FSSpec spec = fFile->GetFSSpec().GetFSSpec();
    // If the file cannot serve as proxy, the old icon is removed so that it does not go on
    // standing for another file.
    if (SetWindowProxyFSSpec(window, &spec) != noErr) RemoveWindowProxy(window);
}

// --- The fill gauge and the watermark

void CRiduDORURDoc::UpdateFillIndicator() {
    CKavorPrefs* prefs = Prefs();
    // The dirty flags stay set on this early return, so SpendTime tries again at its next call.
    if (!prefs) return;
    // The disc chooses the gauge type only when the media kind is marked dirty. A plain size
    // change keeps the type held in the preferences.
    if (fMediaKindDirty && fDisc) {
        long requirement = UDiscSubType::GetMediaRequirement(fDisc->GetDiscSubtype());
        if (requirement == 1) prefs->SetFillIndicatorType(kFillCD);
        if (requirement == 2) prefs->SetFillIndicatorType(kFillDVD);
        // Requirement 3 selects a CD only for a disc that has tracks and is not a single Mode 1
        // track. An empty disc or a single Mode 1 track leaves the preference alone, as does a
        // requirement outside 1 to 3.
        if (requirement == 3 && fDisc->GetNumTracks() > 0 && !fDisc->IsMode1SingleTrack())
            prefs->SetFillIndicatorType(kFillCD);
    }
    long maximum = 0;
    CHIView caption = GetKavor6Control('6FiC');
    switch (prefs->GetFillIndicatorType()) {
    case kFillCD:
        caption.SetTitle(TCFString("Z6FillCD"));
        maximum = prefs->GetFillIndicatorCDSectors();
        break;
    case kFillDVD:
        caption.SetTitle(TCFString("Z6FillDVD"));
        maximum = prefs->GetFillIndicatorDVDSectors();
        break;
    default:
        break;
    }
    CHIView gauge = GetKavor6Control('6Fil');
    // The maximum and the value are both in sectors. The maximum is set first because a control
    // limits its value to its range; without a disc the gauge reads 0.
    gauge.SetMaximum(SInt32(maximum));
    gauge.SetValue(fDisc ? SInt32(fDisc->CalcDiscSize(true, true)) : 0);
    fFillIndicatorDirty = false;
    fMediaKindDirty = false;
}

void CRiduDORURDoc::SetWatermarkForDiscType(short discType, bool faint) {
    // Tabs count from 1, so entry 0 is an unused null and the tab number serves as the index. For
    // a tab outside the range the image stays empty and the picture is cleared.
    static const char* const kWatermarks[] = {nullptr, "Z6WMData.scaled.png", "Z6WMAudio.scaled.png",
                                              "Z6WMVideo.scaled.png", "Z6WMCopy.scaled.png"};
    long tab = DiscTypeToTab(discType);
    TCGImageRef image;
    if (tab >= 1 && tab <= kTabCount) image = UCGImagePool::GetImage(TCFString(kWatermarks[tab]));
    CHIView view = GetKavor6Control('6WMv');
    auto* picture = dynamic_cast<Z6Picture*>(view.GetTViewPlus(true));
    picture->SetImage(image, true, true, false);
    picture->SetAlpha(faint ? 0.2f : 0.6f);
    view.Show();
    view.Invalidate();
}

// --- The recorder line

void CRiduDORURDoc::UpdateRecorderPane() {
    CHIView line = GetKavor6Control('6ReP');
    if (line.IsNull()) return;
    TCFString text;
    // Scanning takes precedence over a current recorder, so the line shows the search even when a
    // recorder from before is still set.
    if (fScanning) {
        text = TCFString(kRecorderTexts, kScanningItem);
    } else if (gRecorder) {
        TCFString name, bus;
        gRecorder->GetDescription(name, bus);
        text = name;
        // A full line reads as name, separator, bus, separator, simulation text. The bus part
        // drops out when it is empty or of type kOtherBus, and the simulation part when simulation
        // is off or the recorder is driveless.
        if (!bus.IsEmpty() && UDevices::GetDeviceBusType(gRecorder->GetDeviceRef()) != kOtherBus)
            text = name + TCFString(kRecorderTexts, kSeparatorItem) + bus;
        if (CRecorder::GetSimulationMode() && !gRecorder->IsDriveless())
            text += TCFString(kRecorderTexts, kSeparatorItem) + TCFString(kRecorderTexts, kSimulationItem);
    } else {
        text = TCFString(kDocumentTexts, kNoRecorderItem);
    }
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseJustMask | kControlUseForeColorMask;
    style.font = kControlFontSmallSystemFont;
    style.just = teJustRight;
    // Both cases set the colour, because the red of a search would otherwise stay on the line
    // after it ended.
    style.foreColor = fScanning ? RGBColor{kScanningRed, 0, 0} : RGBColor{0, 0, 0};
    SetControlFontStyle(line, &style);
    line.SetStaticText(text);
}

void CRiduDORURDoc::SetRecorderPaneScanning(bool scanning) {
    fScanning = scanning;
    UpdateRecorderPane();
}

void CRiduDORURDoc::DoRecorderChanged() { UpdateRecorderPane(); }

// The scanning text is drawn before the search and stays for at least
// kMinimumScanTicks, so that a quick search still shows that one ran.
void CRiduDORURDoc::DoScan() {
    // The device is noted before FindRecorder, which can replace gRecorder. Comparing devices and
    // not recorder objects means that finding the same drive again does not count as a change.
    DeviceRef before = gRecorder ? gRecorder->GetDeviceRef() : kNoDevice;
    if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
    UInt32 start = TickCount();
    SetRecorderPaneScanning(true);
    try {
        if (fWindow) GetKavor6Control('6ReP').Display();
        URecorder::FindRecorder();
        // The minimum runs from before the search, so a search that has already taken that long
        // adds no wait.
        WaitUntilTick(start + kMinimumScanTicks);
    } catch (...) {
        // A failed search must put back the normal text and the cursor too, or the window would go
        // on looking busy.
        SetRecorderPaneScanning(false);
        CACurs::StopSpinning();
        throw;
    }
    SetRecorderPaneScanning(false);
    CACurs::StopSpinning();
    DeviceRef after = gRecorder ? gRecorder->GetDeviceRef() : kNoDevice;
    // The notice goes through the application and not straight to this document's own
    // DoRecorderChanged. That method need not be called here, since the line was already redrawn
    // when scanning was switched off.
    if (!UDevices::SameDevice(before, after))
        if (auto* application = dynamic_cast<CRiduDORURApp*>(gApplication)) application->DoRecorderChanged();
}

void CRiduDORURDoc::ListenToMessage(SInt32 message, void* /*param*/) {
    if (message == kRecorderPaneMessage) DoScan();
}

// --- Time

void CRiduDORURDoc::SpendTime(const EventRecord& event) {
    UpdateWindowModified();
    if (event.what == nullEvent && fFirstIdle) {
        // Cleared before the search, which yields to other threads and can throw, so it is not
        // started a second time from here. A search held back by Shift is not made up for later.
        fFirstIdle = false;
        if (!gRecorder && !RecorderSearchHeldBack()) DoScan();
    }
    if (fFillIndicatorDirty) UpdateFillIndicator();
    // The modified mark, the first search and the gauge are handled before this test, so they also
    // run in the background and during a write. The yield and the disc pane's buttons are left out
    // then.
    if (gInBackground || fWriting) return;
    LXThreadYield();
    if (fDiscPane && fDiscPane->IsVisible()) fDiscPane->UpdateButtons();
}

// Shift held now, or held when the program started (the launch lets the
// keys go before the first event).
bool CRiduDORURDoc::RecorderSearchHeldBack() const {
    if (UEvents::ShiftKeyIsDown()) return true;
    auto* application = dynamic_cast<CRiduDORURApp*>(gApplication);
    return application && application->RecorderSearchSkipped();
}

// The base class is called for its own idle work, but the sleep time it sets is replaced by
// kDawdleTicks.
void CRiduDORURDoc::Dawdle(long* maxSleep) {
    CDocument::Dawdle(maxSleep);
    *maxSleep = kDawdleTicks;
}

void CRiduDORURDoc::Suspend() {
    CDocument::Suspend();
    if (fController) fController->Suspend();
}

void CRiduDORURDoc::Resume() {
    CDocument::Resume();
    if (fController) fController->Resume();
}

// Drops reach the document from its drop areas as a change.
void CRiduDORURDoc::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (provider == fFormatsDrawer && reason == CNibDialog::kDrawerChanged) FormatsDrawerToggled();
    // Here info must point to a CDropData, so the drawer's changes are kept out by the provider
    // test and not by the reason alone. A drop ends here, while a drawer change also goes on to
    // CDocument.
    if (provider != fFormatsDrawer && reason == CPaneCatcher::kDropChange) return AcceptDropData(static_cast<CDropData*>(info));
    CDocument::ProviderChanged(provider, reason, info);
}

// --- Closing

bool CRiduDORURDoc::IsWriting() { return fWriting; }

bool CRiduDORURDoc::Close(bool quitting) {
    if (fWriting) {
        SysBeep(kCloseRefusedBeep);
        return false;
    }
    if (fFormatsDrawer) {
        // The state is read before the drawer is closed, since reading it afterwards would store
        // it as closed every time.
        bool open = fFormatsDrawer->IsDrawerOpen();
        if (open) fFormatsDrawer->CloseDrawerWindow(false);
        if (CKavorPrefs* prefs = Prefs()) prefs->SetFormatsDrawerOpen(open);
    }
    // A refusal while closing the discs stops the close here, with the window still up and the
    // application running.
    if (!CloseAllDiscs(quitting)) return false;
    // The application is taken into a local beforehand, and nothing after CDirector::Close uses a
    // member, because the document may no longer exist by then. Closing this document also ends
    // the program's run.
    CApplication* application = gApplication;
    if (!CDirector::Close(quitting)) return false;
    if (auto* kavor = dynamic_cast<CRiduDORURApp*>(application)) kavor->StopRunning();
    return true;
}

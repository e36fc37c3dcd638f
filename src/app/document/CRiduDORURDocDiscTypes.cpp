// Switching between the disc types: one disc per type, kept while another
// is shown; the disc panes, the content pane and the controller follow.
#include "src/app/document/CRiduDORURDoc.h"

#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5ContentPane.h"
#include "src/app/controllers/CZ5DVDPane.h"
#include "src/app/controllers/CZ5DataPane.h"
#include "src/app/controllers/CZ5MP3Pane.h"
#include "src/app/controllers/CZ5UIController.h"
#include "src/app/controllers/CZ5UIControllerDVD.h"
#include "src/app/controllers/CZ5UIControllerData.h"
#include "src/app/controllers/CZ5UIControllerMP3.h"
#include "src/app/controllers/CZ5UIControllerOther.h"
#include "src/app/discpanes/CDiscPane.h"
#include "src/app/discpanes/CRiduDORURPane.h"
#include "src/app/drawer/CFormatsDrawer.h"
#include "src/disc/CDisc.h"
#include "src/disc/UDisc.h"
#include "src/disc/UDiscSubType.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CResFile.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CWindow.h"

namespace {

constexpr long kScanCommand = 25000;
constexpr long kRecorderChangedCommand = 25089;
constexpr long kFormatsDrawerCommand = 25098;

// The Format menu and its disc-type commands.
constexpr long kFormatMenuCommand = 'mFmt';
struct DiscTypeCommand {
    long command;
    short discType;
};
constexpr DiscTypeCommand kDiscTypeCommands[] = {
    {25100, 1},  {25101, 2},  {25102, 3},  {25103, 4},  {25104, 5},
    {25105, 6},  {25106, 7},  {25108, 15}, {25110, 10}, {25111, 13},
    {25112, 11}, {25114, 14}, {25115, 16}, {25116, 18}, {25117, 19},
};

bool InRange(short discType) { return discType >= 1 && discType <= CRiduDORURDoc::kHighestDiscType; }

} // namespace

// What a switch made or found before it changes what is shown.
struct CRiduDORURDoc::Obtained {
    short discType = 0;
    CDisc* disc = nullptr;
    CDiscPane* pane = nullptr;
};

long CRiduDORURDoc::DiscTypeToTab(short discType) const { return UDiscSubType::TabFromDiscType(discType); }

short CRiduDORURDoc::GetTabDiscType(long tab) const {
    return tab >= 1 && tab <= kTabCount ? fTabDiscTypes[size_t(tab)] : 0;
}

CDisc* CRiduDORURDoc::GetKeptDisc(short discType) const {
    return InRange(discType) ? fDiscs[size_t(discType)] : nullptr;
}

CResFile* CRiduDORURDoc::KeptFile(short discType) const {
    return InRange(discType) ? fFiles[size_t(discType)] : nullptr;
}

CDisc* CRiduDORURDoc::GetDisc() { return fDisc; }

CDisc* CRiduDORURDoc::GetDiscForType(short discType) {
    if (!InRange(discType)) return nullptr;
    CDisc*& disc = fDiscs[size_t(discType)];
    if (disc) return disc;
    CResFile*& file = fFiles[size_t(discType)];
    if (file == fFile) fFile = nullptr;
    delete file;
    file = nullptr;
    disc = UDisc::NewDisc(discType);
    return disc;
}

CDiscPane* CRiduDORURDoc::CreateDiscPane(short discType) {
    Rect box;
    fKavorPane->GetDiscBox(&box);
    return CDiscPane::NewDiscPane(discType, fKavorPane, this, &box);
}

// The audio, copy and video families have no controller in this program:
// null for them.
CZ5UIController* CRiduDORURDoc::ControllerForType(short discType) const {
    switch (discType) {
    case 6:
    case 15:
    case 18:
        return nullptr;
    case 13:
        return fDataController;
    case 14:
        return fDVDController;
    case 16:
        return fMP3Controller;
    default:
        return fOtherController;
    }
}

void CRiduDORURDoc::SetDiscType(short discType) {
    if (discType > kHighestDiscType) Fail(paramErr);
    if (discType == fDiscType && fDisc && (fDiscPane || fContentPane)) return;
    if (!ControllerForType(discType)) Fail(paramErr);
    Obtained obtained = ObtainDiscAndPane(discType);
    PutInCurrent(obtained, obtained.discType);
}

// A type without a disc shows the data disc. Whatever fails here leaves the
// current disc as it was: a disc made for this switch goes again, with its
// slot, while a disc kept from before stays.
CRiduDORURDoc::Obtained CRiduDORURDoc::ObtainDiscAndPane(short discType) {
    Obtained obtained;
    obtained.discType = discType;
    bool kept = GetKeptDisc(discType) != nullptr;
    obtained.disc = GetDiscForType(discType);
    if (!obtained.disc) {
        obtained.discType = kDataDiscType;
        kept = GetKeptDisc(kDataDiscType) != nullptr;
        obtained.disc = GetDiscForType(kDataDiscType);
    }
    try {
        obtained.pane = CreateDiscPane(obtained.discType);
    } catch (...) {
        if (!kept) {
            delete obtained.disc;
            fDiscs[size_t(obtained.discType)] = nullptr;
        }
        throw;
    }
    return obtained;
}

void CRiduDORURDoc::PutInCurrent(Obtained& obtained, short discType) {
    if (fContentPane) {
        fContentPane->Refresh();
        CZ5ContentPane* old = fContentPane;
        fContentPane = nullptr;
        delete old;
    }
    fKavorPane->Hide();
    if (fController) fController->SwapOut(false);
    if (obtained.disc && obtained.pane) {
        tDiscOptions options{};
        bool carryOptions = fDisc != nullptr;
        if (carryOptions) {
            if (CKavorPrefs* prefs = Prefs()) prefs->SetDiscType(discType);
            fDisc->GetDiscOptions(&options);
        }
        if (fDiscPane) {
            fDiscPane->Hide();
            delete fDiscPane;
        }
        fDisc = obtained.disc;
        fDiscType = discType;
        fFile = KeptFile(discType);
        if (carryOptions) fDisc->SetDiscOptions(&options);
        fDiscPane = obtained.pane;
    }
    UpdateWindowProxy();
    fController = ControllerForType(discType);
    if (fController == fOtherController) fKavorPane->Show();
    fContentPane = CreateNewContentPane(discType);
    if (fContentPane && fDiscPane) fDiscPane->Hide();
    SetWatermarkForDiscType(discType, true);
    SwapInController();
    ShowTypeOnTab(discType);
    UpdateDiscReference();
    AdjustWindowTitle();
    UpdateFormatsDrawer();
    fFillIndicatorDirty = true;
    fMediaKindDirty = true;
}

// A controller with a view of its own shows it in place of the content area.
void CRiduDORURDoc::SwapInController() {
    CBureaucrat* gopher = fController->SwapIn();
    bool custom = !fController->GetCustomGUIView().IsNull();
    SetKavor6ControlVisible('6Ctr', !custom);
    SetKavor6ControlVisible('Cent', custom);
    if (fDiscPane) {
        if (custom)
            fDiscPane->Hide();
        else
            fDiscPane->Show();
    }
    MakeGopher(gopher);
}

// The default pane takes the keys when the controller offers no pane.
void CRiduDORURDoc::MakeGopher(CBureaucrat* gopher) {
    if (!gopher) gopher = fKavorPane;
    SetGopher(gopher);
    gopher->BecomeGopher(true);
}

void CRiduDORURDoc::ShowTypeOnTab(short discType) {
    long tab = DiscTypeToTab(discType);
    CHIView tabs = GetKavor6Control('Z6Tb');
    if (!tabs.IsNull() && tabs.GetValue() != tab) tabs.SetValue(SInt32(tab));
    if (tab >= 1 && tab <= kTabCount) fTabDiscTypes[size_t(tab)] = discType;
}

void CRiduDORURDoc::DoSetFormatTab(long tab) {
    if (tab < 1 || tab > kTabCount) return;
    SetDiscType(fTabDiscTypes[size_t(tab)]);
}

void CRiduDORURDoc::SetDiscSubtype(long subtype) {
    short discType = short(UDiscSubType::DiscTypeFromDiscSubtype(subtype));
    short current = fDisc ? fDiscType : 0;
    if (discType != current) SetDiscType(discType);
    if (fDisc && fDisc->GetDiscSubtype() == subtype) {
        UpdateDiscReference();
    } else if (fDisc) {
        fDisc->SetDiscSubtype(subtype);
        UpdateDiscReference();
        AdjustWindowTitle();
        RefreshContentsPane(false, true);
        UpdateFormatsDrawer();
        fMediaKindDirty = true;
    }
    fFillIndicatorDirty = true;
}

// The subtypes that refer to a second disc (8, 9 and 12) belong to the audio
// and video types, which are refused before they become current; every
// other subtype keeps its reference.
void CRiduDORURDoc::UpdateDiscReference() {
    if (!fDisc) return;
    switch (fDisc->GetDiscSubtype()) {
    case 6:
    case 10:
    case 11:
        fDisc->SetDiscReference(nullptr, false);
        break;
    default:
        break;
    }
}

void CRiduDORURDoc::UpdateFormatsDrawer() {
    if (fFormatsDrawer && fDisc) fFormatsDrawer->DiscSubtypeChanged(fDisc->GetDiscSubtype());
    if (fController) fController->UpdateFormatsDrawer();
}

void CRiduDORURDoc::UpdateFormatMenu() {
    gBartender->EnableCmd(kFormatMenuCommand);
    for (const DiscTypeCommand& entry : kDiscTypeCommands) {
        gBartender->EnableCmd(entry.command);
        gBartender->CheckMarkCmd(entry.command, entry.discType == fDiscType);
    }
}

// The disc-type commands of the Format menu, the recorder's commands and the
// formats drawer.
void CRiduDORURDoc::DoCommand(long command) {
    for (const DiscTypeCommand& entry : kDiscTypeCommands)
        if (entry.command == command) return SetDiscType(entry.discType);
    switch (command) {
    case kScanCommand:
        DoScan();
        break;
    case kRecorderChangedCommand:
        DoRecorderChanged();
        break;
    case kFormatsDrawerCommand:
        ToggleFormatsDrawer();
        break;
    default:
        CDocument::DoCommand(command);
        break;
    }
}

void CRiduDORURDoc::UpdateMenus() {
    CDocument::UpdateMenus();
    UpdateFormatMenu();
}

// The main window's buttons by the command each sends, and the menu command
// each stands for; the first match wins.
struct HICommandMapping {
    UInt32 hiCommand;
    long command;
};
constexpr HICommandMapping k6HICommandsToTCLCommandMap[] = {
    {'6Hlp', 8201},  {'6Fmt', '6Fmt'}, {'6Rec', 25001}, {'6Abo', 25087}, {'6Ab2', 25087}, {'6NuD', 25072},
    {'6NuF', 25072}, {'6Add', 25006},  {'6Rmv', 25007}, {'6Imp', 8209},  {'6Exp', 25079}, {'6FRw', 25057},
    {'6Ply', 25009}, {'6Pau', 25009},  {'6FFw', 25056}, {'6Stp', 25013}, {'6Tim', 8210},
};

long MappedCommand(UInt32 hiCommand) {
    for (const HICommandMapping& entry : k6HICommandsToTCLCommandMap)
        if (entry.hiCommand == hiCommand) return entry.command;
    return 0;
}

// The window's own commands first, then the controller's, then the menu
// command a button stands for. A failure is shown and answered.
OSStatus CRiduDORURDoc::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    try {
        if (!HandleWindowCommand(command)) {
            OSStatus status = fController ? fController->ProcessHICommand(command, callRef, event)
                                           : OSStatus(eventNotHandledErr);
            if (status != eventNotHandledErr) return status;
        }
        long mapped = MappedCommand(command.commandID);
        if (!mapped) return eventNotHandledErr;
        if (fController)
            fController->DoCommand(mapped);
        else
            DoCommand(mapped);
        return noErr;
    } catch (const LException& e) {
        ErrorAlert(e);
        return e.GetErrorCode();
    }
}

// The tabs, the drawer's tabs and formats, the drawer button, the gauge's
// caption and the recorder button; false for any other command.
bool CRiduDORURDoc::HandleWindowCommand(const HICommand& command) {
    switch (command.commandID) {
    case 'Z6Tb':
        DoSetFormatTab(GetKavor6Control('Z6Tb').GetValue());
        return true;
    case 'ATab':
    case 'CTab':
    case 'DTab':
    case 'VTab':
        if (fFormatsDrawer) fFormatsDrawer->DoOptionsTabCommand(command);
        UpdateFormatsDrawer();
        return true;
    case 'RAfo':
    case 'RCfo':
    case 'RDfo':
    case 'RVfo':
        if (fFormatsDrawer) SetDiscSubtype(fFormatsDrawer->GetDiscSubtype(command));
        return true;
    case '6Fmt':
        ToggleFormatsDrawer();
        return true;
    case '6FiC':
        AdvanceFillIndicatorType();
        return true;
    case '6RSl':
        ShowRecorderPopup(GetKavor6Control('6RSl'), Point{0, -10});
        return true;
    default:
        return false;
    }
}

// The play and pause buttons say what a click does; the player belongs to
// the audio disc, which this program does not make, so nothing ever plays.
// Every other view keeps the help text it has.
void CRiduDORURDoc::FindWindowTooltipsSelf(CWindow* window, Point where, Rect* tipRect, TCFString& tip,
                                           TCFString& longTip) {
    constexpr long kPlayCommand = 25009;
    constexpr short kPlayerHelpTags = 8107;
    constexpr short kPlayTip = 1, kPlayLongTip = 2;
    if (!window || window != fWindow) return CDocument::FindWindowTooltipsSelf(window, where, tipRect, tip, longTip);
    CHIView content = CHIView::FindContentView(window->GetMacWindow());
    HIPoint point = CGPointMake(where.h, where.v);
    HIViewRef hit = nullptr;
    if (HIViewGetSubviewHit(content, &point, true, &hit) != noErr || !hit) return;
    UInt32 command = 0;
    GetControlCommandID(hit, &command);
    if (MappedCommand(command) != kPlayCommand) return;
    tip = TCFString(kPlayerHelpTags, kPlayTip);
    longTip = TCFString(kPlayerHelpTags, kPlayLongTip);
    HIRect bounds = CHIView(hit).Bounds();
    HIViewConvertRect(&bounds, hit, content);
    *tipRect = Rect{SInt16(bounds.origin.y), SInt16(bounds.origin.x), SInt16(bounds.origin.y + bounds.size.height),
                    SInt16(bounds.origin.x + bounds.size.width)};
}

void CRiduDORURDoc::ToggleFormatsDrawer() {
    if (!fFormatsDrawer) return;
    fFormatsDrawer->ToggleDrawerWindow(kDrawerEdge, false, true);
    FormatsDrawerToggled();
}

// The gauge's caption switches between CD and DVD.
void CRiduDORURDoc::AdvanceFillIndicatorType() {
    CKavorPrefs* prefs = Prefs();
    if (!prefs) return;
    short next = short(prefs->GetFillIndicatorType() + 1);
    prefs->SetFillIndicatorType(next == 3 ? 1 : next);
    UpdateFillIndicator();
}

// --- Content panes

template <class Pane, class Controller, class Init>
Pane* CRiduDORURDoc::MakeContentPane(Controller* controller, Init init) {
    if (!controller) return nullptr;
    auto* pane = new Pane;
    try {
        init(pane, controller);
    } catch (...) {
        delete pane;
        throw;
    }
    FitContentPane(pane);
    return pane;
}

void CRiduDORURDoc::FitContentPane(CZ5ContentPane* pane) {
    pane->Hide();
    pane->FitToEnclosure(true, true);
    pane->Show();
}

CZ5DataPane* CRiduDORURDoc::CreateZ5DataPane() {
    return MakeContentPane<CZ5DataPane>(fDataController, [this](CZ5DataPane* pane, CZ5UIController* controller) {
        pane->IZ5DataPane(this, fContentArea, controller, 10, 10, 0, 0, sizELASTIC, sizELASTIC, false);
    });
}

CZ5DVDPane* CRiduDORURDoc::CreateZ5DVDPane() {
    return MakeContentPane<CZ5DVDPane>(fDVDController, [this](CZ5DVDPane* pane, CZ5UIController* controller) {
        pane->IZ5DVDPane(this, fContentArea, controller, 10, 10, 0, 0, sizELASTIC, sizELASTIC);
    });
}

CZ5MP3Pane* CRiduDORURDoc::CreateZ5MP3Pane() {
    return MakeContentPane<CZ5MP3Pane>(fMP3Controller, [this](CZ5MP3Pane* pane, CZ5UIController* controller) {
        pane->IZ5MP3Pane(this, fContentArea, controller, 10, 10, 0, 0, sizELASTIC, sizELASTIC);
    });
}

// The audio and copy families have no pane in this program.
CZ5AudioPane* CRiduDORURDoc::CreateZ5AudioPane() { return nullptr; }

CZ5CopyPane* CRiduDORURDoc::CreateZ5CopyPane() { return nullptr; }

CZ5ContentPane* CRiduDORURDoc::CreateNewContentPane(short discType) {
    switch (discType) {
    case 13:
        return CreateZ5DataPane();
    case 14:
        return CreateZ5DVDPane();
    case 16:
        return CreateZ5MP3Pane();
    default:
        return nullptr;
    }
}

void CRiduDORURDoc::ContentPaneGoingAway(CZ5ContentPane* pane) {
    if (pane == fContentPane) fContentPane = nullptr;
}

void CRiduDORURDoc::RefreshContentsPane(bool rebuild, bool refresh) {
    if (fDiscPane) fDiscPane->Refresh();
    if (fContentPane) fContentPane->Refresh();
    if (rebuild) {
        delete fContentPane;
        fContentPane = CreateNewContentPane(fDiscType);
        MakeGopher(fController ? fController->SwapIn() : nullptr);
    }
    if (refresh && fController) fController->RefreshContentsPane();
    fFillIndicatorDirty = true;
}

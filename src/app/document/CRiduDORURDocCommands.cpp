// The document's commands: the Format menu, revert and clear, writing and
// the other write targets, the recorder, the formats drawer, the keys, and
// the main window's buttons and help tags.
#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/controllers/CZ5UIControllerAudio.h"
#include "src/audio/player/CTrackPlayer.h"
#include "src/images/mounting/UImageMounter.h"

#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5UIController.h"
#include "src/app/drawer/CFormatsDrawer.h"
#include "src/disc/CDisc.h"
#include "src/disc/kinds/CHybridDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UEvents.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CWindow.h"
#include "src/images/CImageFileRecorder.h"
#include "src/recording/CRecorder.h"

namespace {

constexpr long kScanCommand = 25000;
constexpr long kWriteCommand = 25001;
constexpr long kWriteMenuCommand = 25002;
constexpr long kChooseMacPartCommand = 25025;
constexpr long kChooseISOPartCommand = 25026;
constexpr long kSimulationCommand = 25030;
constexpr long kSaveAsImageCommand = 25064;
constexpr long kSelectDataTracksCommand = 25066;
constexpr long kMountImageCommand = 25076;
constexpr long kOtherHardDiskCommand = 25081;
constexpr long kTapeCommand = 25082;
constexpr long kZoomCommand = 25084;
constexpr long kHardDiskCommand = 25086;
constexpr long kCancelWriteCommand = 25087;
constexpr long kRecorderChangedCommand = 25089;
constexpr long kFormatsDrawerCommand = 25098;
constexpr long kConsumedCommand = 26101;
constexpr short kDVDDiscType = 14;
constexpr short kRevertAlert = 150;
constexpr short kRevertCancelItem = 2;
constexpr long kBusyCursorDelay = 80;
constexpr char kDeleteCharacter = 8;

// The Format menu and its disc-type commands.
constexpr long kFormatMenuCommand = 'mFmt';
struct DiscTypeCommand {
    long command;
    short discType;
};
constexpr DiscTypeCommand kDiscTypeCommands[] = {
    {25100, 1},  {25101, 2},  {25102, 3},  {25103, 4},  {25104, 5},  {25105, 6},  {25106, 7},  {25108, 15},
    {25110, 10}, {25111, 13}, {25112, 11}, {25114, 14}, {25115, 16}, {25116, 18}, {25117, 19},
};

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

} // namespace

void CRiduDORURDoc::UpdateFormatMenu() {
    gBartender->EnableCmd(kFormatMenuCommand);
    for (const DiscTypeCommand& entry : kDiscTypeCommands) {
        gBartender->EnableCmd(entry.command);
        gBartender->CheckMarkCmd(entry.command, entry.discType == fDiscType);
    }
}

// The disc-type commands of the Format menu, the document's own commands,
// the recorder's and the formats drawer's.
void CRiduDORURDoc::DoCommand(long command) {
    for (const DiscTypeCommand& entry : kDiscTypeCommands)
        if (entry.command == command) return SetDiscType(entry.discType);
    if (DoDiscCommand(command) || DoWriteCommand(command)) return;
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
    case kZoomCommand:
        if (fWindow) fWindow->Zoom(0);
        break;
    case kConsumedCommand:
        break;
    default:
        CDocument::DoCommand(command);
        break;
    }
}

// Revert asks first; clearing, the hybrid disc's two parts and the data
// tracks of an image disc.
bool CRiduDORURDoc::DoDiscCommand(long command) {
    switch (command) {
    case kRevertCommand:
        if (UMessenger::PresentAlert(kRevertAlert, kRevertCancelItem) == 1) {
            if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
            DoRevert();
        }
        return true;
    case kClearCommand:
        DoClear();
        return true;
    case kChooseMacPartCommand:
    case kChooseISOPartCommand:
        if (auto* hybrid = dynamic_cast<CHybridDisc*>(fDisc)) {
            if (command == kChooseMacPartCommand)
                hybrid->ChooseMac();
            else
                hybrid->ChooseISO(nullptr, nullptr);
            RefreshContentsPane(false, true);
        }
        return true;
    case kSelectDataTracksCommand:
        SelectDataTracks();
        return true;
    default:
        return false;
    }
}

// Writing, and the targets other than a recorder. With Control held the
// mount command takes the image driver out instead, which mounting through
// the system's own loop devices never needs: it ends at once.
bool CRiduDORURDoc::DoWriteCommand(long command) {
    DeviceRef none = 0;
    switch (command) {
    case kWriteCommand:
        WriteCD(nullptr);
        return true;
    case kSaveAsImageCommand: {
        TFSSpec asked;
        DoSaveAsImage(asked, false);
        return true;
    }
    case kMountImageCommand:
        if (UEvents::ControlKeyIsDown())
            UImageMounter::RemoveDriver();
        else
            DoMountDiscImage();
        return true;
    case kHardDiskCommand:
    case kOtherHardDiskCommand:
        DoWriteToSCSIDisk(none, 0);
        return true;
    case kTapeCommand:
        DoWriteToTape(none, 0);
        return true;
    case kCancelWriteCommand:
        DoCancelBurn();
        return true;
    default:
        return false;
    }
}

// Save As needs data on the disc; writing needs a disc ready to be written.
void CRiduDORURDoc::UpdateMenus() {
    CDocument::UpdateMenus();
    bool hasData = fDisc && fDisc->GetNumTracks() > 0 && fDisc->NthTrack(1)->GetNumSectors() > 0;
    if (!hasData) gBartender->DisableCmd(kSaveAsCommand);
    if (!fDisc) return;
    UpdateFormatMenu();
    if (hasData) gBartender->EnableCmd(kClearCommand);
    bool ready = hasData && IsReadyToWrite();
    if (hasData) {
        if (ready) {
            gBartender->EnableCmd(kWriteMenuCommand);
            if (CImageFileRecorder::CanCreateImage(fDisc)) gBartender->EnableCmd(kSaveAsImageCommand);
            if (fDisc->IsMode1SingleTrack()) {
                gBartender->EnableCmd(kOtherHardDiskCommand);
                gBartender->EnableCmd(kHardDiskCommand);
            }
            if (fDiscType == kDVDDiscType) gBartender->EnableCmd(kTapeCommand);
        }
    }
    if (!gRecorder) return;
    if (gRecorder->HasSimulationMode()) {
        gBartender->EnableCmd(kSimulationCommand);
        gBartender->CheckMarkCmd(kSimulationCommand, CRecorder::GetSimulationMode());
    }
    if (ready) gBartender->EnableCmd(kWriteCommand);
}

// Command-period cancels a write; Delete clears the whole disc with Command
// and Option held, and is swallowed while a write runs, so that nothing
// edits the disc the writer reads.
void CRiduDORURDoc::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    if (IsWriting() && event && UEvents::IsCancelEvent(event)) {
        DoCommand(kCancelWriteCommand);
        return;
    }
    if (theChar == kDeleteCharacter) {
        if (IsWriting()) return;
        if (event && (event->modifiers & cmdKey) && (event->modifiers & optionKey)) {
            DoClearDisc();
            return;
        }
    }
    CBureaucrat::DoKeyDown(theChar, keyCode, event);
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
        if (fFormatsDrawer) ChooseFormatFromDrawer(command);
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

// The play and pause buttons say what a click does: pause while the audio
// disc's player plays, play otherwise. Every other view keeps the help text
// it has.
void CRiduDORURDoc::FindWindowTooltipsSelf(CWindow* window, Point where, Rect* tipRect, TCFString& tip,
                                           TCFString& longTip) {
    constexpr long kPlayCommand = 25009;
    constexpr short kPlayerHelpTags = 8107;
    constexpr short kPlayTip = 1, kPlayLongTip = 2;
    constexpr short kPauseTip = 3, kPauseLongTip = 4;
    if (!window || window != fWindow)
        return CDocument::FindWindowTooltipsSelf(window, where, tipRect, tip, longTip);
    CHIView content = CHIView::FindContentView(window->GetMacWindow());
    HIPoint point = CGPointMake(where.h, where.v);
    HIViewRef hit = nullptr;
    if (HIViewGetSubviewHit(content, &point, true, &hit) != noErr || !hit) return;
    UInt32 command = 0;
    GetControlCommandID(hit, &command);
    if (MappedCommand(command) != kPlayCommand) return;
    CTrackPlayer* player = fAudioController ? fAudioController->GetPlayer() : nullptr;
    const bool playing = player && player->IsPlaying() && !player->IsPaused();
    tip = TCFString(kPlayerHelpTags, playing ? kPauseTip : kPlayTip);
    longTip = TCFString(kPlayerHelpTags, playing ? kPauseLongTip : kPlayLongTip);
    HIRect bounds = CHIView(hit).Bounds();
    HIViewConvertRect(&bounds, hit, content);
    *tipRect =
        Rect{SInt16(bounds.origin.y), SInt16(bounds.origin.x), SInt16(bounds.origin.y + bounds.size.height),
             SInt16(bounds.origin.x + bounds.size.width)};
}

// The click has already moved the drawer's radio button: a format the switch
// refuses puts the drawer back on the disc's own format before the failure
// is shown.
void CRiduDORURDoc::ChooseFormatFromDrawer(const HICommand& command) {
    try {
        SetDiscSubtype(fFormatsDrawer->GetDiscSubtype(command));
    } catch (...) {
        UpdateFormatsDrawer();
        throw;
    }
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

// The document's commands: the Format menu, the recorder, the formats drawer,
// and the main window's buttons and help tags.
#include "src/app/document/CRiduDORURDoc.h"

#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5UIController.h"
#include "src/app/drawer/CFormatsDrawer.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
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

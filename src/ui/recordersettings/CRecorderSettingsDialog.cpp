/*
 * Fills the settings sheet, keeps it in step with the current recorder and its medium, and reads
 * it back on OK. Picking a recorder replaces gRecorder at once, without waiting for OK. The rest
 * runs on idle time: a changed unit-ready result asks for a look at the medium, new medium details
 * ask for a new speed menu, and a stale recorder list is built again. The chosen speeds live in
 * fields rather than in the menu, so they outlast each rebuild.
 */
#include "src/ui/recordersettings/CRecorderSettingsDialog.h"

#include "base/Clock.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/menus/Menus.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/inline/CEditTextFilterAttachment.h"
#include "src/hiview/views/CHITabsView.h"
#include "src/hiview/inline/CIntegerEditTextFilter.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/CDefaultDeviceScanner.h"
#include "src/recording/devices/UDeviceList.h"
#include "src/ui/recordersettings/CRecorderMenu.h"
#include "src/ui/recordersettings/SpeedMaps.h"

#include <memory>

bool CRecorderSettingsDialog::cLastSelectedSpeedIsCD = true;
std::function<void()> CRecorderSettingsDialog::sRecorderChanged;

namespace {

constexpr long kEjectCommand = 25036;
constexpr long kToggleSimulationCommand = 25030;
constexpr long kCloseTrayCommand = 25071;
// Ticks run at about 60 a second, so this is one second.
constexpr UInt32 kCheckTicks = 60;
constexpr Byte kSKeyCode = 1;
constexpr SInt32 kDiscAtOnce = 1;
constexpr SInt32 kTrackAtOnce = 2;

struct SheetDeleter {
    void operator()(CRecorderSettingsDialog* dialog) const { delete dialog; }
};

tRecorderInfo CurrentRecorderInfo() {
    tRecorderInfo info;
    CRecorder::GetCurrentRecorderInfo(info);
    return info;
}

} // namespace

CRecorderSettingsDialog::~CRecorderSettingsDialog() { delete fRecorderMenu; }

bool CRecorderSettingsDialog::RunRecorderSettingsDialog(CDisc* disc, bool forWriting) {
    // Nobody will answer: the settings stand as they are.
    if (CurrentInteractionPolicy().RefusesInteraction())
        return true;
    CWindow* parent = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    // The owner deletes the sheet on each way out, also when a call below throws.
    std::unique_ptr<CRecorderSettingsDialog, SheetDeleter> dialog(new CRecorderSettingsDialog);
    dialog->IRecorderSettingsDialog(forWriting);
    if (parent)
        dialog->GetWindow()->SetSheetWindowParent(parent);
    // This has to follow IRecorderSettingsDialog, which looks up the speed menu and the boxes that
    // the settings are written into.
    dialog->SetRecorderSettings(CRecorderSettings(true, disc));
    const bool confirmed = dialog->DoModalDialog(kOKCommand) == kOKCommand;
    if (confirmed)
        dialog->GetRecorderSettings().SaveToPrefs(disc);
    return confirmed;
}

// The order matters: the nib comes first because View searches it, the kept views and the speed
// menu come before DoRescan, which already writes to several of them, and idling starts last, so
// that SpendTime finds a finished sheet.
void CRecorderSettingsDialog::IRecorderSettingsDialog(bool forWriting) {
    INibDialogDirector(TCFString("RecorderSettings"), TCFString("RecorderSettings"), gApplication);
    CHITabsView tabs(View('Tabs'));
    tabs.UncoverTabRow();
    tabs.SetValue(1);
    fRecorderPresent = true;
    fMediumAbsent = false;
    fMediumCheckPending = fSpeedMenuRebuildPending = false;
    fLastTestUnitReady = -1;
    fSimulationAvailable = false;
    fLastPopupItem = 0;
    // When no write follows, the confirming button takes its title from a second view; the two
    // signatures differ only in case.
    if (!forWriting)
        View('R_ok').SetTitle(View('R_OK').GetTitle());
    fBusy = View('Rbsy');
    fMediumText = View('Rdsc');
    fBurnProofBox = View('Rbuf');
    fSimulationBox = View('Rsim');
    fOWSCBox = View('Rows');
    fMediaInfo.TestUnitReadyResult = -1;
    fSpeedPopup = View('Rspd');
    fSpeedMenu = PopupMenu(fSpeedPopup);
    new CEditTextFilterAttachment(View('Rcps'), new CIntegerEditTextFilter);
    GetNibDialog()->SetDefaultHIButton('R_ok', 0);
    GetNibDialog()->SetCancelHIButton('Rcnl', 0);
    DoRescan(false);
    fNextCheck = TickCount() + kCheckTicks;
    StartIdling();
}

CHIView CRecorderSettingsDialog::View(OSType signature) const {
    return GetNibDialog()->FindHIViewByID(signature, 0, true);
}

OpaqueMenuRef* CRecorderSettingsDialog::PopupMenu(const CHIView& popup) const {
    MenuRef menu = nullptr;
    Size size = 0;
    // The data asked for is the menu reference itself. Size starts at 0, so a call that delivers
    // nothing fails the test below just as a null menu does.
    popup.GetData(kControlPopupButtonMenuHandleTag, kControlMenuPart, sizeof menu, &size, &menu);
    if (size != Size(sizeof menu) || !menu)
        LException::Throw('asrt');
    return menu;
}

// --- Settings and controls

void CRecorderSettingsDialog::SetRecorderSettings(const CRecorderSettings& settings) {
    // The speeds go into their fields first, because BuildWriteSpeedMenu selects its item from
    // them.
    fSpeedCD = settings.SpeedCD;
    fSpeedDVD = settings.SpeedDVD;
    BuildWriteSpeedMenu();
    View('Rcps').SetEditText(TCFString::Int(long(settings.NumCopies)));
    View('Raft').SetValue(settings.MountEjectOption);
    View('Rcls').SetValue(settings.CloseDisc ? 1 : 0);
    View('Rver').SetValue(settings.VerifyData ? 1 : 0);
    fSimulationBox.SetValue(settings.SimulationMode ? 1 : 0);
    // With test writing on, the protection box starts out clear even if the settings ask for
    // protection.
    fBurnProofBox.SetValue(!settings.SimulationMode && settings.BurnProof ? 1 : 0);
    View('Rdao').SetValue(settings.WriteDAO ? kDiscAtOnce : kTrackAtOnce);
    View('Rdis').SetValue(settings.DisplaySettings ? 1 : 0);
}

CRecorderSettings CRecorderSettingsDialog::GetRecorderSettings() {
    // The record can start out zeroed because each of its ten fields is assigned below.
    CRecorderSettings settings(false, nullptr);
    settings.SpeedCD = fSpeedCD;
    settings.SpeedDVD = fSpeedDVD;
    // A cleared field reads as 0, which saving makes one copy.
    settings.NumCopies = SInt32(View('Rcps').GetEditText().ToLong());
    settings.MountEjectOption = View('Raft').GetValue();
    settings.CloseDisc = View('Rcls').GetValue() == 1;
    settings.VerifyData = View('Rver').GetValue() == 1;
    settings.SimulationMode = fSimulationBox.GetValue() == 1;
    // For a recorder without protection DoUpdateBurnProof has cleared the box, which says nothing
    // about the user's wish. The preference is returned instead, so saving does not switch it off.
    settings.BurnProof = gRecorder && gRecorder->HasBurnProof() ? fBurnProofBox.GetValue() == 1
                                                                : bool(gPrefs->GetEnableBurnProof());
    settings.WriteDAO = View('Rdao').GetValue() == kDiscAtOnce;
    settings.DisplaySettings = View('Rdis').GetValue() == 1;
    return settings;
}

// --- Commands, keys and time

OSStatus CRecorderSettingsDialog::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    switch (command.commandID) {
    case 'Ejec':
        DoCommand(kEjectCommand);
        return noErr;
    case 'TCls':
        DoCommand(kCloseTrayCommand);
        return noErr;
    case 'Rsim':
        DoCommand(kToggleSimulationCommand);
        return noErr;
    case 'Rbuf':
        DoSetBurnProof(fBurnProofBox.GetValue() == 1);
        return noErr;
    case 'Rows':
        if (gRecorder) {
            CRecorder::cUseOWSC = fOWSCBox.GetValue() == 1;
            // The menu is not rebuilt inside the click; the next due SpendTime does it, at most
            // about a second later.
            fSpeedMenuRebuildPending = true;
        }
        return noErr;
    case 'Rpop':
        RecorderPopupChanged();
        return noErr;
    case 'Rspd':
        DoSpeedMenuSelection();
        return noErr;
    default:
        return CNibDialogDirector::ProcessHICommand(command, callRef, event);
    }
}

void CRecorderSettingsDialog::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    const bool option = event && (event->modifiers & optionKey);
    // With Option held the S key may type another character, such as ß on a US keyboard, so the
    // key's position is accepted as well as its letter.
    if (option && (theChar == 'S' || theChar == 's' || keyCode == kSKeyCode) && gRecorder) {
        DoCommand(kToggleSimulationCommand);
        // No click has moved the box here, so it is set from the mode that the command left
        // behind.
        if (fSimulationBox.IsActive())
            fSimulationBox.SetValue(CRecorder::GetSimulationMode() ? 1 : 0);
        return;
    }
    CNibDialogDirector::DoKeyDown(theChar, keyCode, event);
}

void CRecorderSettingsDialog::SpendTime(const EventRecord&) {
    // The signed difference stays right when the tick counter wraps. A check set at 0xFFFFFFF0 is
    // due at 0x2C; at 0xFFFFFFF5 the difference is -55, so it still waits, where a plain
    // comparison would call it overdue.
    if (SInt32(TickCount() - fNextCheck) < 0)
        return;
    fNextCheck = TickCount() + kCheckTicks;
    // CheckDriveState raises the flag that CheckMedia consumes, and CheckMedia raises the one
    // tested next. In this order a new disc can reach the speed menu within a single pass.
    CheckDriveState();
    CheckMedia();
    if (fSpeedMenuRebuildPending) {
        DoUpdateBurnProof();
        DoUpdateSimulationMode();
        BuildWriteSpeedMenu();
        fSpeedMenuRebuildPending = false;
    }
    if (fRecorderMenu && fRecorderMenu->IsMenuStale())
        BuildRecorderMenu();
}

// --- The drive and its medium

void CRecorderSettingsDialog::CheckDriveState() {
    SInt32 result = -1;
    bool absent = false;
    if (gRecorder) {
        result = gRecorder->TestUnitReady();
        absent = result == kUnitNoMedium;
    }
    // Any change of the answer counts, not just the arrival of a disc, since BuildMediaInfoString
    // has texts for an open tray and a busy drive too.
    if (result != fLastTestUnitReady)
        fMediumCheckPending = true;
    fLastTestUnitReady = result;
    const bool present = gRecorder != nullptr;
    if (absent != fMediumAbsent || present != fRecorderPresent) {
        fMediumAbsent = absent;
        fRecorderPresent = present;
        AdjustEjectButton();
    }
}

void CRecorderSettingsDialog::AdjustEjectButton() {
    CHIView eject = View('Ejec');
    CHIView closeTray = View('TCls');
    // Without a drive there is no tray to move, so both buttons go. Otherwise exactly one is
    // shown: eject, or close-tray when the medium is absent.
    if (!gRecorder || gRecorder->IsDriveless()) {
        eject.Hide();
        closeTray.Hide();
        return;
    }
    eject.SetVisible(!fMediumAbsent);
    closeTray.SetVisible(fMediumAbsent);
    if (!fMediumAbsent)
        eject.SetEnabled(fRecorderPresent);
}

void CRecorderSettingsDialog::CheckMedia() {
    // Without a recorder the request stays pending, and the look happens once there is one.
    if (!fMediumCheckPending || !gRecorder)
        return;
    if (gRecorder->IsDriveless()) {
        fMediumText.SetStaticText(CurrentRecorderInfo().name);
    } else {
        CRecorderMediaInfo info(gRecorder->GetMediaInfo());
        // Unchanged details leave the text and the speed menu alone, which spares a rebuild when
        // only the unit-ready answer wavered.
        if (info != fMediaInfo) {
            fMediaInfo = info;
            fSpeedMenuRebuildPending = true;
            fMediumText.SetStaticText(BuildMediaInfoString(info));
        }
    }
    fMediumCheckPending = false;
    fBusy.Hide();
}

void CRecorderSettingsDialog::DoUpdateBurnProof() {
    const bool offered = gRecorder && gRecorder->HasBurnProof();
    fBurnProofBox.SetValue(offered && gPrefs->GetEnableBurnProof() ? 1 : 0);
    fBurnProofBox.SetActive(offered);
}

// Test writing needs the consent of both the recorder and the medium in it, so this runs again
// with each pending speed menu rebuild as well as for a new recorder.
void CRecorderSettingsDialog::DoUpdateSimulationMode() {
    if (!gRecorder)
        return;
    if (gRecorder->HasSimulationMode() && gRecorder->HasSimulationModeWithCurrentMedia()) {
        fSimulationBox.SetValue(CRecorder::GetSimulationMode() ? 1 : 0);
        fSimulationBox.Activate();
        fSimulationAvailable = true;
        return;
    }
    // The mode must not stay on behind a disabled box. The command toggles, so it is sent only
    // while the mode is on.
    if (CRecorder::GetSimulationMode())
        DoCommand(kToggleSimulationCommand);
    fSimulationBox.SetValue(0);
    fSimulationBox.Deactivate();
    fSimulationAvailable = false;
}

// Stored at the click rather than on OK, because DoUpdateBurnProof refills the box from the
// preference and would otherwise undo the click at the next speed menu rebuild.
void CRecorderSettingsDialog::DoSetBurnProof(bool on) { gPrefs->SetEnableBurnProof(on); }

// --- Recorders

void CRecorderSettingsDialog::DoRescan(bool force) {
    if (force || UDeviceList::NumDevices() == 0) {
        CDefaultDeviceScanner scanner;
        UDeviceList::Scan(&scanner, 0);
    }
    // Building the menu may already make another recorder current. RecorderPopupChanged refreshes
    // the sheet only in that case, so the call below is needed when the current recorder stays.
    BuildRecorderMenu();
    RecorderChanged();
}

void CRecorderSettingsDialog::BuildRecorderMenu() {
    CHIView popup = View('Rpop');
    MenuRef menu = PopupMenu(popup);
    // Read before the old menu goes. The -1 marks a first build, whose recorders must not be
    // mistaken for newly attached ones.
    const int oldCount = fRecorderMenu ? fRecorderMenu->GetLocalDeviceCount() : -1;
    delete fRecorderMenu;
    // Cleared so that the destructor does not delete the old menu a second time if building the
    // new one throws.
    fRecorderMenu = nullptr;
    int current = 0;
    fRecorderMenu = new CRecorderMenu(menu, &current);
    // The maximum is raised before the value is set, since a control holds its value within its
    // range.
    popup.SetMaximum(CountMenuItems(menu));
    // A current of 0 means no item is listed for the recorder, and the first item is tried. When
    // the local count has grown, say from 1 to 2, item 2 is selected: local recorders lead the
    // list, so their count is also the number of the last one.
    int selected = std::max(current, 1);
    // A recorder just attached is the one the user wants.
    if (oldCount >= 0 && oldCount < fRecorderMenu->GetLocalDeviceCount())
        selected = fRecorderMenu->GetLocalDeviceCount();
    popup.SetValue(selected, true);
    RecorderPopupChanged();
}

void CRecorderSettingsDialog::RecorderPopupChanged() {
    CHIView popup = View('Rpop');
    for (;;) {
        const int item = popup.GetValue();
        // The recorder already in use is kept as it is, neither deleted nor made again.
        if (fRecorderMenu->IsThisTheCurrentRecorder(item))
            break;
        // The new recorder is made before the old one is deleted, so a cancelled address window or
        // a failure leaves gRecorder untouched.
        if (CRecorder* recorder = fRecorderMenu->CreateRecorderForItem(item)) {
            delete gRecorder;
            gRecorder = recorder;
            if (sRecorderChanged)
                sRecorderChanged();
            RecorderChanged();
            break;
        }
        int fallback = 0;
        // An item that gave no recorder sends the pop-up back to the one that stood last: after
        // item 5 is cancelled with 2 remembered, 2 is selected and tested again. A remembered
        // number past the end of a shortened menu is passed over.
        if (fLastPopupItem >= 1 && fLastPopupItem <= popup.GetMaximum() && fLastPopupItem != item)
            fallback = fLastPopupItem;
        else if (item >= 2)
            fallback = 1;
        else
            break;
        popup.SetValue(fallback, true);
    }
    fLastPopupItem = popup.GetValue();
}

void CRecorderSettingsDialog::RecorderChanged() {
    const tRecorderInfo info = CurrentRecorderInfo();
    DoUpdateBurnProof();
    DoUpdateSimulationMode();
    View('Rmod').SetStaticText(info.identification.IsEmpty() ? info.name : info.identification);
    View('Rwhe').SetStaticText(info.bus);
    View('Rfir').SetStaticText(info.firmware);
    View('Rcac').SetStaticText(info.bufferSize);
    CHITabsView(View('Tabs')).SetTabName(3, info.name.IsEmpty() ? TCFString(" - ") : info.name);
    if (gRecorder && gRecorder->HasOptimumWriteSpeedControl()) {
        fOWSCBox.SetValue(CRecorder::cUseOWSC ? 1 : 0);
        fOWSCBox.Show();
    } else {
        fOWSCBox.Hide();
    }
    // Forgetting the old answer makes the new recorder's first one count as a change, even if both
    // drives report the same state.
    fLastTestUnitReady = -1;
    fMediaInfo.TestUnitReadyResult = -1;
    fMediumText.SetStaticText(TCFString());
    fBusy.Show();
    // This asks only whether the unit is ready. The medium's details wait for CheckMedia in a
    // later SpendTime, and the busy sign stays until then.
    CheckDriveState();
}

// --- Speeds

void CRecorderSettingsDialog::CalculateSpeedMap() {
    fMediumSpeedMap = 0;
    const tRecorderInfo info = CurrentRecorderInfo();
    const bool writesCD = info.flag3, writesDVD = info.flag4;
    fCDSpeedMap = writesCD ? kDefaultCDSpeedMap : 0;
    fDVDSpeedMap = writesDVD ? kDefaultDVDSpeedMap : 0;
    // With no readable medium, the standard speeds of both kinds stay on offer and the medium map
    // stays 0, which also keeps AppendSpeeds from styling items.
    if (!fRecorderPresent || !gRecorder || fMediaInfo.TestUnitReadyResult != kUnitReady)
        return;
    if (gRecorder->IsDVDMedia(fMediaInfo.MediaType) && writesDVD) {
        if (fMediaInfo.IsBlank)
            fMediumSpeedMap = GetSpeedMapExclusiveMode();
        // GetSpeedMapExclusiveMode gives at least 1, so a 0 here means the disc is not blank and
        // was not asked; the standard speeds stand in.
        if (fMediumSpeedMap == 0)
            fMediumSpeedMap = fDVDSpeedMap;
        fCDSpeedMap = 0;
        // Both maps are now equal, so DVD speeds appear in plain style.
        fDVDSpeedMap = fMediumSpeedMap;
        return;
    }
    if (fMediaInfo.IsBlank)
        fMediumSpeedMap = GetSpeedMapExclusiveMode();
    if (fMediumSpeedMap == 0)
        fMediumSpeedMap = fCDSpeedMap;
    fDVDSpeedMap = 0;
    // The standard speeds the recorder can write, and its top speed.
    const UInt64 recorderMap = UInt64(gRecorder->GetSpeedMap());
    // Bit speed - 1 stands for a speed. If the recorder writes 1, 2, 3 and 5 and the standard map
    // holds 1, 2 and 4, the result is 1, 2 and 5: 3 is not standard, 4 cannot be written, and 5 is
    // let in as the top speed.
    fCDSpeedMap = recorderMap & (fCDSpeedMap | UInt64(1) << (MaxSpeed(recorderMap) - 1));
}

void CRecorderSettingsDialog::AppendSpeeds(UInt64 map, const char* format) {
    // For an empty map MaxSpeed gives 1, but bit 0 is clear, so nothing is appended.
    for (short speed = 1; speed <= MaxSpeed(map); ++speed) {
        if (!MapHasSpeed(map, speed))
            continue;
        MenuItemIndex item = 0;
        const TCFString text = TCFString::CFPrintf(TCFString(format), int(speed));
        OSStatus status =
            AppendMenuItemTextWithCFString(fSpeedMenu, text.StringRef(), kMenuItemAttrIgnoreMeta, 0, &item);
        if (status != noErr)
            LException::Throw(status);
        // On a medium that offers its own speeds, bold is what it takes and
        // italic what it does not.
        if (fMediumSpeedMap != 0 && fMediumSpeedMap != map)
            SetItemStyle(fSpeedMenu, item, MapHasSpeed(fMediumSpeedMap, speed) ? bold : italic);
    }
}

// Lays the menu out as the fastest speed, a separator, the CD speeds, a second separator only if
// both kinds are present, then the DVD speeds. DoSpeedMenuSelection undoes the same arithmetic, so
// the two must change together.
void CRecorderSettingsDialog::BuildWriteSpeedMenu() {
    CalculateSpeedMap();
    while (CountMenuItems(fSpeedMenu) > 0)
        DeleteMenuItem(fSpeedMenu, CountMenuItems(fSpeedMenu));
    const bool both = fCDSpeedMap != 0 && fDVDSpeedMap != 0;
    const short cdCount = CountSpeedsInMap(fCDSpeedMap);
    MenuItemIndex item = 0;
    AppendMenuItemTextWithCFString(fSpeedMenu, TCFString(kStringsID, kMaximumSpeedItem).StringRef(),
                                   kMenuItemAttrIgnoreMeta, 0, &item);
    AppendMenuItemTextWithCFString(fSpeedMenu, TCFString("-").StringRef(), kMenuItemAttrSeparator, 0, nullptr);
    AppendSpeeds(fCDSpeedMap, "%dx");
    if (both)
        AppendMenuItemTextWithCFString(fSpeedMenu, TCFString("-").StringRef(), kMenuItemAttrSeparator, 0, nullptr);
    AppendSpeeds(fDVDSpeedMap, "%dx DVD");
    fSpeedPopup.SetMaximum(CountMenuItems(fSpeedMenu));
    // The remembered kind has to be one the menu offers, or the selection below would search an
    // empty map.
    if (fCDSpeedMap == 0)
        cLastSelectedSpeedIsCD = false;
    if (fDVDSpeedMap == 0)
        cLastSelectedSpeedIsCD = true;

    // A wanted speed that the map lacks shows as the fastest, but its field keeps the value, so it
    // is selected again once a medium offers it.
    SInt32 selected = 1;
    if (cLastSelectedSpeedIsCD) {
        if (fSpeedCD != CRecorderSettings::kMaximumSpeed && MapHasSpeed(fCDSpeedMap, short(fSpeedCD)))
            selected = Speed2MenuItem(short(fSpeedCD), fCDSpeedMap) + 2;
    } else if (fSpeedDVD != CRecorderSettings::kMaximumSpeed && MapHasSpeed(fDVDSpeedMap, short(fSpeedDVD))) {
        // With CD speeds 4, 8, 16 and DVD speeds 2, 4, DVD speed 4 gives 1 + 3 + 2 + 2 = 8: two
        // leading items, three CD speeds, a separator, then the second DVD speed.
        selected = (both ? 1 : 0) + cdCount + Speed2MenuItem(short(fSpeedDVD), fDVDSpeedMap) + 2;
    }
    fSpeedPopup.SetValue(selected, true);
}

void CRecorderSettingsDialog::DoSpeedMenuSelection() {
    const short c = CountSpeedsInMap(fCDSpeedMap);
    const short d = CountSpeedsInMap(fDVDSpeedMap);
    const short i = short(fSpeedPopup.GetValue());
    if (i == 1) {
        // The first item sets both kinds and leaves the remembered kind as it was.
        fSpeedCD = fSpeedDVD = CRecorderSettings::kMaximumSpeed;
    } else if (c > 0 && i - 2 <= c) {
        fSpeedCD = MenuItem2Speed(short(i - 2), fCDSpeedMap);
        cLastSelectedSpeedIsCD = true;
    } else if (d > 0) {
        // Takes off the two leading items, the CD speeds and, if there are any, their separator.
        // Item 8 with three CD speeds gives 8 - 2 - 3 - 1 = 2, the second DVD speed.
        const short k = short(i - 2 - c - (c > 0 ? 1 : 0));
        if (k <= d) {
            fSpeedDVD = MenuItem2Speed(k, fDVDSpeedMap);
            cLastSelectedSpeedIsCD = false;
        }
    }
}

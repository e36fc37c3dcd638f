/*
 * Runs the modal dialog that edits an ISO tree held by a CISOBuilder, which the dialog uses but
 * does not delete. IISODLOG has to come before DoISODLOG, because it builds the captions, the tabs
 * and the three cards that the rest relies on. Commands go to the tree card first and then to the
 * cases here, which change the builder and set matching controls. The summary and the main window
 * are not told of edits directly: CheckISOBuilderChange compares the builder's write count with
 * the last one seen and redraws on a difference. Cards hand their pending settings to the builder
 * when hidden, so switching tabs and ending the dialog both go through Hide.
 */
#include "src/ui/volumedialogs/CISODLOG.h"

#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "carbon/windows/MacWindows.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/builders/sessions/tISOScannerInfo.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/DialogPlacement.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CTabsControl.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/images/readers/CCDReader.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/ui/datadisc/CISOBuilderPane.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/sessions/CImportSessionDLOG.h"
#include "src/ui/sessions/tImportSessionInfo.h"
#include "src/ui/volumedialogs/CISOBuilderCard.h"
#include "src/ui/volumedialogs/CISOFileList.h"
#include "src/ui/volumedialogs/CISOLayoutCard.h"
#include "src/ui/volumedialogs/CISOSettingsCard.h"
#include "src/ui/volumedialogs/CPVDDialog.h"
#include "src/ui/volumedialogs/VolumeDialogCommands.h"
#include "src/ui/volumedialogs/VolumeSummary.h"
#include "src/ui/sessions/StSessionNote.h"

#include <cstring>
#include <memory>

using namespace volumedialogs;

namespace {

constexpr short kCaptionSize = 10;
// Thrown when the user declines to remove the old session, to unwind the whole import instead of
// returning a result each caller would have to test.
constexpr short kSilentFailure = 1;
constexpr short kFirstAlertItem = 1, kAlertCancelItem = 2;
// Items of the disc-type pop-up.
constexpr short kMode1Item = 1, kMode2Item = 2, kElectronicBookItem = 3;
// The alias option a checked box gives an ISO tree.
constexpr unsigned char kResolveAliases = 2;
constexpr long kDiscBlockSize = 2048;

} // namespace

CISODLOG::MainWindowRefresher CISODLOG::sRefresher = nullptr;

void CISODLOG::SetMainWindowRefresher(MainWindowRefresher refresher) {
    sRefresher = refresher;
}

// fCards holds the same three objects as fTreeCard, fLayoutCard and fSettingsCard, so each card is
// deleted through this array alone. A slot left null is harmless to delete.
CISODLOG::~CISODLOG() {
    for (CCard*& card : fCards) {
        delete card;
        card = nullptr;
    }
}

void CISODLOG::IISODLOG(CDirectorOwner* owner, CISOBuilder* builder) {
    fBuilder = builder;
    StSpinCursor busy;
    {
        // Has to be alive while IDLOGDirector builds the items, hence the inner scope around just
        // that call.
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, owner, false);
    }
    if (auto* ok = dynamic_cast<CPane*>(FindViewByID(kOKItem))) ok->SetSizing(sizFIXEDRIGHT, sizFIXEDBOTTOM);
    MakeCaptions();
    MakeTabs();
    Rect size;
    // In this rectangle top and left carry the minimum height and width, while bottom and right
    // keep the values just read.
    fWindow->GetSizeRect(&size);
    size.top = kMinHeight;
    size.left = kMinWidth;
    fWindow->SetSizeRect(&size);
    // ShowCard ignores the index that is already current, and fShownCard starts as the tree card,
    // so the first card must be shown directly.
    fCards[kTreeCard]->Show();
    // fLastWriteCount starts at -1, so even a builder with a count of 0 looks changed and the
    // summary is filled. The main window is left alone here, as fOwnerWindow is still null.
    CheckISOBuilderChange();
}

void CISODLOG::MakeCaptions() {
    fItemsCaption = MakeSummaryCaption(*this, kItemsCaptionItem, kCaptionSize, true);
    fSizeCaption = MakeSummaryCaption(*this, kSizeCaptionItem, kCaptionSize, true);
}

void CISODLOG::MakeTabs() {
    // The item from the dialog's resources is replaced by a tabs control that takes over its ID,
    // so later lookups by kTabsItem find the new one.
    delete FindViewByID(kTabsItem);
    fTabs = new CTabsControl;
    fTabs->ITabsControl(kTabsControlID, fWindow, this);
    fTabs->SetID(kTabsItem);
    // Each card is built while its panel shows, so that its controls hide
    // and show with the panel.
    fTabs->SetValue(kLayoutCard + 1);
    fLayoutCard = new CISOLayoutCard(fTabs->GetTabPanel(kLayoutCard + 1), fBuilder, this);
    fTabs->SetValue(kSettingsCard + 1);
    fSettingsCard = new CISOSettingsCard(fTabs->GetTabPanel(kSettingsCard + 1), fBuilder, this);
    // Tab values count from 1 and cards from 0, so the tree card, 0, is on panel 1. It is built
    // last to leave its panel in front, in agreement with fShownCard.
    fTabs->SetValue(kTreeCard + 1);
    fTreeCard = new CISOBuilderCard(fTabs->GetTabPanel(kTreeCard + 1), fBuilder, this);
    // The array is filled once all three cards exist. A tab change reported while they are being
    // built finds a null slot in ShowCard and is ignored.
    fCards[kTreeCard] = fTreeCard;
    fCards[kLayoutCard] = fLayoutCard;
    fCards[kSettingsCard] = fSettingsCard;
}

bool CISODLOG::DoISODLOG(CWindow* window) {
    fOwnerWindow = window;
    AdjustButtons();
    long ended = DoModalDialog(kOKCommand);
    // Any other ending returns false without the Hide below, so settings still waiting in the
    // shown card's controls are not copied. Edits already made in the builder are not undone here.
    if (ended != kOKCommand && ended != kCloseBoxCommand) return false;
    // What the shown card holds only in its controls (or in its order of
    // files) would be lost if the dialog ended without leaving it.
    fCards[fShownCard]->Hide();
    return true;
}

// The count is read before the updates and recorded after them. If an update throws, the
// difference remains and the next call tries again.
void CISODLOG::CheckISOBuilderChange() {
    long count = long(fBuilder->GetWriteCount());
    if (count == fLastWriteCount) return;
    UpdateSummary();
    UpdateNewFolderButton();
    UpdateMainWindow();
    fLastWriteCount = count;
}

// Remove needs a selection in the tree list, and the two move buttons need one in the layout list.
// The lists are read afresh, so this may be called at any time after the cards are made.
void CISODLOG::AdjustButtons() {
    bool treeSelection = fTreeCard->GetList()->CountSelectedCells() > 0;
    CButton* remove = fTreeCard->GetRemoveButton();
    treeSelection ? remove->Activate() : remove->Deactivate();
    bool layoutSelection = fLayoutCard->GetList()->CountSelectedCells() > 0;
    for (CButton* button : {fLayoutCard->GetToStartButton(), fLayoutCard->GetToEndButton()})
        layoutSelection ? button->Activate() : button->Deactivate();
}

void CISODLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    // The scroll bars of the cards tell their values up the chain while the
    // cards are still being made.
    bool fromList = (fTreeCard && provider == fTreeCard->GetList()) ||
                    (fLayoutCard && provider == fLayoutCard->GetList());
    if (fromList) {
        // Between the begin and end of a row move, selection changes do not touch the buttons,
        // since fTracking holds them off.
        if (reason == CDraggableArrayPane::kMoveBegins)
            fTracking = true;
        else if (reason == CDraggableArrayPane::kMoveEnds)
            fTracking = false;
        else if (reason == CTable::kSelectionChanged && !fTracking)
            AdjustButtons();
    } else if (provider == fTabs && reason == CControl::kValueChanged && info) {
        // The tabs control passes its new value, counted from 1, as a short: value 2 gives index
        // 1, the layout card.
        ShowCard(short(*static_cast<short*>(info) - 1));
    }
    CDLOGDirector::ProviderChanged(provider, reason, info);
}

void CISODLOG::ShowCard(short index) {
    if (index < 0 || index >= kCardCount || index == fShownCard || !fCards[index]) return;
    // The old card is hidden before the new one is shown, because Hide may write to the builder
    // and Show reads from it. A naming changed on the settings card, for instance, has renamed the
    // tree before the layout card compares write counts.
    fCards[fShownCard]->Hide();
    fShownCard = index;
    fCards[fShownCard]->Show();
}

void CISODLOG::DoCommand(long command) {
    // An open name edit must be closed first, and when StopInlineEdit returns false the command is
    // dropped. Undo is let through with the edit still open.
    if (command != kUndoCommand && !fTreeCard->GetList()->StopInlineEdit(false)) return;
    // The tree card has first claim on a command; the cases below see just those it turns down.
    if (fTreeCard->DoTreeCommand(command)) {
        if (command != kNewFolderCommand) AdjustButtons();
        return;
    }
    if (command >= kFirstLanguageCommand && command <= kLastLanguageCommand) {
        // The language code is the distance from the first language command, so
        // kFirstLanguageCommand + 9 sets language 9. Picking a language also makes the disc an
        // electronic book, and the pop-up is set to show it.
        fBuilder->SetLanguage(static_cast<unsigned char>(command - kFirstLanguageCommand));
        fBuilder->SetDiscType(kElectronicBookDiscType);
        fSettingsCard->GetDiscTypePopup()->SetValue(kElectronicBookItem);
        return;
    }
    if (command >= kFirstNamingCommand && command <= kLastNamingCommand) {
        fBuilder->SetNaming(static_cast<unsigned char>(command - kFirstNamingCommand));
        // The version number box depends on the naming and is adjusted at once. The tree's names
        // are not changed here but in the settings card's Hide.
        fSettingsCard->AdjustButtons();
        return;
    }
    CISOFileList* layout = fLayoutCard->GetList();
    switch (command) {
    case kAliasOptionCommand:
        fBuilder->SetResolveAliasOption(fTreeCard->GetAliasBox()->IsChecked() ? kResolveAliases : 0);
        break;
    case kMoveToStartCommand:
        layout->MoveSelection(Point{0, 0});
        layout->ScrollToSelection();
        break;
    case kMoveToEndCommand:
        // Rows count from 0, so the row count is the place just past the last row: with 5 rows, 5
        // lies after row 4.
        layout->MoveSelection(Point{short(layout->GetRowCount()), 0});
        layout->ScrollToSelection();
        break;
    case kVolumeDescriptorCommand:
        DoPrimaryVolumeDescriptorDLOG();
        break;
    case kMode1Command:
    case kMode2Command:
        // Disc types count from 0 and pop-up items from 1, hence the separate values for the
        // builder and the control.
        fBuilder->SetDiscType(command == kMode1Command ? 0 : 1);
        fSettingsCard->GetDiscTypePopup()->SetValue(command == kMode1Command ? kMode1Item : kMode2Item);
        break;
    case kBeepCommand:
        SysBeep(1);
        break;
    case kSetDefaultsCommand:
        DoSetDefaults();
        break;
    case kImportSessionCommand:
        DoImportSession();
        break;
    case kRemoveSessionCommand:
        DoRemoveSession(false);
        break;
    default:
        CDLOGDirector::DoCommand(command);
    }
}

// Idle time is when edits get noticed: asking for at most 30 ticks of sleep, half a second, keeps
// the summary close behind the tree.
void CISODLOG::Dawdle(long* maxSleep) {
    *maxSleep = kDawdleTicks;
    CheckISOBuilderChange();
}

void CISODLOG::UpdateMenus() {
    CDLOGDirector::UpdateMenus();
    if (!gBartender) return;
    unsigned char discType = fBuilder->GetDiscType();
    gBartender->CheckMarkCmd(kMode1Command, discType == 0);
    gBartender->CheckMarkCmd(kMode2Command, discType == 1);
    // A language is marked just for an electronic book; for the other disc types the builder's
    // language has no mark in the menu.
    if (discType == kElectronicBookDiscType)
        gBartender->CheckMarkCmd(kFirstLanguageCommand + fBuilder->GetLanguage(), true);
    if (gRecorder && gRecorder->CanRead()) gBartender->EnableCmd(kImportSessionCommand);
    if (fBuilder->ReferencesExistingSession()) gBartender->EnableCmd(kRemoveSessionCommand);
}

void CISODLOG::UpdateNewFolderButton() {
    fTreeCard->UpdateNewFolderButton();
}

void CISODLOG::UpdateSummary() {
    fSectors = ShowTreeSummary(*fBuilder, fTreeInfo, fItemsCaption, fSizeCaption, false);
}

void CISODLOG::UpdateMainWindow() {
    if (sRefresher && fOwnerWindow) sRefresher(fOwnerWindow->GetDirector());
}

void CISODLOG::DoPrimaryVolumeDescriptorDLOG() {
    // The descriptor's own bytes are handed over for editing. The result can be ignored, as
    // CPVDDialog writes to them just when it is confirmed.
    CPVDDialog::DoPVDDLOG(fBuilder->GetPVD());
}

void CISODLOG::DoSetDefaults() {
    if (UMessenger::PresentAlert(kDefaultsAlert, kAlertCancelItem) != kFirstAlertItem) return;
    // The check boxes normally reach the builder when the settings card is left. They are copied
    // here first so that the configuration read below has what the user sees now.
    fBuilder->SetUseAppleExtensions(fSettingsCard->GetAppleExtensionsBox()->IsChecked());
    fBuilder->SetAppendVersionNumbers(fSettingsCard->GetVersionNumbersBox()->IsChecked());
    tISOBuilderConfiguration configuration{};
    fBuilder->GetConfiguration(configuration, false);
    FailNIL(gPrefs);
    gPrefs->SetISODefaults(configuration);
    gPrefs->SaveToDisk(true);
}

bool CISODLOG::DoRemoveSession(bool ask) {
    if (!fBuilder->ReferencesExistingSession()) return false;
    if (ask) {
        UMessenger::ParamText(TCFString(), fBuilder->GetReferencedSessionName(), TCFString(), TCFString());
        if (UMessenger::PresentAlert(kRemoveSessionAlert, kAlertCancelItem) != kFirstAlertItem)
            LException::Throw(kSilentFailure);
    }
    StSpinCursor busy;
    // Redraws what the alert covered before the removal starts.
    if (gDesktop) gDesktop->UpdateWindows();
    fBuilder->RemoveOldSession();
    // The rows still describe the tree with the old session, so they are rebuilt before the
    // summary is brought up to date.
    fTreeCard->GetList()->RefreshHierarchy();
    CheckISOBuilderChange();
    return true;
}

void CISODLOG::DoImportSession() {
    // A tree refers to one earlier session at a time here, so the old one goes first. If the user
    // refuses, the exception leaves this method before the session dialog opens.
    DoRemoveSession(true);
    tImportSessionInfo request;
    // Clearing has to come before mode and joliet are set, or it could wipe them.
    std::memset(&request, 0, kImportSessionInfoClearedBytes);
    request.mode = tImportSessionInfo::kImportAsTree;
    request.joliet = fBuilder->GetNaming() == CISOBuilder::kNamingJoliet;
    CImportSessionDLOG::GetSession(request);
    if (gDesktop) gDesktop->UpdateWindows();
    ImportSession(request);
}

void CISODLOG::ImportSession(const tImportSessionInfo& request) {
    StSpinCursor busy;
    tISOScannerInfo scanner;
    scanner.start = request.start;
    scanner.sessionNumber = request.session;
    scanner.flags = tISOScannerInfo::kEarlierSession;
    StSessionNote wait(kWaitDialog);
    CISOBuilderPane* list = fTreeCard->GetList();
    UInt32 folder = 0;
    try {
        // The drive reads blocks only for a program that holds it alone.
        if (!gRecorder) LException::Throw(ioErr);
        StAcquireDevice held(gRecorder->GetDeviceRef(), true);
        // Declared after the device hold, the reader is destroyed before the device is released,
        // on success and on an exception alike.
        CCDReader reader(false, kDiscBlockSize);
        // Three ways in: under a named folder, merged into an existing tree, or as the whole tree
        // when there is none yet.
        if (request.mode == tImportSessionInfo::kImportIntoFolder) {
            folder = FindOrMakeImportFolder(TCFString(request.name));
            fBuilder->AppendTo(reader, scanner, folder, true);
        } else if (fBuilder->GetRoot()) {
            fBuilder->AppendTo(reader, scanner, 0, false);
        } else {
            fBuilder->Import(reader, scanner);
        }
    } catch (...) {
        // The import may have changed part of the tree before it failed, so the note is taken down
        // and the rows are rebuilt before the exception goes on.
        wait.Dispose();
        list->RefreshHierarchy();
        throw;
    }
    list->RefreshHierarchy();
    wait.Dispose();
    if (request.mode == tImportSessionInfo::kImportIntoFolder) {
        // Needs the rows rebuilt above, since the folder may have been made during this import.
        list->OpenNode(0, false);
        list->SelectDirectory(folder);
    }
}

// The folder of that name at the top of the tree, made when missing (and the
// volume with it when there is none).
UInt32 CISODLOG::FindOrMakeImportFolder(const TCFString& name) {
    if (!fBuilder->GetRoot()) {
        // The New Folder command is used here to get a volume started. It may return without doing
        // so, for example when a name edit cannot be closed, and FailNIL below then throws.
        DoCommand(kNewFolderCommand);
        if (gDesktop) gDesktop->UpdateWindows();
    }
    UInt32 root = FailNIL(fBuilder->GetRoot())->GetID();
    tISO9660Node node{};
    if (fBuilder->GetNodeInfo(root, name, node) == noErr) return node.subdirectoryID;
    FailOSErr(fBuilder->AddDirectory(root, name, nullptr, nullptr));
    if (fBuilder->GetNaming() != CISOBuilder::kNamingMac) fBuilder->CreateISONames(root, false);
    // AddDirectory gives back just an error code, so the new folder is looked up by name to learn
    // its ID.
    FailOSErr(fBuilder->GetNodeInfo(root, name, node));
    return node.subdirectoryID;
}

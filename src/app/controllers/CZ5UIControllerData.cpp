/*
 * Keeps the title bar's summary, the new-item buttons and the fill indicator in step with the tree
 * of a builder, which is reached through the current content pane. While the controller is swapped
 * in, an idler compares the builder's write count with fWriteCount, and a difference leads to a
 * new fSummary and a fresh display. Menu commands and the Backspace key meet in DoCommand, which
 * has the file list close its in-place edit first. A file system type chosen by command or by the
 * drawer's box ends in SetFileSystemType. Pane, list and builder are looked up at each use and may
 * be null.
 */
#include "src/app/controllers/CZ5UIControllerData.h"

#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5DataPane.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/disc/kinds/CFilesNFoldersDisc.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/menus/CBartender.h"
#include "src/ui/datadisc/CISOBuilderPane.h"

namespace {
constexpr long kUndoCommand = 16, kClearCommand = 21, kOKCommand = 100;
constexpr char kBackspaceChar = 8;
// Notices of the file list: a selection change begins, ends; the table changed.
constexpr ChangeReason kSelectionBegins = 'SelB', kSelectionEnds = 'SelE', kTableChanged = 'TAB0';
constexpr OSType kCompressionBox = 'Cmpr', kEncryptionBox = 'Encr', kDesktopBox = 'Dskt',
                 kHFSStandardBox = 'HStd';
constexpr short kFirstFileSystemType = CHFSBuilder::kHFS, kLastFileSystemType = CHFSBuilder::kHFSPlusHybrid;

// HFS alone and HFS hybrid both count as standard; the two HFS+ types do not.
bool IsHFSStandard(short type) {
    return type == CHFSBuilder::kHFS || type == CHFSBuilder::kHFSHybrid;
}
} // namespace

CZ5UIControllerData::CZ5UIControllerData(CRiduDORURDoc* document, const OSType* buttons, long count)
    : CZ5UIController(document, false, buttons, count) {}

CZ5UIControllerData::~CZ5UIControllerData() = default;

// --- The protocol

CBureaucrat* CZ5UIControllerData::SwapIn() {
    // The base class swaps in first, and the list is then taken from the pane that is current.
    // Depending on the list brings its notices to ProviderChanged. The unknown write count makes
    // the idler take a new summary on its next pass outside a write; until then UpdateSummary
    // shows the last figures.
    CBureaucrat* gopher = CZ5UIController::SwapIn();
    CISOBuilderPane* list = GetISOBuilderPane();
    if (list) DependUpon(list);
    fWriteCount = kUnknownWriteCount;
    AdjustButtons();
    UpdateNewFolderButton();
    UpdateSummary();
    StartIdling();
    return list ? list : gopher;
}

void CZ5UIControllerData::SwapOut(bool destroy) {
    // Idling stops first, so that SpendTime cannot run while the base class swaps out.
    StopIdling();
    CZ5UIController::SwapOut(destroy);
}

void CZ5UIControllerData::DisableUIForWriting() {
    if (CISOBuilderPane* list = GetISOBuilderPane()) list->DeselectAll(true);
    CZ5UIController::DisableUIForWriting();
}

// After a write the tree may have been laid out anew: the rows are read
// again and the summary taken again whatever the change count says.
void CZ5UIControllerData::RefreshContentsPane() {
    CZ5UIController::RefreshContentsPane();
    if (CISOBuilderPane* list = GetISOBuilderPane()) list->RefreshHierarchy();
    fWriteCount = kUnknownWriteCount;
    AdjustButtons();
    UpdateSummary();
}

void CZ5UIControllerData::UpdateFormatsDrawer() {
    CZ5UIController::UpdateFormatsDrawer();
    CFilesNFoldersDisc* disc = GetDataDisc();
    if (!disc) return;
    ShowDrawerBox(kCompressionBox, disc->GetCompression());
    ShowDrawerBox(kEncryptionBox, disc->GetEncryption());
    // The last two boxes concern a Mac volume, so without an HFS builder they stay as they are.
    if (!GetHFSBuilder()) return;
    ShowDrawerBox(kDesktopBox, disc->GetCopyDesktopDB());
    ShowDrawerBox(kHFSStandardBox, IsHFSStandard(GetFileSystemType()));
}

OSStatus CZ5UIControllerData::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef,
                                               EventRef event) {
    switch (command.commandID) {
    case kCompressionBox:
    case kEncryptionBox:
    case kDesktopBox:
    case kHFSStandardBox:
        // A box's command ID is also its ID in the drawer, so the same code finds it. The command
        // counts as handled even when the box is missing or changes nothing.
        TakeDrawerBox(command.commandID);
        return noErr;
    default:
        return CZ5UIController::ProcessHICommand(command, callRef, event);
    }
}

// --- The chain of command

void CZ5UIControllerData::Dawdle(long* maxSleep) {
    // The sleep is shortened but not lengthened: 60 becomes 30, while 10 stays 10.
    if (*maxSleep > kIdleSleep) *maxSleep = kIdleSleep;
}

// Command-Option-Backspace is left to the menus.
void CZ5UIControllerData::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    bool commandOption = event && (event->modifiers & cmdKey) && (event->modifiers & optionKey);
    if (theChar == kBackspaceChar && !commandOption)
        DoCommand(kRemoveCommand);
    else
        CZ5UIController::DoKeyDown(theChar, keyCode, event);
}

// A selection made in several steps adjusts the buttons once, at its end.
void CZ5UIControllerData::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    // The end notice just lifts the block; a table notice that comes after it adjusts the buttons.
    // The base class gets the notice in each case.
    if (reason == kSelectionBegins)
        fSelectionChanging = true;
    else if (reason == kSelectionEnds)
        fSelectionChanging = false;
    else if (reason == kTableChanged && !fSelectionChanging)
        AdjustButtons();
    CZ5UIController::ProviderChanged(provider, reason, info);
}

// An edit in place that refuses to close keeps the command from running.
void CZ5UIControllerData::DoCommand(long command) {
    // Undo goes on with the edit still open.
    if (command != kUndoCommand && !CloseInlineEdit()) return;
    // With the base at 8202, the commands 8203 to 8206 stand for the types 1 to 4.
    if (command >= kFileSystemCommandBase + kFirstFileSystemType &&
        command <= kFileSystemCommandBase + kLastFileSystemType) {
        SetFileSystemType(short(command - kFileSystemCommandBase));
        return;
    }
    CISOBuilderPane* list = GetISOBuilderPane();
    switch (command) {
    case kClearCommand:
    case kRemoveCommand:
        if (!list) LException::Throw(paramErr);
        list->DoClearSelection();
        AdjustButtons();
        return;
    case kAddCommand:
        if (!list) LException::Throw(paramErr);
        list->DoAddCmd();
        AdjustButtons();
        return;
    case kNewFolderCommand:
        if (!list) LException::Throw(paramErr);
        // The buttons are not adjusted here; the idler does that once the builder's write count
        // has moved.
        list->NewFolder();
        return;
    case kTakenCommand:
        return;
    case kOKCommand:
        if (CloseInlineEdit()) CZ5UIController::DoCommand(command);
        return;
    default:
        CZ5UIController::DoCommand(command);
    }
}

bool CZ5UIControllerData::CloseInlineEdit() {
    CISOBuilderPane* list = GetISOBuilderPane();
    // Without a list there is no edit that could refuse. A false answer means that the caller must
    // give up its command.
    return !list || list->StopInlineEdit(false);
}

void CZ5UIControllerData::UpdateMenus() {
    CZ5UIController::UpdateMenus();
    if (!gBartender) return;
    if (GetHFSBuilder()) {
        for (short type = kFirstFileSystemType; type <= kLastFileSystemType; ++type)
            gBartender->EnableCmd(kFileSystemCommandBase + type);
    }
    // The mark is set without a Mac builder too: GetFileSystemType then answers 1, so command 8203
    // carries it.
    gBartender->CheckMarkCmd(kFileSystemCommandBase + GetFileSystemType(), true);
    gBartender->EnableCmd(kAddCommand);
    gBartender->EnableCmd(kNewFolderCommand);
    CISOBuilderPane* list = GetISOBuilderPane();
    if (list && list->CountSelectedCells() > 0) {
        gBartender->EnableCmd(kRemoveCommand);
        gBartender->EnableCmd(kClearCommand);
    } else {
        gBartender->DisableCmd(kClearCommand);
    }
    CISOBuilder* builder = GetBuilder();
    bool hasRoot = builder && builder->GetRoot();
    // A subclass can replace this text after calling this method, as the DVD controller does.
    gBartender->SetCmdText(kNewFolderCommand,
                           TCFString(kDocumentStrings, hasRoot ? kNewFolderItem : kNewDiscItem));
}

// --- The data disc

void CZ5UIControllerData::AdjustButtons() {
    CHIView remove = GetControl('6Rmv');
    CISOBuilderPane* list = GetISOBuilderPane();
    if (!remove.IsNull()) remove.SetActive(list && list->CountSelectedCells() > 0);
}

void CZ5UIControllerData::SpendTime(const EventRecord&) {
    // During a write fWriteCount stays as it is, so a change made meanwhile is found afterwards.
    if (GetDoc()->IsWriting()) return;
    CISOBuilder* builder = GetBuilder();
    if (!builder || long(builder->GetWriteCount()) == fWriteCount) return;
    // The summary must be taken before UpdateSummary, which shows what fSummary holds and counts
    // nothing itself.
    TakeSummary(builder);
    UpdateSummary();
    UpdateNewFolderButton();
    AdjustButtons();
    // The count is read again here, so a step of this pass that raises it does not cause another
    // pass.
    fWriteCount = long(builder->GetWriteCount());
}

void CZ5UIControllerData::SetFileSystemType(short type) {
    CHFSBuilder* builder = GetHFSBuilder();
    if (!builder || type < kFirstFileSystemType || type > kLastFileSystemType) return;
    if (type == builder->GetFileSystemType()) return;
    // The builder must have the new type before the summary is taken, since the figures are asked
    // of the builder.
    builder->SetFileSystemType(type);
    TakeSummary(builder);
    UpdateSummary();
    // The preference takes the type as the builder reports it, not as it was asked for.
    if (auto* prefs = CKavorPrefs::Current())
        prefs->SetDefaultFileSystemType(UInt8(builder->GetFileSystemType()));
    if (CDisc* disc = GetDoc()->GetDisc()) disc->GetDataTrackData()->RestoreChangedFlag(1);
}

short CZ5UIControllerData::GetFileSystemType() {
    CHFSBuilder* builder = GetHFSBuilder();
    return builder ? builder->GetFileSystemType() : short(CHFSBuilder::kHFS);
}

CZ5DataPane* CZ5UIControllerData::GetZ5DataPane() const {
    // Another kind of pane, or none, gives null, and the getters for builder and list pass that
    // null on.
    return dynamic_cast<CZ5DataPane*>(GetCurrentContentPane());
}

CISOBuilder* CZ5UIControllerData::GetBuilder() const {
    CZ5DataPane* pane = GetZ5DataPane();
    return pane ? pane->GetBuilder() : nullptr;
}

CISOBuilderPane* CZ5UIControllerData::GetISOBuilderPane() const {
    CZ5DataPane* pane = GetZ5DataPane();
    return pane ? pane->GetISOBuilderPane() : nullptr;
}

void CZ5UIControllerData::UpdateSummary() {
    if (CISOBuilderPane* list = GetISOBuilderPane()) list->RefreshSizeColumn();
    if (CZ5DataPane* pane = GetZ5DataPane()) {
        CDisc* disc = GetDoc()->GetDisc();
        pane->UpdateTitleBar(&fSummary, disc ? disc->GetDiscSubtype() : -1);
    }
    UpdateFillIndicator();
}

// The two buttons share one place: a new disc while the tree has no root
// folder, then a new folder inside it.
void CZ5UIControllerData::UpdateNewFolderButton() {
    CISOBuilder* builder = GetBuilder();
    // A missing builder counts as a tree without a root, so the new-disc button shows. Both
    // buttons take the same flag, which keeps them from being visible together.
    bool hasRoot = builder && builder->GetRoot();
    GetDoc()->SetKavor6ControlVisible('6NuF', hasRoot);
    GetDoc()->SetKavor6ControlVisible('6NuD', !hasRoot);
}

CFilesNFoldersDisc* CZ5UIControllerData::GetDataDisc() const {
    return dynamic_cast<CFilesNFoldersDisc*>(GetDoc()->GetDiscForType(CRiduDORURDoc::kDataDiscType));
}

CHFSBuilder* CZ5UIControllerData::GetHFSBuilder() const {
    // Null for a builder of another kind and also when no data pane is current, so callers use it
    // to ask whether the Mac options apply.
    return dynamic_cast<CHFSBuilder*>(GetBuilder());
}

void CZ5UIControllerData::TakeSummary(CISOBuilder* builder) {
    // The builder must not be null. Twelve files and 3 folders give 15 entries.
    tISOTreeInfo info{};
    builder->GetApproximateNumSectors(&info);
    fSummary.files = info.files;
    fSummary.folders = info.directories;
    fSummary.entries = info.files + info.directories;
    fSummary.sectors = builder->GetNumSectors();
}

void CZ5UIControllerData::TakeDrawerBox(OSType box) {
    CHIView view = GetDoc()->GetFormatsDrawerItem(box, 0, false);
    if (view.IsNull()) return;
    bool checked = view.GetValue() == 1;
    if (box == kHFSStandardBox) {
        // The type belongs to the builder, so this box needs no disc. Checked, type 4 becomes 2;
        // unchecked, 1 becomes 3. A box that already agrees with the type gives a number out of
        // range, such as 1 - 2 = -1, which SetFileSystemType ignores.
        SetFileSystemType(HFSStandardType(GetFileSystemType(), checked));
        return;
    }
    CFilesNFoldersDisc* disc = GetDataDisc();
    if (!disc) return;
    if (box == kCompressionBox)
        disc->SetCompression(checked);
    else if (box == kEncryptionBox)
        disc->SetEncryption(checked);
    else if (box == kDesktopBox)
        disc->SetCopyDesktopDB(checked);
}

void CZ5UIControllerData::ShowDrawerBox(OSType box, bool checked) {
    CHIView view = GetDoc()->GetFormatsDrawerItem(box, 0, false);
    if (!view.IsNull()) view.SetValue(checked ? 1 : 0);
}

// The audio controller's side of the protocol and of the chain of command:
// swapping in and out, the menus, the keys, the list's notices and the
// commands of the audio disc.
#include "src/app/controllers/CZ5UIControllerAudio.h"

#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5AudioPane.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/audio/player/CTrackPlayer.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/audio/tracklist/CXAudioTrackList.h"
#include "src/disc/CDisc.h"
#include "src/disc/UDisc.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/core/LException.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDesktop.h"

namespace {
constexpr char kBackspaceChar = 8, kSpaceChar = ' ';
// Notices of the track list: a selection change begins, ends; the table
// changed; something was dropped on it.
constexpr ChangeReason kSelectionBegins = 'SelB', kSelectionEnds = 'SelE', kTableChanged = 'TAB0',
                       kDropped = 'DROP';
// Serves both as the id of the drawer's box and as the Carbon command handled in ProcessHICommand.
constexpr OSType kCDTextBox = 'CDTX';
constexpr short kPlayItem = 20, kPauseItem = 21;
constexpr short kExtractStrings = 8118, kExtractItem = 6;
constexpr long kIdleSleep = 1;
} // namespace

CZ5UIControllerAudio::CZ5UIControllerAudio(CRiduDORURDoc* document, const OSType* buttons, long count)
    : CZ5UIController(document, false, buttons, count) {}

CZ5UIControllerAudio::~CZ5UIControllerAudio() {
    // The periodic task and the dependency must end here, or the repeater and the track array
    // would go on calling a destroyed controller.
    StopRepeating();
    if (fWatchedTracks) CancelDependency(fWatchedTracks);
}

// --- The protocol

CBureaucrat* CZ5UIControllerAudio::SwapIn() {
    CBureaucrat* gopher = CZ5UIController::SwapIn();
    CXAudioTrackList* list = GetTrackList();
    // The list's notices (drops among them) come up its supervisor chain to
    // the controller; being its dependent as well would hear each twice.
    // Moves of rows reach the disc's array; the disc learns of them here.
    CDisc* disc = GetDisc();
    CArray* tracks = disc ? disc->GetTrackArray() : nullptr;
    // SwapIn also runs after every write, through EnableUIAfterWriting. Comparing first keeps the
    // controller from depending on the same array twice, and a changed array is let go before the
    // new one is watched.
    if (tracks != fWatchedTracks) {
        if (fWatchedTracks) CancelDependency(fWatchedTracks);
        fWatchedTracks = tracks;
        if (tracks) DependUpon(tracks);
    }
    AdjustButtons();
    AdjustPlayerButtons(true);
    // Without the mark, UpdateSummary would return at once when nothing had changed since the last
    // pass, and the newly shown pane would keep its old title bar.
    MarkSummaryDirty();
    UpdateSummary();
    if (CZ5AudioPane* pane = GetZ5AudioPane()) pane->Show();
    StartRepeating();
    // The track list gets the keyboard ahead of the pane that the base class answers.
    return list ? list : gopher;
}

// The player is destroyed before the menus are adjusted, so that the play command reads as play
// and not as pause. The dependency on the track array is kept while another disc type is shown;
// the next SwapIn replaces it if the disc has another array by then, and the destructor ends it.
void CZ5UIControllerAudio::SwapOut(bool destroy) {
    if (fPlayer) fPlayer->StopPlaying();
    fPlayer.reset();
    fPlaying = false;
    UpdateMenusAdjust();
    StopRepeating();
    CZ5UIController::SwapOut(destroy);
}

void CZ5UIControllerAudio::DisableUIForWriting() {
    // The selection is cleared and the preview stopped while the pane is still active; the base
    // class deactivates it last.
    if (CXAudioTrackList* list = GetTrackList()) list->DeselectAll(true);
    StopPlaying();
    CZ5UIController::DisableUIForWriting();
}

void CZ5UIControllerAudio::RefreshContentsPane() {
    CZ5UIController::RefreshContentsPane();
    if (CZ5AudioPane* pane = GetZ5AudioPane()) pane->UpdateTitleBar(true);
}

// Another program may have renamed the CDs while this one was in the
// background: the tracks take the titles read afresh.
void CZ5UIControllerAudio::Resume() {
    CZ5UIController::Resume();
    // Nothing is reread or redrawn unless the title pool reports that it was flushed.
    if (!UTitlePool::FlushIfNecessary()) return;
    if (CDisc* disc = GetDisc()) UDisc::UpdateTrackTitles(disc);
    RefreshTrackList();
}

void CZ5UIControllerAudio::UpdateFormatsDrawer() {
    CZ5UIController::UpdateFormatsDrawer();
    CHIView box = GetDoc()->GetFormatsDrawerItem(kCDTextBox, 0, false);
    CKavorPrefs* prefs = CKavorPrefs::Current();
    if (!box.IsNull() && prefs) box.SetValue(prefs->GetWriteCDText() ? 1 : 0);
    if (CZ5AudioPane* pane = GetZ5AudioPane()) pane->UpdateAudioCDCaption();
}

// The scan commands go on to DoCommand, so they close an open in-place edit first, just as the
// menu commands do. Other commands are answered as not handled without asking the base class,
// which would give the same answer.
OSStatus CZ5UIControllerAudio::ProcessHICommand(HICommand& command, EventHandlerCallRef, EventRef) {
    switch (command.commandID) {
    case kScanForwardCommand:
    case kScanBackwardCommand:
        DoCommand(long(command.commandID));
        return noErr;
    case kCDTextBox:
        TakeCDTextBox();
        return noErr;
    default:
        return kCommandNotHandled;
    }
}

void CZ5UIControllerAudio::TakeCDTextBox() {
    CHIView box = GetDoc()->GetFormatsDrawerItem(kCDTextBox, 0, false);
    CKavorPrefs* prefs = CKavorPrefs::Current();
    // Only the value 1 counts as on; any other value stores false.
    if (!box.IsNull() && prefs) prefs->SetWriteCDText(box.GetValue() == 1);
}

// --- The chain of command

// The player is fed at every pass: the loop must not sleep.
void CZ5UIControllerAudio::Dawdle(long* maxSleep) {
    // The limit is only ever lowered, so a shorter sleep asked for by someone else stands.
    if (*maxSleep > kIdleSleep) *maxSleep = kIdleSleep;
    UpdateSummary();
}

void CZ5UIControllerAudio::UpdateMenus() {
    CZ5UIController::UpdateMenus();
    if (!gBartender) return;
    gBartender->EnableCmd(kAddCommand);
    // Playing and skipping need a track in the list, not a selection; removing and extracting need
    // selected rows.
    if (CountTracks() > 0) {
        gBartender->EnableCmd(kPlayPauseCommand);
        gBartender->EnableCmd(kNextTrackCommand);
        gBartender->EnableCmd(kPreviousTrackCommand);
    }
    if (fPlayer && fPlayer->IsPlaying()) gBartender->EnableCmd(kStopCommand);
    if (CountSelected() > 0) {
        gBartender->EnableCmd(kRemoveCommand);
        // Only the count matters here; the collected track numbers are thrown away.
        std::vector<short> tracks;
        if (GetTracksToExtract(tracks) > 0) gBartender->EnableCmd(kExtractCommand);
    } else {
        gBartender->DisableCmd(kClearCommand);
    }
    if (CDDBValid()) gBartender->EnableCmd(kLookUpTitlesCommand);
    if (CDDBSubmitValid()) gBartender->EnableCmd(kSubmitTitlesCommand);
    gBartender->SetCmdText(kExtractCommand, TCFString(kExtractStrings, kExtractItem));
    UpdateMenusAdjust();
}

// The play command names what it does now; the info command needs a row.
void CZ5UIControllerAudio::UpdateMenusAdjust() {
    if (!gBartender) return;
    bool playing = fPlayer && fPlayer->IsPlaying();
    gBartender->SetCmdText(kPlayPauseCommand, TCFString(kDocumentStrings, playing ? kPauseItem : kPlayItem));
    if (CountSelected() > 0) gBartender->EnableCmd(kTrackInfoClickCommand);
}

// Command-Option-Backspace is left to the document (it clears the disc).
void CZ5UIControllerAudio::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    // A null event counts as no modifiers held. Both keys are needed to pass Backspace on; with
    // just one of them the selected tracks are still removed.
    bool commandOption = event && (event->modifiers & cmdKey) && (event->modifiers & optionKey);
    if (theChar == kBackspaceChar) {
        if (!commandOption) DoRemoveTrack();
        else CZ5UIController::DoKeyDown(theChar, keyCode, event);
        return;
    }
    if (theChar == kSpaceChar) {
        DoCommand(kPlayPauseCommand);
        return;
    }
    CZ5UIController::DoKeyDown(theChar, keyCode, event);
}

// Handles notices from two providers: the track list, which reports drops and selection changes,
// and the watched track array, which reports moved rows. Drops and moves end here; all other
// notices, the selection ones included, also go on to the base class.
void CZ5UIControllerAudio::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    CXAudioTrackList* list = GetTrackList();
    // The casts compare both pointers as the same base class, since an object's address can differ
    // between its bases.
    if (list && provider == static_cast<CCollaborator*>(list)) {
        if (reason == kDropped) {
            DoAcceptDropData(static_cast<CDropData*>(info));
            return;
        }
        // Table changes that arrive between the two selection notices leave the buttons alone, so
        // they are not worked out again for every row of a longer selection. StSelectionChanging
        // sets the same flag from code.
        if (reason == kSelectionBegins)
            fSelectionChanging = true;
        else if (reason == kSelectionEnds)
            fSelectionChanging = false;
        else if (reason == kTableChanged && !fSelectionChanging)
            AdjustButtons();
    } else if (fWatchedTracks && provider == static_cast<CCollaborator*>(fWatchedTracks)) {
        // The array is being destroyed, so the pointer is dropped; otherwise SwapIn or the
        // destructor would cancel a dependency on a dead object.
        if (reason == CArray::kGoingAway) fWatchedTracks = nullptr;
        if (reason == CArray::kMoved) {
            if (CDisc* disc = GetDisc()) disc->SetChanged(true);
            // The title bar is not redone here but on the next Dawdle, so several moves in a row
            // cost one update.
            MarkSummaryDirty();
            return;
        }
    }
    CZ5UIController::ProviderChanged(provider, reason, info);
}

// Having no list counts as closed, so commands still run without an audio pane.
bool CZ5UIControllerAudio::CloseInlineEdit() {
    CXAudioTrackList* list = GetTrackList();
    return !list || list->StopInlineEdit(false);
}

void CZ5UIControllerAudio::DoCommand(long command) {
    // An edit that refuses to close cancels the command. Undo alone is let through with the edit
    // still open.
    if (command != kUndoCommand && !CloseInlineEdit()) return;
    // Multiplying before dividing keeps the odd tenths: 23220 is 20 tenths, 20 * 75 / 10 = 150
    // sectors or 2 seconds, while 23215 gives 1125 / 10 = 112, rounded down. The last item, 23400,
    // gives 1500 sectors or 20 seconds.
    if (command >= kFirstPauseCommand && command <= kLastPauseCommand) {
        // The items of the pause pop-up count tenths of seconds.
        DoSetPause((command - kFirstPauseCommand) * kFramesPerSecond / 10);
        return;
    }
    switch (command) {
    case kClearCommand:
    case kRemoveCommand:
        return DoRemoveTrack();
    case kTextMarkersCommand:
        return ToggleMarkers(true);
    case kNumericMarkersCommand:
        return ToggleMarkers(false);
    case kTrackInfoClickCommand:
        return DoTrackInfo(true);
    case kDetailedTimeCommand:
        if (CXAudioTrackList* list = GetTrackList()) list->SetShowDetailedTime(!list->GetShowDetailedTime());
        MarkSummaryDirty();
        return;
    case kWriteCommand:
        // The preview stops before the base class passes the write command on.
        StopPlaying();
        return CZ5UIController::DoCommand(command);
    case kAddCommand:
        return DoAddFiles();
    case kPlayCommand:
        return StartPlaying(-1, true, 0);
    case kPlayPauseCommand:
        if (fPlayer && fPlayer->IsPlaying())
            PausePlaying();
        else
            StartPlaying(-1, true, 0);
        return;
    case kStopCommand:
        return StopPlaying();
    case kScanForwardCommand:
    case kScanBackwardCommand:
        return DoScan(command == kScanForwardCommand);
    case kNextTrackCommand:
    case kPreviousTrackCommand:
        return DoSkipTrack(command == kNextTrackCommand);
    case kExtractCommand:
        return DoExtractAudio();
    case kLookUpTitlesCommand:
        return DoCDDB();
    case kTrackInfoCommand:
        return DoTrackInfo(false);
    case kSubmitTitlesCommand:
        return DoCDDBSubmit();
    default:
        CZ5UIController::DoCommand(command);
    }
}

// Each call flips one preference and leaves the other as it was, so both kinds of markers can be
// on together.
void CZ5UIControllerAudio::ToggleMarkers(bool text) {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    if (!prefs) return;
    if (text)
        prefs->SetUseTextMarkers(!prefs->UseTextMarkers());
    else
        prefs->SetUseNumericMarkers(!prefs->UseNumericMarkers());
    RefreshTrackList();
}

// --- The audio disc

void CZ5UIControllerAudio::AdjustButtons() {
    bool selection = CountSelected() > 0;
    std::vector<short> tracks;
    CHIView remove = GetControl('6Rmv');
    if (!remove.IsNull()) remove.SetActive(selection);
    CHIView extract = GetControl('6Exp');
    // The selected tracks are looked through only when there is a selection; the vector is needed
    // for the call and its contents are not used.
    if (!extract.IsNull()) extract.SetActive(selection && GetTracksToExtract(tracks) > 0);
    AdjustPlayerButtons(false);
}

CXAudioTrackList* CZ5UIControllerAudio::GetTrackList() const {
    CZ5AudioPane* pane = GetZ5AudioPane();
    return pane ? pane->GetTrackList() : nullptr;
}

CDisc* CZ5UIControllerAudio::GetDisc() const {
    return GetDoc()->GetAudioTracksDisc();
}

// The cast gives null both without a pane and for a pane of another class. GetTrackList then
// answers null too, and the counts below become 0, so callers need no check of the disc type.
CZ5AudioPane* CZ5UIControllerAudio::GetZ5AudioPane() const {
    return dynamic_cast<CZ5AudioPane*>(GetCurrentContentPane());
}

void CZ5UIControllerAudio::UpdateSummary() {
    if (!fSummaryDirty) return;
    CZ5AudioPane* pane = GetZ5AudioPane();
    // The flag is cleared only once there is an audio pane to update; until then the summary stays
    // dirty and each idle pass tries again.
    if (!pane) return;
    fSummaryDirty = false;
    pane->UpdateTitleBar(true);
    UpdateFillIndicator();
}

short CZ5UIControllerAudio::CountTracks() const {
    CXAudioTrackList* list = GetTrackList();
    return list ? list->GetRowCount() : 0;
}

short CZ5UIControllerAudio::CountSelected() const {
    CXAudioTrackList* list = GetTrackList();
    return list ? list->CountSelectedCells() : 0;
}

// From 0; -1 without a selection.
short CZ5UIControllerAudio::FirstSelectedRow() const {
    CXAudioTrackList* list = GetTrackList();
    if (!list || list->CountSelectedCells() == 0) return -1;
    return list->GetFirstSelection();
}

void CZ5UIControllerAudio::SelectRowAlone(short row) {
    CXAudioTrackList* list = GetTrackList();
    // Rows count from 0, so a list of three takes 0 to 2; anything else, including the -1 of
    // FirstSelectedRow, leaves the selection as it is.
    if (!list || row < 0 || row >= list->GetRowCount()) return;
    list->DeselectAll(true);
    // A Point holds the vertical part first, so the row comes before the column.
    list->SelectCell(Point{row, 0}, false, true);
    list->ScrollToSelection();
}

void CZ5UIControllerAudio::RefreshTrackList() {
    if (CXAudioTrackList* list = GetTrackList()) list->Refresh();
}

void CZ5UIControllerAudio::UpdateWindows() const {
    if (gDesktop) gDesktop->UpdateWindows();
}

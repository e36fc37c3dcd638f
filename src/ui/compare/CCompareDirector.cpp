/*
 * Runs one comparison of two files or two folders behind a window, either modeless or as a modal
 * call that answers whether the two are identical. The worker thread writes its progress and
 * differences into one record under a lock, and TakeReports and UpdateMismatches later empty that
 * record into the window and the result list. The list is a vector of differences plus an array of
 * row indices into it, and the dialog holds bare pointers to both. Every end of a run therefore
 * passes through the stop flag, the wait for the thread and CompareHasStopped, in that order,
 * before anything is freed.
 */
#include "src/ui/compare/CCompareDirector.h"

#include "base/MacErrors.h"
#include "carbon/events/CarbonEvents.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/MainThreadCall.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/tables/CTable.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/attachments/HIViewFSDropTarget.h"
#include "src/hiview/events/TCarbonEvent.h"
#include "src/ui/compare/CCompareDialog.h"
#include "src/ui/compare/CCompareTable.h"
#include "src/ui/compare/CCompareThread.h"

#include <new>
#include <utility>

namespace {

constexpr long kStartCommand = 'Star';
constexpr long kStopCommand = 'Stop';
constexpr long kCancelCompareCommand = 'not!';
constexpr long kChooseOriginalCommand = 'COrg';
constexpr long kChooseCopyCommand = 'CCpy';
constexpr long kCompareWhatCommand = 'Comp';
// What the modal loop returns: kEndOK for a finished comparison without differences, kEndCancel
// for everything else, including a finished one that found some.
constexpr long kEndOK = 100, kEndCancel = 101;
constexpr ChangeReason kTableSelectionChanged = 'TAB0';
// A bit of fPending. It makes the next UpdateMismatches answer true even when no new difference
// arrived.
constexpr UInt32 kResultsPending = 1;
constexpr short kRowBlock = 20;
constexpr unsigned long kNavOptions = 0x1047, kNavOptionsWithOption = 0x3147;
// Items of the string list CCompareDialog::kStringsID, next to the status texts numbered in the
// dialog's own enum.
enum : short { kChooseFilePrompt = 13, kChooseFolderPrompt = 14 };

// The director goes whatever way a modal run ends.
struct DirectorDeleter {
    void operator()(CCompareDirector* director) const { delete director; }
};

} // namespace

long CCompareDirector::sCompareWindowCounter = 0;

// The director is deleted here only when its setup throws; once BeginDialog is reached this
// function keeps no claim on it.
void CCompareDirector::RunCompareDialog() {
    auto* director = new (std::nothrow) CCompareDirector;
    if (!director) LException::Throw(kNilObjectErr);
    try {
        director->ICompareDirector();
    } catch (...) {
        delete director;
        throw;
    }
    director->BeginDialog(kEndOK);
}

bool CCompareDirector::RunCompareDialogModally(const TFSSpec& original, const TFSSpec& copy,
                                               tModalOutcome* outcome) {
    // This early return leaves the outcome untouched, so the caller sees whatever it put there, by
    // default error 0 and no rows.
    if (original == copy) return true;
    std::unique_ptr<CCompareDirector, DirectorDeleter> director(new (std::nothrow) CCompareDirector);
    if (!director) LException::Throw(kNilObjectErr);
    director->ICompareDirector();
    CCompareDialog* dialog = director->GetCompareDialog();
    dialog->SetComparedItems(kOriginal, original);
    dialog->SetComparedItems(kCopy, copy);
    director->StartCompare(true);
    // A small compare can end while the thread is first given its turn, before
    // there is a modal loop for its end to close: then there is nothing to wait for.
    long result = director->fThreadDone ? (director->NoDifferences() ? kEndOK : kEndCancel)
                                        : director->DoModalDialog(kEndOK);
    // Any result but kEndOK may leave the worker running, for instance after the cancel command.
    // It has to be gone before the outcome is read, because it still writes fLastError and
    // fFinished when it ends.
    if (result != kEndOK) {
        director->DoStopCompare();
        director->fStopRequested = true;
        director->WaitForThreadToComplete();
    }
    if (outcome) {
        outcome->error = director->fLastError;
        // A stopped worker leaves 1, which is no error code a caller could name.
        const bool stopped = outcome->error == 1 || (outcome->error == 0 && result != kEndOK && !director->fFinished);
        // A comparison that finished with differences also comes here with kEndCancel, but its
        // error is 0 and fFinished is true, so it stays 0. Error 0 without fFinished means the run
        // was broken off and becomes userCanceledErr.
        if (stopped) outcome->error = userCanceledErr;
        // The rows must be complete before GetText turns them into text, and the text must be
        // taken now, since the director and its results go when this function returns.
        director->UpdateMismatches();
        outcome->rows = dialog->GetTable() ? dialog->GetTable()->GetText() : TCFString();
    }
    return result == kEndOK && director->NoDifferences();
}

CCompareDirector::CCompareDirector() = default;

// Closing is flagged before the wait, so that a worker that is still running drops further
// differences and CompareThreadIsDone returns at once instead of touching the window. The dialog
// is then detached from the results, because the members that own them are destroyed before the
// base class gets its turn.
CCompareDirector::~CCompareDirector() {
    fWindowClosing = true;
    fStopRequested = true;
    WaitForThreadToComplete();
    if (CCompareDialog* dialog = GetCompareDialog()) dialog->SetResults(nullptr, nullptr);
}

// Order matters here: the drop target class is registered before the nib window is built, and
// fWindow is set before ClearResults and UpdateWindowTitle, which both reach the window through
// it. Until fWindow is set a failure deletes the dialog here.
void CCompareDirector::ICompareDirector() {
    IDialogDirector(gApplication);
    if (OSStatus status = HIViewFSDropTarget::RegisterClass()) Fail(status);
    fController = std::make_unique<CThreadController>(LXThread::Group::kFreeLevel);
    auto* dialog = new CCompareDialog;
    try {
        dialog->INibDialog(TCFString("Kavor"), TCFString("Compare"), this);
    } catch (...) {
        delete dialog;
        throw;
    }
    fWindow = dialog;
    dialog->FindItems(this);
    dialog->BindItems();
    GetUserEventHandler({HIViewFSDropTarget::kEventKindFileChanged});
    dialog->SetWindowPositionPrefsPropertyName(TCFString("compare dialog position"));
    dialog->SetWindowSizePrefsPropertyName(TCFString("compare dialog size"));
    dialog->RestoreWindowStateFromPreferences(true);
    fCompareWhat = kFolders;
    dialog->SetCompareFileOrFolders(fCompareWhat);
    fFinished = false;
    ClearResults();
    UpdateWindowTitle();
}

// Null while there is no window, or when the window is of another class; code that can run that
// early or that late tests for it.
CCompareDialog* CCompareDirector::GetCompareDialog() const {
    return dynamic_cast<CCompareDialog*>(fWindow);
}

// Counts each window set up, but numbers only from the second on: the first keeps its plain title,
// the second gets \" 2\" appended. As the count never falls, a number is not given twice even
// after windows close.
void CCompareDirector::UpdateWindowTitle() {
    ++sCompareWindowCounter;
    if (sCompareWindowCounter < 2 || !fWindow) return;
    fWindow->SetTitle(fWindow->GetTitle() + TCFString(" ") + TCFString::Int(sCompareWindowCounter));
}

// --- Reports of the worker

void CCompareDirector::SetTotalToDo(long total) {
    std::lock_guard<std::mutex> lock(fReportLock);
    fReports.total = total;
    // Increments noted for the previous total but not yet taken are dropped, so they cannot be
    // added to the new job.
    fReports.progress = 0;
}

void CCompareDirector::UpdateProgress(long increment) {
    std::lock_guard<std::mutex> lock(fReportLock);
    fReports.progress += increment;
}

void CCompareDirector::SetItemsCompleted(long done, long total) {
    std::lock_guard<std::mutex> lock(fReportLock);
    fReports.done = done;
    fReports.items = total;
    fReports.itemsChanged = true;
}

void CCompareDirector::SetCurrentFile(const TFSSpec& item) {
    std::lock_guard<std::mutex> lock(fReportLock);
    fReports.current = item;
    fReports.currentChanged = true;
}

// Called on the worker. The difference that reaches the limit is still stored: with kMaxMismatches
// at 1000, the 1000th is listed and then Failure ends the comparison. The count is kept apart from
// the vector because UpdateMismatches empties the vector during the run.
void CCompareDirector::AddMismatch(const tMismatch& mismatch) {
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(fReportLock);
        if (fWindowClosing) return;
        fReports.mismatches.push_back(mismatch);
        count = ++fReports.mismatchesSeen;
    }
    if (count < kMaxMismatches) return;
    // The lock is released by now, which it must be: the main thread takes the same non-recursive
    // mutex in TakeReports. A modal run shows no sheet.
    if (!fModal) RunOnMainThread([this] { return ShowTooManyMismatches(), SInt32(0); });
    Failure(1, 0);
}

// Copies the notes under the lock and calls the dialog only after releasing it, so the worker is
// held up just for the copy. Taking a note also resets it: increments of 5 and 3 between two calls
// reach the dialog as one 8, and are not counted again. Differences are left for UpdateMismatches.
void CCompareDirector::TakeReports() {
    CCompareDialog* dialog = GetCompareDialog();
    if (!dialog) return;
    tReports taken;
    {
        std::lock_guard<std::mutex> lock(fReportLock);
        taken.total = std::exchange(fReports.total, -1);
        taken.progress = std::exchange(fReports.progress, 0);
        taken.done = fReports.done;
        taken.items = fReports.items;
        taken.itemsChanged = std::exchange(fReports.itemsChanged, false);
        taken.current = fReports.current;
        taken.currentChanged = std::exchange(fReports.currentChanged, false);
    }
    // A total of -1 means none was noted. The total goes first, since the increments that follow
    // were counted from it.
    if (taken.total >= 0) dialog->SetTotalToDo(taken.total);
    if (taken.progress) dialog->UpdateProgress(taken.progress);
    if (taken.itemsChanged) dialog->SetItemsCompleted(taken.done, taken.items);
    if (taken.currentChanged) dialog->SetCurrentFile(taken.current);
}

void CCompareDirector::ShowTooManyMismatches() {
    auto* sheet = new CNibDialogDirector;
    try {
        sheet->INibDialogDirector(TCFString("Kavor"), TCFString("TooManyMismatches"), this);
        sheet->GetWindow()->SetSheetWindowParent(fWindow);
        // With automatic disposal on, the sheet outlives this function; the catch covers only a
        // failure before it is up.
        sheet->SetAutoDisposeDialog(true);
        sheet->BeginDialog(kEndOK);
    } catch (...) {
        delete sheet;
        throw;
    }
}

// --- Commands and events

OSStatus CCompareDirector::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    switch (command.commandID) {
    case kChooseOriginalCommand: ChooseOriginalOrSource(kOriginal); return noErr;
    case kChooseCopyCommand: ChooseOriginalOrSource(kCopy); return noErr;
    case kStartCommand:
        if (CheckIfReadyToCompare(false)) StartCompare(false);
        return noErr;
    case kStopCommand: DoStopCompare(); return noErr;
    // Only a modal run treats this as its cancel. The flag asks the worker to end, and
    // RunCompareDialogModally waits for it once the loop has returned; a modeless window passes
    // the command on to the base class.
    case kCancelCompareCommand:
        if (fModal) {
            fStopRequested = true;
            EndDialog(kEndCancel, false);
            return noErr;
        }
        break;
    case kCompareWhatCommand: {
        short old = fCompareWhat;
        ApplyCompareWhat(GetCompareDialog()->GetCompareWhat());
        // Choosing the kind that is already set keeps the listed results; a real change clears
        // them.
        CheckIfReadyToCompare(old != fCompareWhat);
        return noErr;
    }
    default: break;
    }
    return CNibDialogDirector::ProcessHICommand(command, callRef, event);
}

void CCompareDirector::DoCommand(long command) {
    CNibDialogDirector::DoCommand(command);
}

// Keeps the field, the popup and the choice of items in step. It does not clear results; both
// callers do that through CheckIfReadyToCompare.
void CCompareDirector::ApplyCompareWhat(short what) {
    fCompareWhat = what;
    GetCompareDialog()->SetCompareWhat(what);
    GetCompareDialog()->SetCompareFileOrFolders(what);
}

// A well reports a new item here. If the event says whether it is a folder, the window switches to
// that kind; without that parameter the kind stays as it was. The results are cleared in either
// case, and an exception becomes eventNotHandledErr rather than leaving the handler.
OSStatus CCompareDirector::HandleUserEventSelf(EventHandlerCallRef, EventRef event) {
    if (GetEventClass(event) != kUserEventClass || GetEventKind(event) != HIViewFSDropTarget::kEventKindFileChanged)
        return eventNotHandledErr;
    try {
        HIViewRef who = nullptr;
        if (GetEventParameter(event, HIViewFSDropTarget::kEventParamWho, typeControlRef, nullptr, sizeof who,
                              nullptr, &who) != noErr)
            Fail(paramErr);
        // The well sends 'Fold' as a 32-bit number.
        UInt32 folder = 0;
        if (GetEventParameter(event, HIViewFSDropTarget::kEventParamFolder, typeUInt32, nullptr, sizeof folder,
                              nullptr, &folder) == noErr)
            ApplyCompareWhat(folder != 0 ? kFolders : kFiles);
        CheckIfReadyToCompare(true);
        return noErr;
    } catch (...) {
        return eventNotHandledErr;
    }
}

// Translates a selection in the list into the item behind it. Exactly one selected row gives an
// item; none, several or a row out of range give null, which clears the selected file.
void CCompareDirector::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    CCompareDialog* dialog = GetCompareDialog();
    if (reason == kTableSelectionChanged && dialog && dialog->GetTable() &&
        provider == static_cast<CCollaborator*>(dialog->GetTable())) {
        CCompareTable* table = dialog->GetTable();
        const TFSSpec* item = nullptr;
        Point cell{0, 0};
        if (table->CountSelectedCells() == 1 && table->GetSelect(true, &cell)) {
            SInt32 index = -1;
            // Cells count rows from 0 and CArray counts items from 1, so row 0 reads item 1. The
            // index stays -1 when nothing is read.
            if (fRows && cell.v >= 0 && cell.v < fRows->GetNumItems()) fRows->GetArrayItem(&index, cell.v + 1);
            if (index >= 0 && size_t(index) < fResults->size()) item = &(*fResults)[size_t(index)].item;
        }
        dialog->SetSelectedFile(item);
        return;
    }
    CNibDialogDirector::ProviderChanged(provider, reason, info);
}

bool CCompareDirector::Close(bool quitting) {
    // Set before the stop, so DoStopCompare skips CompareHasStopped and the closing window is not
    // updated once more.
    WillClose();
    DoStopCompare();
    return CNibDialogDirector::Close(quitting);
}

// --- The run of a comparison

bool CCompareDirector::ChooseOriginalOrSource(long which) {
    // Read before the navigation dialog opens, as the key may be up again by the time it closes.
    bool option = UEvents::OptionKeyIsDown();
    unsigned long flags = option ? kNavOptionsWithOption : kNavOptions;
    TFSSpec chosen;
    bool picked = false;
    if (fCompareWhat == kFiles) {
        TCFString prompt(CCompareDialog::kStringsID, kChooseFilePrompt);
        picked = UNavigation::AskChooseAnyFile(chosen, nullptr, flags, &prompt, nullptr, nullptr, false);
    } else {
        TCFString prompt(CCompareDialog::kStringsID, kChooseFolderPrompt);
        long folderID = 0;
        picked = UNavigation::AskChooseFolder(chosen, folderID, flags, &prompt);
    }
    // A cancelled choice keeps the results and only works out the state of the window again.
    if (!picked) return CheckIfReadyToCompare(false);
    bool changed = GetCompareDialog()->SetComparedItems(which, chosen);
    return CheckIfReadyToCompare(changed);
}

bool CCompareDirector::CheckIfReadyToCompare(bool clearResults) {
    CCompareDialog* dialog = GetCompareDialog();
    if (clearResults) ClearResults();
    const TFSSpec& original = dialog->GetOriginalSpec();
    const TFSSpec& copy = dialog->GetCopySpec();
    // Both items must exist as specs, differ from each other and be of one kind: a file against a
    // folder is refused, and so is an item against itself.
    bool ready = original.IsValid() && copy.IsValid() && !(original == copy) && original.IsFolder() == copy.IsFolder();
    dialog->SetReadyToCompare(ready);
    dialog->UpdateStatusString(true);
    return ready;
}

// All flags of the last run are reset before the worker is created, since the worker may run, and
// even finish, inside DoCompare. ClearResults comes before it too, or it would wipe the first
// reports of the new run.
void CCompareDirector::StartCompare(bool modal) {
    fStopRequested = false;
    fModal = modal;
    fFinished = false;
    fThreadDone = false;
    fLastError = 0;
    // A crew ends for good with its first thread, so a comparison after
    // the first needs a fresh one, or its worker would never run.
    if (GetThreadCount() == 0) fController = std::make_unique<CThreadController>(LXThread::Group::kFreeLevel);
    CCompareDialog* dialog = GetCompareDialog();
    dialog->StartCompare(modal);
    ClearResults();
    CCompareThread::DoCompare(*this, dialog->GetOriginalSpec(), dialog->GetCopySpec(),
                              dialog->GetIgnoreDSStoreSetting() ? 1 : 0);
}

void CCompareDirector::CompareThreadIsDone(long result, SInt32 code) {
    if (fWindowClosing || !GetCompareDialog()) return;
    // A stop request wins over whatever the worker reports, so a comparison that completes just
    // after the request still counts as stopped.
    if (fStopRequested) result = kStopped;
    // The main thread waits meanwhile: the last results join the rows now,
    // so that what is decided below counts them.
    UpdateMismatches();
    fLastError = result == kCompleted ? 0 : (code ? code : 1);
    // A stopped run leaves no partial list, while one that ended with an error keeps the rows
    // found so far.
    if (result == kStopped) ClearResults();
    // Makes the next UpdateMismatches answer true, although the call above has already taken the
    // last differences.
    fPending |= kResultsPending;
    GetCompareDialog()->SetCompareStatus(result == kStopped ? CCompareDialog::kStopped : CCompareDialog::kFinished,
                                         fModal);
    // Must be set before CompareHasStopped, whose modal result comes from NoDifferences, and that
    // is false for an unfinished run.
    fFinished = result == kCompleted;
    fThreadDone = true;
    // The alert belongs to the main thread; a modal run hands the error to
    // its caller instead.
    if (!fModal && fLastError != 0 && fLastError != 1) {
        // Codes 0 and 1 mean completed and stopped, so neither raises an alert.
        SInt32 error = fLastError;
        RunOnMainThread([error] { return ErrorAlert(error, nullptr), SInt32(0); });
    }
    CompareHasStopped();
}

void CCompareDirector::CompareHasStopped() {
    CCompareDialog* dialog = GetCompareDialog();
    if (!dialog) return;
    if (!fModal)
        dialog->StopCompare(false);
    else if (IsInModalLoop())
        EndDialog(NoDifferences() ? kEndOK : kEndCancel, false);
}

void CCompareDirector::DoStopCompare() {
    fStopRequested = true;
    WaitForThreadToComplete();
    if (!fWindowClosing) CompareHasStopped();
}

long CCompareDirector::GetThreadCount() const {
    return fController ? fController->GetCount() : 0;
}

// Yields until the crew is empty, since the worker needs its turns to notice the stop flag and
// leave. EventAvail only looks at the queue and leaves the event in it. Callers set fStopRequested
// first, otherwise this lasts as long as the comparison.
void CCompareDirector::WaitForThreadToComplete() {
    while (GetThreadCount() > 0) {
        EventRecord event;
        EventAvail(everyEvent, &event);
        LXThreadYield();
    }
}

// An empty list alone proves nothing, as a stopped or failed run may have one too; the comparison
// must also have run to its end.
bool CCompareDirector::NoDifferences() const {
    return fFinished && fResults && fResults->empty();
}

long CCompareDirector::GetMismatchCount() const {
    return fResults ? long(fResults->size()) : 0;
}

void CCompareDirector::ClearResults() {
    CCompareDialog* dialog = GetCompareDialog();
    // The dialog lets go of the old results before they are replaced below, because it holds plain
    // pointers to them.
    if (dialog) dialog->SetResults(nullptr, nullptr);
    fFinished = false;
    {
        std::lock_guard<std::mutex> lock(fReportLock);
        // Also discards differences not yet taken and sets the count towards the limit back to 0.
        fReports = tReports();
    }
    fResults = std::make_unique<std::vector<tMismatch>>();
    fRows = std::make_unique<CArray>(long(sizeof(SInt32)), kRowBlock);
    if (dialog) {
        dialog->SetResults(fRows.get(), fResults.get());
        dialog->SetSelectedFile(nullptr);
    }
}

// Swaps the arrived differences out under the lock and appends them outside it. Rows only hold
// positions in fResults, so the loop adds the missing ones: with 3 rows and 5 results it adds 2
// rows, with the values 3 and 4.
bool CCompareDirector::UpdateMismatches() {
    std::vector<tMismatch> arrived;
    {
        std::lock_guard<std::mutex> lock(fReportLock);
        arrived.swap(fReports.mismatches);
    }
    if (!fRows || !fResults) return false;
    fResults->insert(fResults->end(), arrived.begin(), arrived.end());
    if (!(fPending & kResultsPending) && arrived.empty()) return false;
    for (SInt32 index = SInt32(fRows->GetNumItems()); size_t(index) < fResults->size(); ++index)
        fRows->Add(&index);
    fPending &= ~kResultsPending;
    return true;
}

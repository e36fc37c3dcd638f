/*
 * Shows a comparison that a CCompareDirector carries out: the two items to compare, the progress
 * and the table of differences. FindItems must run first, since it looks up the views, makes the
 * two wells and builds the table. StartCompare and StopCompare switch the controls between the
 * waiting and the running state. Counts and the current file are only noted when they are
 * reported, with a bit in fPending, and SpendTime puts them on screen at idle time. The status
 * line is joined from two stored texts, one for mismatches and one for items done.
 */
#include "src/ui/compare/CCompareDialog.h"

#include "carbon/views/ControlDefinitions.h"
#include "carbon/windows/MacWindows.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/views/CScrollPane.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/attachments/HIViewFSDropTarget.h"
#include "src/hiview/views/CHIViewPane.h"
#include "src/ui/compare/CCompareDirector.h"
#include "src/ui/compare/CCompareTable.h"

#include <cstdint>
#include <utility>

namespace {

constexpr short kTableMargin = 5;
constexpr short kMinWidth = CCompareTable::kMinimumWidth + 40, kMaxWidth = 1200;
constexpr short kMinHeight = 435, kMaxHeight = 1500;
enum : short { kFilesItem = 1, kFoldersItem = 2 };
enum : short {
    kBetweenItem = 1, kComparingItem = 2, kComparingFilesItem = 3, kItemsDoneItem = 4, kStartItem = 6,
    kStopItem = 7, kModalButtonItem = 8, kModalTitleItem = 9, kFilesIdenticalItem = 11, kFoldersIdenticalItem = 12,
};
enum : short { kManyItem = 9, kOneItem = 10 };
constexpr SInt32 kRight = HIViewBinder::kBindRight, kBottom = HIViewBinder::kBindBottom;
constexpr SInt32 kGrowWidth = HIViewBinder::kGrowWidth, kGrowBoth = HIViewBinder::kGrowWidth | HIViewBinder::kGrowHeight;

TCFString Text(short list, short item) {
    return TCFString(list, item);
}

} // namespace

CCompareDialog::CCompareDialog() = default;

CCompareDialog::~CCompareDialog() {
    // FindItems started the idling; it has to end before the members that SpendTime uses are gone.
    StopIdling();
}

// The item IDs serve as indexes here. Before FindItems the vector is empty and at() throws.
CHIView& CCompareDialog::View(SInt32 id) {
    return fViews.at(size_t(id));
}

void CCompareDialog::FindItems(CCompareDirector* director) {
    fDirector = director;
    // One slot more than the highest ID, so that an ID can be used as an index without an offset;
    // slots below kWhatPopup stay empty.
    fViews.assign(kIgnoreBox + 1, CHIView());
    for (SInt32 id = kWhatPopup; id <= kIgnoreBox; ++id) fViews[size_t(id)] = FindHIViewByID(kSignature, id, true);
    // The wells wrap views found by the loop above, so they cannot be made earlier.
    fOriginalWell = std::make_unique<CHIViewFSDropTarget>(View(kOriginalWell).Get());
    fCopyWell = std::make_unique<CHIViewFSDropTarget>(View(kCopyWell).Get());

    CHIViewPane* host = FindHIViewPaneByID(kSignature, kListHost);
    // Fails before any pane is made when the list's host is not there.
    FailNIL(host);
    auto* scroller = new CScrollPane;
    scroller->IScrollPane(host, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, false, true, false);
    scroller->FitToEnclFrame(true, true);
    fTable = new CCompareTable;
    fTable->ICompareTable(scroller, this);
    fTable->FitToEnclosure(true, true);
    scroller->InstallPanorama(fTable);
    CPaneBorderAppearance::SetAppearanceBorder(scroller, CPaneBorderAppearance::kListBoxBorder);
    (void)kTableMargin;

    // A Rect is filled in the order top, left, bottom, right, so the first pair holds the least
    // height and width and the second pair the greatest.
    Rect limits{kMinHeight, kMinWidth, kMaxHeight, kMaxWidth};
    SetSizeRect(&limits);
    View(kProgress).Hide();
    View(kBusyBar).Hide();
    View(kCurrentText).Hide();
    View(kStatusText).SetStaticText(TCFString());
    View(kPathText).SetStaticText(TCFString());
    SetCompareWhat(CCompareDirector::kFolders);
    // Idling starts last because SpendTime uses the table and views set up above.
    StartIdling();
}

void CCompareDialog::BindItems() {
    View(kOriginalWell).Bind(0, kGrowWidth);
    View(kCopyWell).Bind(0, kGrowWidth);
    View(kChooseOriginal).Bind(kRight, 0);
    View(kChooseCopy).Bind(kRight, 0);
    View(kIgnoreBox).Bind(0, kGrowWidth);
    // The list takes up the extra height as well as the width, so everything below it is bound to
    // the bottom edge.
    View(kListHost).Bind(0, kGrowBoth);
    for (SInt32 id : {kPathText, kStatusText, kCurrentText}) View(id).Bind(kBottom, kGrowWidth);
    View(kPathText).Truncate(truncMiddle);
    View(kCurrentText).Truncate(truncMiddle);
    View(kProgress).Bind(kBottom, kGrowWidth);
    View(kBusyBar).Bind(kBottom, kGrowWidth);
    View(kStartButton).Bind(kBottom | kRight, 0);
    // The button stays off until SetReadyToCompare turns it on.
    View(kStartButton).Disable();
}

bool CCompareDialog::SetComparedItems(long which, const TFSSpec& item) {
    CHIViewFSDropTarget& well = which == CCompareDirector::kOriginal ? *fOriginalWell : *fCopyWell;
    // Compared before the well is overwritten, as the old item is lost afterwards. Any value of
    // which other than kOriginal means the copy.
    bool changed = !(well.GetFSSpec() == item);
    well.SetFSSpec(item);
    return changed;
}

short CCompareDialog::GetCompareWhat() const {
    return fViews[kWhatPopup].GetValue() == kFilesItem ? CCompareDirector::kFiles : CCompareDirector::kFolders;
}

void CCompareDialog::SetCompareWhat(short what) {
    if (what == CCompareDirector::kFiles)
        View(kWhatPopup).SetValue(kFilesItem);
    else
        View(kWhatPopup).SetValue(kFoldersItem, true);
}

// Empties each well whose item is of the wrong kind. With kFiles a folder gives true == true and
// is removed, while a file gives true == false and stays; with kFolders it is the other way round.
// Empty wells are skipped.
void CCompareDialog::SetCompareFileOrFolders(short what) {
    for (CHIViewFSDropTarget* well : {fOriginalWell.get(), fCopyWell.get()}) {
        const TFSSpec& item = well->GetFSSpec();
        if (!item.IsValid()) continue;
        bool folder = item.IsFolder();
        if ((what == CCompareDirector::kFiles) == folder) well->SetFSSpec(TFSSpec());
    }
}

void CCompareDialog::UpdateStatusString(bool reset) {
    if (reset) {
        fMismatchCountText = TCFString();
        fItemsDoneText = TCFString();
    }
    // A finding of no differences replaces the whole line, so the counts are not shown beside it.
    if (fDirector && fDirector->NoDifferences()) {
        bool files = GetCompareWhat() == CCompareDirector::kFiles;
        View(kStatusText).SetStaticText(Text(kStringsID, files ? kFilesIdenticalItem : kFoldersIdenticalItem));
        return;
    }
    TCFString line = fMismatchCountText;
    // The separator goes in only when both texts are there; a single text stands alone.
    if (!fMismatchCountText.IsEmpty() && !fItemsDoneText.IsEmpty()) line += Text(kStringsID, kBetweenItem);
    line += fItemsDoneText;
    View(kStatusText).SetStaticText(line);
}

void CCompareDialog::SetCompareStatus(long status, bool modal) {
    // Only these two states give the controls back; any other status just rewrites the line.
    if (status == kStopped || status == kFinished) StopCompare(modal);
    UpdateStatusString(false);
}

bool CCompareDialog::GetIgnoreDSStoreSetting() const {
    return fViews[kIgnoreBox].GetValue() == 1;
}

void CCompareDialog::SetSelectedFile(const TFSSpec* item) {
    View(kPathText).SetStaticText(item ? TCFString(item->GetPosixPath().c_str(), kCFStringEncodingUTF8)
                                       : TCFString());
}

// Reports that arrive between two idle calls overwrite each other: after 1, 2 and 3 of 10, the
// next SpendTime writes the text once, with 3 of 10.
void CCompareDialog::SetItemsCompleted(long done, long total) {
    fItemsDone = done;
    fItemsTotal = total;
    fPending |= kItemsChanged;
}

void CCompareDialog::UpdateItemsCompleted() {
    // A total of 0 means there is no count to show yet, and the text is left empty.
    fItemsDoneText = fItemsTotal != 0 ? Text(kStringsID, kItemsDoneItem)
                                            .ReplaceSubstring(TCFString("^1"), TCFString::Int(fItemsDone))
                                            .ReplaceSubstring(TCFString("^2"), TCFString::Int(fItemsTotal))
                                      : TCFString();
    UpdateStatusString(false);
}

void CCompareDialog::SetProgress(long value, long maximum) {
    // The limits are set before the value, because a control keeps its value within the limits it
    // has at the time.
    View(kProgress).SetMinimum(0);
    View(kProgress).SetMaximum(SInt32(maximum));
    View(kProgress).SetValue(SInt32(value));
}

void CCompareDialog::UpdateProgress(long increment) {
    View(kProgress).SetValue(View(kProgress).GetValue() + SInt32(increment));
}

// Called once the amount of work is known: the measured bar then takes the place of the busy bar
// that StartCompare shows.
void CCompareDialog::SetTotalToDo(long total) {
    View(kBusyBar).Hide();
    SetProgress(0, total);
    View(kProgress).Show();
}

void CCompareDialog::UpdateMismatchCount() {
    // Without a director the count is 0, which gives an empty text. One mismatch has its own
    // wording; from 2 on the number replaces "^0".
    long count = fDirector ? fDirector->GetMismatchCount() : 0;
    if (count == 1)
        fMismatchCountText = Text(kCountStringsID, kOneItem);
    else if (count == 0)
        fMismatchCountText = TCFString();
    else
        fMismatchCountText = Text(kCountStringsID, kManyItem).ReplaceSubstring(TCFString("^0"), TCFString::Int(count));
    UpdateStatusString(false);
}

void CCompareDialog::SetCurrentFile(const TFSSpec& item) {
    fCurrentFile = item;
    fPending |= kCurrentFileChanged;
}

void CCompareDialog::UpdateCurrentFile() {
    if (GetCompareWhat() == CCompareDirector::kFiles)
        View(kCurrentText).SetStaticText(Text(kStringsID, kComparingFilesItem));
    else
        View(kCurrentText).SetStaticText(Text(kStringsID, kComparingItem) + fCurrentFile.GetName());
}

void CCompareDialog::SetReadyToCompare(bool ready) {
    View(kStartButton).SetEnabled(ready);
}

void CCompareDialog::StartCompare(bool modal) {
    // Counts and pending bits of an earlier run are dropped, or the next idle call would show them
    // as this run's.
    fItemsDone = fItemsTotal = 0;
    fPending = 0;
    for (SInt32 id : {kWhatPopup, kChooseOriginal, kChooseCopy, kIgnoreBox, kOriginalWell, kCopyWell})
        View(id).Disable();
    View(kPathText).Hide();
    // SetData takes an address and a size, so the value needs a variable of the exact type
    // Boolean.
    const Boolean indeterminate = true;
    View(kBusyBar).SetData(kControlProgressBarIndeterminateTag, kControlNoPart, sizeof indeterminate, &indeterminate);
    View(kBusyBar).Show();
    View(kProgress).Hide();
    View(kCurrentText).SetStaticText(TCFString());
    View(kCurrentText).Show();
    UpdateStatusString(true);
    CHIView& button = View(kStartButton);
    // The same button serves for starting, stopping and cancelling, told apart by its command. In
    // a modal run the close box goes and the button becomes the window's cancel button.
    if (modal) {
        ::ChangeWindowAttributes(GetMacWindow(), 0, kWindowCloseBoxAttribute);
        SetControlCommandID(button, 'not!');
        button.SetTitle(Text(kStringsID, kModalButtonItem));
        SetCancelHIButton(button);
        SetTitle(Text(kStringsID, kModalTitleItem));
    } else {
        SetControlCommandID(button, 'Stop');
        button.SetTitle(Text(kStringsID, kStopItem));
    }
    // The button must work during the run, whatever SetReadyToCompare last made of it.
    button.Enable();
}

void CCompareDialog::StopCompare(bool modal) {
    // Makes the next idle call write the final counts, in a modal run too. A modal dialog then
    // keeps its running look, as nothing below is done for it.
    fPending |= kItemsChanged;
    if (modal) return;
    View(kPathText).Show();
    for (SInt32 id : {kWhatPopup, kChooseOriginal, kChooseCopy, kIgnoreBox, kOriginalWell, kCopyWell})
        View(id).Enable();
    View(kProgress).Hide();
    View(kBusyBar).Hide();
    View(kCurrentText).Hide();
    SetControlCommandID(View(kStartButton), 'Star');
    View(kStartButton).SetTitle(Text(kStringsID, kStartItem));
}

const TFSSpec& CCompareDialog::GetOriginalSpec() const {
    return fOriginalWell->GetFSSpec();
}

const TFSSpec& CCompareDialog::GetCopySpec() const {
    return fCopyWell->GetFSSpec();
}

void CCompareDialog::SetResults(CArray* rows, std::vector<tMismatch>* results) {
    if (!fTable) return;
    fTable->SetMismatchListing(results);
    fTable->SetArray(rows, false);
}

void CCompareDialog::RefreshTable() {
    if (fTable) fTable->Refresh();
}

void CCompareDialog::SpendTime(const EventRecord&) {
    if (!fDirector) return;
    // Reports are taken before fPending is read, so that what they note is shown in the same call.
    fDirector->TakeReports();
    if (fDirector->UpdateMismatches()) {
        RefreshTable();
        UpdateMismatchCount();
    }
    // The bits are cleared before the updates run; a change noted during an update is then kept
    // for the next call.
    UInt32 pending = std::exchange(fPending, 0);
    if (pending & kItemsChanged) UpdateItemsCompleted();
    if (pending & kCurrentFileChanged) UpdateCurrentFile();
}

void CCompareDialog::Close() {
    // The director is told and its comparison stopped while the window and its views still exist;
    // the base class closes them afterwards.
    if (fDirector) {
        fDirector->WillClose();
        fDirector->DoStopCompare();
    }
    CNibDialog::Close();
}

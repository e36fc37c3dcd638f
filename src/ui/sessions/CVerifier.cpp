/*
 * Checks that the source items of a data tree can still be reached and, on agreement, takes the
 * failed ones out of the tree. VerifyISOBuilder has the builder fill an array of failures, asks
 * about them through a dialog or, where interaction is refused, through the policy, and then
 * removes them along with folders this empties. True means that nothing was recorded as failed or
 * that the failures were removed; false means the removal was declined. The array belongs to
 * VerifyISOBuilder and is lent to the list and to the removal, which may shorten it.
 */
#include "src/ui/sessions/CVerifier.h"

#include "carbon/dialogs/DialogRecord.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISOMissingItem.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/AlertBuilding.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/progress/CProgressDLOG.h"
#include "src/ui/sessions/CFailedList.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The silent stop of a progress dialog's stop button or Command-period.
constexpr SInt32 kStopCode = 1;

tISOMissingItem RecordAt(CArray& failed, long index) {
    tISOMissingItem item{};
    failed.GetArrayItem(&item, index);
    return item;
}

// Keeps the application's allocation mode for a scope.
class StAllocationMode {
public:
    // SetAllocation hands back the previous mode, which the destructor restores even when Verify
    // throws.
    explicit StAllocationMode(Boolean canFail) : fPrevious(SetAllocation(canFail)) {}
    ~StAllocationMode() { SetAllocation(fPrevious); }
    StAllocationMode(const StAllocationMode&) = delete;
    StAllocationMode& operator=(const StAllocationMode&) = delete;

private:
    Boolean fPrevious;
};

} // namespace

CVerifier::~CVerifier() = default;

bool CVerifier::VerifyISOBuilder(CISOBuilder* builder) {
    CArray failed(sizeof(tISOMissingItem), kFailedBlock);
    DoVerification(builder, failed);
    if (failed.GetNumItems() == 0) return true;
    if (CurrentInteractionPolicy().RefusesInteraction()) {
        if (!AskPolicyToRemove(builder, failed)) return false;
        RemoveItemsFromBuilder(builder, failed);
        return true;
    }
    std::unique_ptr<CVerifier> dialog(new CVerifier);
    // The list only borrows failed, which is declared before the dialog and so outlives it.
    dialog->IVerifier(builder, &failed);
    if (dialog->DoModalDialog(kOKCommand) != kOKCommand) return false;
    // The data pane follows the tree's write count, which every removal
    // bumps, so it redraws by itself.
    RemoveItemsFromBuilder(builder, failed);
    return true;
}

bool CVerifier::AskPolicyToRemove(CISOBuilder* builder, CArray& failed) {
    std::vector<tAlertItemInfo> items;
    ParseDITL(kDialogID, items);
    AlertRequest request;
    request.alertID = kDialogID;
    request.type = kAlertCautionAlert;
    char text[1024];
    for (const tAlertItemInfo& item : items) {
        if (item.kind == kButtonDialogItem) {
            // The command a button sends is not part of its title.
            std::string title = item.text.UTF8(sizeof text - 1, text);
            // A title such as Remove#100 becomes Remove; without a # find returns npos and the
            // whole title stays.
            title = title.substr(0, title.find('#'));
            request.buttons.push_back({item.itemNumber, title});
        } else if (item.kind == kStaticTextDialogItem && item.text.UTF8(sizeof text - 1, text)[0] != '@') {
            request.texts.push_back(text);
        }
    }
    long count = failed.GetNumItems();
    std::string names;
    for (long i = 1; i <= count && i <= kNamedItems; ++i) {
        tISOMissingItem item = RecordAt(failed, i);
        TCFString name;
        std::string shown = "???";
        if (builder->GetName(item.dirID, item.index, name) == noErr) shown = name.UTF8(sizeof text - 1, text);
        names += (i > 1 ? ", " : "") + shown;
    }
    if (count > kNamedItems) names += " and " + std::to_string(count - kNamedItems) + " more";
    request.texts.push_back(names);
    request.defaultItem = kRemoveItem;
    request.cancelItem = kDontWriteItem;
    SInt16 answer = CurrentInteractionPolicy().AnswerAlert(request);
    carbon_internal::ReportAlert(request, answer);
    return answer == kRemoveItem;
}

void CVerifier::DoVerification(CISOBuilder* builder, CArray& failed) {
    if (gDesktop) gDesktop->UpdateWindows();
    StAllocationMode allocation(true);
    std::unique_ptr<CProgressDLOG> progress(MakeProgressDialog(builder));
    try {
        // The pointer is null for a tree of few files; otherwise the dialog goes with progress on
        // every way out.
        builder->Verify(failed, progress.get(), 0, true);
    } catch (const LException& e) {
        // A stop is not passed on as an error: the caller goes on with the records failed holds by
        // then. Other codes go up unchanged.
        if (e.GetErrorCode() != kStopCode) throw;
    }
}

CProgressDLOG* CVerifier::MakeProgressDialog(CISOBuilder* builder) {
    tISOTreeInfo info{};
    builder->GetInfo(info, 0);
    long files = info.files;
    if (files <= kQuietFiles) return nullptr;
    // Held by a unique_ptr until release so that an exception during set-up frees the dialog; the
    // caller owns what is returned.
    auto progress = std::make_unique<CProgressDLOG>();
    progress->IProgressDLOG(kProgressDialogID, true, true);
    progress->SetTotalToDo(files);
    progress->StartCounting(0, kCounterStep);
    progress->SetString(
        TCFString(kMessages, kCheckingItem).ReplaceSubstring(TCFString("^0"), TCFString::Int(files)));
    progress->GetWindow()->SetTitle(builder->GetVolumeName());
    progress->ShowProgressDLOG(true);
    return progress.release();
}

void CVerifier::IVerifier(CISOBuilder* builder, CArray* failed) {
    fBuilder = builder;
    {
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, gApplication, false);
    }
    auto* scroller = FailNILRes(dynamic_cast<CScrollPane*>(FindViewByID(kListItem)));
    fList = new CFailedList;
    fList->IFailedList(scroller, fWindow, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    fList->SetBuilder(builder);
    fList->FitToEnclosure(true, true);
    fList->SetCanBeGopher(false);
    scroller->InstallPanorama(fList);
    CPaneBorderAppearance::SetAppearanceBorder(scroller, CPaneBorderAppearance::kListBoxBorder);
    fList->SetArray(failed, false);
}

// Items go from the last record so that the indexes of the earlier ones in
// the same folder still hold.
void CVerifier::RemoveItemsFromBuilder(CISOBuilder* builder, CArray& failed) {
    StSpinCursor cursor;
    // Records 2 and 5 of one folder show the need: taking 2 out first would make 5 into 4.
    for (long i = failed.GetNumItems(); i >= 1; --i) {
        tISOMissingItem item = RecordAt(failed, i);
        builder->Remove(item.dirID, item.index);
    }
    // Each pass that finds a folder removes it and deletes its records from failed, so the loop
    // ends. A folder emptied by one pass can be taken by a later one if it has a record of its
    // own.
    while (PruneOneEmptyFolder(builder, failed)) {
    }
}

bool CVerifier::PruneOneEmptyFolder(CISOBuilder* builder, CArray& failed) {
    CISORootDir* root = builder->GetRoot();
    UInt32 rootID = root ? root->GetID() : 0;
    for (long i = failed.GetNumItems(); i >= 1; --i) {
        UInt32 dir = RecordAt(failed, i).dirID;
        // Only folders named by a failed record are looked at; ID 0 and the root stay even when
        // empty.
        if (dir == 0 || dir == rootID || builder->GetNumSubnodes(dir) != 0) continue;
        builder->Remove(dir, 0);
        // The scan came down from the end, so i is the last record of this folder and none above
        // it can match. Going down keeps the lower indexes valid, and dropping the records keeps a
        // removed ID from being looked up again.
        for (long j = i; j >= 1; --j)
            if (RecordAt(failed, j).dirID == dir) failed.DeleteItem(j);
        return true;
    }
    return false;
}

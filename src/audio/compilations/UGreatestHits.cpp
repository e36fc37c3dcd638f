/*
 * Sees to it that the audio CDs a compilation draws on can be read. ReportOfflineItems gathers the
 * missing ones and shows them in a list; AskForDisc requests a single CD and waits in a modal
 * dialog while an idle chore watches the drives; TestDriver tries out one drive. Refusals and
 * cancelled dialogs end in Fail with the silent code, so a normal return from the first two means
 * that the work may go on.
 */
#include "src/audio/compilations/UGreatestHits.h"

#include "carbon/processes/Sound.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/audio/CTOC.h"
#include "src/audio/compilations/CCheckDiscChore.h"
#include "src/audio/compilations/CGreatestHitsDLOG.h"
#include "src/audio/compilations/COfflineDiscList.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/extraction/CAudioExtractor.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/disc/UDisc.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/CRecorder.h"

#include <memory>

namespace {
constexpr short kOfflineDialog = 1053;
constexpr long kOfflineListItem = 5;
constexpr long kContinueCommand = 100;
constexpr short kDocumentMessages = 8101;
constexpr short kWritingNoteItem = 34;
constexpr long kCursorTicks = 80;
constexpr int kSilentCode = 1;

// The parameter text is set first, since the message is posted with it. The silent code follows
// because the user has already been told the reason.
void Refuse(short item, const TCFString& drive = TCFString()) {
    UMessenger::ParamText(TCFString(), drive, TCFString(), TCFString());
    UMessenger::PostMessage(UGreatestHits::kMessages, item);
    Fail(kSilentCode);
}
} // namespace

void PlayBONG() {
    StAllocCanFail canFail;
    SysBeep(1);
}

// A simulated write or a recorder without a drive does not count, so neither the note in the
// request nor the alert about stopping the write appears then.
bool ReallyWriting() {
    return gRecorder && !gRecorder->IsDriveless() && gDoc && gDoc->IsWriting() && !CRecorder::GetSimulationMode();
}

// The control's own title is the template. Its placeholders are replaced for good, so this works
// once for each newly built dialog.
void UpdatePrompt(CStaticTextControl* control, unsigned long id, const TCFString& prompt) {
    if (!control) return;
    TCFString text = control->GetTitle();
    control->SetTextString(text.PlugParams(UTitlePool::GetDiscTitleAndArtist(id), prompt));
}

void UGreatestHits::ReportOfflineItems(CDisc* disc) {
    // The elements are 32 bits wide, the size COfflineDiscList reads back.
    CArray ids(sizeof(UInt32), 4);
    UDisc::GetOfflineDiscs(disc, ids);
    if (ids.GetNumItems() > 0) RunOfflineItemsDLOG(ids);
}

void UGreatestHits::RunOfflineItemsDLOG(CArray& ids) {
    FailIfNotEnoughDAEHardware();
    auto dialog = std::make_unique<CDLOGDirector>();
    {
        StStaticTextAsControls asControls;
        dialog->IDLOGDirector(kOfflineDialog, gApplication, false);
    }
    auto* frame = FailNILRes(dynamic_cast<CPane*>(dialog->FindViewByID(kOfflineListItem)));
    auto* list = new COfflineDiscList;
    list->IOfflineDiscList(frame, frame);
    list->SetID(COfflineDiscList::kViewID);
    CPaneBorderAppearance::SetAppearanceBorder(frame, CPaneBorderAppearance::kListBoxBorder);
    list->SetArray(&ids, false);
    long answer = dialog->DoModalDialog(kContinueCommand);
    // Destroys the dialog before the answer is judged, so it is gone on the failing path too, and
    // while the caller's array still exists.
    dialog.reset();
    if (answer != kContinueCommand) Fail(kSilentCode);
}

// The CDs are read while the recorder writes: the recorder cannot be the
// drive that reads them.
void UGreatestHits::FailIfNotEnoughDAEHardware() {
    short drives = UCDDriverPool::NumDrivers();
    if (drives == 0) Refuse(kNoDriveItem);
    // A single drive is taken to be the recorder's own. A recorder without a drive takes none up,
    // so one drive is enough then.
    if (gRecorder && !gRecorder->IsDriveless() && drives == 1) Refuse(kOnlyRecorderItem);
}

void UGreatestHits::AskForDisc(unsigned long id, const TCFString& prompt) {
    std::unique_ptr<CGreatestHitsDLOG> dialog(new CGreatestHitsDLOG(id));
    {
        StStaticTextAsControls asControls;
        dialog->IDLOGDirector(CGreatestHitsDLOG::kDialogID, gApplication, false);
    }
    if (ReallyWriting())
        if (auto* note = dynamic_cast<CStaticTextControl*>(dialog->FindViewByID(CGreatestHitsDLOG::kNoteItem)))
            note->SetTextString(TCFString(kDocumentMessages, kWritingNoteItem));
    UpdatePrompt(dynamic_cast<CStaticTextControl*>(dialog->FindViewByID(CGreatestHitsDLOG::kPromptItem)), id,
                 prompt);
    // The application gets a bare pointer while this function owns the chore. It must therefore be
    // cancelled both on an exception and on a normal end, before the chore is destroyed.
    std::unique_ptr<CCheckDiscChore> chore(new CCheckDiscChore(id));
    if (gApplication) gApplication->AssignIdleChore(chore.get());
    // Noted before the dialog runs, so that the cursor spins again at the end only if it was
    // spinning before.
    bool spinning = CACurs::IsSpinning();
    try {
        dialog->DoModalDialog(CGreatestHitsDLOG::kDiscArrived);
    } catch (...) {
        if (gApplication) gApplication->CancelIdleChore(chore.get());
        throw;
    }
    if (gApplication) gApplication->CancelIdleChore(chore.get());
    if (CWindow* window = dialog->GetWindow()) window->Hide();
    if (gDesktop) gDesktop->UpdateWindows();
    // The dialog's answer is not used; the drives decide. A dialog closed in any way still
    // succeeds when the CD is in a drive.
    if (!UCDDriverPool::DiscIsOnline(id)) Fail(kSilentCode);
    // Locked only during a write, when the CD is needed as a source until its tracks have been
    // read.
    if (gDoc && gDoc->IsWriting()) UCDDriverPool::LockDisc(id);
    if (spinning && gACurs) gACurs->StartSpinning(kCursorTicks);
}

void UGreatestHits::TestDriver(short index) {
    if (gACurs) gACurs->StartSpinning(kCursorTicks);
    // The drives are checked before the driver and its table of contents are fetched, so that the
    // test goes by the discs now inserted.
    UCDDriverPool::CheckAllDrives();
    CCDDriver* driver = UCDDriverPool::NthDriver(index);
    if (!driver) return;
    TCFString description = UCDDriverPool::GetDriveDescription(index);
    CTOC* toc = driver->GetTOC();
    // Only session 1 is searched. A CD with music in session 1 and data in session 2 passes; one
    // with data alone gives 0, as does a drive without a table of contents.
    short first = toc ? toc->FirstAudioTrackNumInSession(1) : 0;
    if (!toc || first < 1 || first > toc->NumTracks()) {
        // A data disc goes out, so that an audio CD can go in.
        if (toc && toc->NumTracks() > 0) UCDDriverPool::Eject(driver);
        UMessenger::ParamText(TCFString(), description, TCFString(), TCFString());
        UMessenger::PostMessage(kMessages, kNoAudioItem);
        return;
    }
    CAudioExtractor* extractor = UCDDriverPool::GetExtractor();
    // Reads at the start of the first audio track. Without an extractor the test is not run and
    // the drive is reported as failing to read.
    bool reads = extractor && extractor->TestDrive(driver->GetDriver(), toc->TrackStart(first)) == noErr;
    UMessenger::ParamText(TCFString(), description, TCFString(), TCFString());
    UMessenger::PostMessage(kMessages, reads ? kReadsAudioItem : kReadFailedItem);
}

bool UGreatestHits::DiscDataNeedsDriver(CDisc* disc, TDriver& drive) {
    if (drive.IsEmpty()) return false;
    unsigned long id = UCDDriverPool::DiscIDFromDriver(drive);
    // An identity of 0 stands for no known disc and is ruled out before the compilation is
    // searched.
    return id != 0 && UDisc::DiscReferencesAudioCD(disc, id);
}

// The write road: from the Write command (or a scripting event) through the
// checks, the recorder, the copies loop and the pipeline, and back to the
// idle window, on success and on failure alike. Everything runs on the main
// thread; the pipeline keeps the event loop turning, so cancel arrives here
// while a copy is written.
#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/document/CRiduDORURDocWriteRun.h"
#include "src/network/client/CSizzlevoireRecorder.h"
#include "src/network/server/CSizzlevoireHub.h"

#include "base/MacErrors.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/CRiduDORURApp.h"
#include "src/app/document/StAcquireDeviceWithMessage.h"
#include "src/audio/compilations/UGreatestHits.h"
#include "src/recording/devices/DriveVolumes.h"
#include "src/recording/devices/KavorDriverCalls.h"
#include "src/app/document/StLeaseAudioTracks.h"
#include "src/app/scripting/CDiscAE.h"
#include "src/disc/kinds/CCopyDisc.h"
#include "src/disc/CDisc.h"
#include "src/disc/CDiscReference.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/kinds/CFilesNFoldersDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tWriteOptions.h"
#include "src/disc/UDisc.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/CThreadSafeProgressIndicator.h"
#include "src/foundation/system/UEvents.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CError.h"
#include "src/framework/dialogs/CDLOGDialog.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/framework/navigation/StDropAreaSuppressDrops.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDesktop.h"
#include "src/hiview/inline/StDisableInlineEditing.h"
#include "src/recording/CRecorder.h"
#include "src/ui/progress/CThermometerPane.h"
#include "src/ui/recordersettings/CRecorderSettingsDialog.h"
#include "src/ui/writesheets/CDeferredWriteChore.h"
#include "src/ui/writesheets/CQuitAppChore.h"
#include "src/ui/writesheets/WaitForRecorderDirector.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace {

constexpr short kDocumentMessages = 8101;
constexpr short kMessageNoRecorder = 1;
constexpr short kMessageNoDisc = 2;
constexpr short kMessageTooManyTracks = 18;
constexpr short kStages = 8117;
constexpr short kStageSecondDisc = 28;
constexpr short kStageCopy = 29;
constexpr short kStageJoin = 30;
constexpr short kStageConvertingSound = 34;
constexpr short kProgress = 204;
constexpr short kProgressPreparing = 9;
constexpr short kProgressEjecting = 21;
constexpr short kServerWriteDialog = 5001;
constexpr short kServerWriteThermometerItem = 2;
constexpr long kMaxTracks = 99;
constexpr short kBurningAlert = 254;
constexpr short kAfterWritingEject = 2;
constexpr UInt8 kQuickErase = 1;
constexpr long kPrepareCursorTicks = 80;
constexpr long kEjectCursorTicks = 10;
// Option, and the key that with it writes a disc the size check refused.
constexpr short kOptionKey = 58;
constexpr short kForceWriteKey = 8;

// A recorder, a disc, and a first track with something in it.
bool HasSomethingToWrite(CDisc* disc) {
    return gRecorder && disc && disc->GetNumTracks() > 0 && disc->NthTrack(1)->GetNumSectors() != 0;
}

void ReadAfterWritingPrefs(tWriteOptions& options) {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    options.afterWriteOption = prefs ? prefs->GetAfterWriteOption() : 0;
    options.afterWriteResult = options.afterWriteOption == kAfterWritingEject;
    options.verify = prefs && prefs->GetVerifyData();
}

// The options of a write: the caller's whole record, or the Write command's
// defaults; never an erase but a quick one.
tWriteOptions WorkingOptions(const tWriteOptions* given) {
    tWriteOptions options;
    if (given) {
        options = *given;
    } else {
        std::memset(&options, 0, sizeof options);
        options.interactive = true;
        ReadAfterWritingPrefs(options);
    }
    options.eraseFirst = false;
    options.eraseKind = kQuickErase;
    return options;
}

TCFString StageText(short item, long n, long of) {
    return TCFString(kStages, item).PlugParams(TCFString(), TCFString::Int(n), TCFString::Int(of));
}

// The stage text of a copy followed by the part of a referenced disc.
TCFString WithSecondDisc(const TCFString& copyText, long n) {
    TCFString text = copyText;
    if (!text.IsEmpty()) text += TCFString(kStages, kStageJoin);
    return text + StageText(kStageSecondDisc, n, 2);
}

// The sheet's cancel ends the wait as a nonzero answer, whichever way the
// sheet reports it.
long RunWaitSheet(bool needsBlank, WaitForRecorderDirector::Kind kind, const TCFString& text) {
    try {
        return WaitForRecorderDirector::RunWaitForRecorderDialog(needsBlank, kind, text);
    } catch (const LException& e) {
        if (e.GetErrorCode() == kSilentErr) return 1;
        throw;
    }
}

// The results of a disc's write that the disc has already told the user of
// (the recorder's own failures, a cancel, and -1 for a failure the disc
// showed) end the write silently; any other failure is shown once on the way
// out.
constexpr short kShownWriteFailure = -1;

void FailWriteResult(short result) {
    if (result == kShownWriteFailure || (result >= kSilentErr && result <= kWriteCloseFailed))
        LException::Throw(kSilentErr);
    FailOSErr(result);
}

} // namespace


// --- Entry

bool CRiduDORURDoc::CheckCanWrite() {
    if (!gRecorder) {
        if (gError) gError->PostAlert(kDocumentMessages, kMessageNoRecorder);
        return false;
    }
    if (!fDisc || !fDisc->IsReadyToWrite()) {
        if (gError) gError->PostAlert(kDocumentMessages, kMessageNoDisc);
        return false;
    }
    return true;
}

bool CRiduDORURDoc::IsReadyToWrite() { return gRecorder && fDisc && fDisc->IsReadyToWrite(); }

void CRiduDORURDoc::WriteCD(tWriteOptions* options) {
    // A caller that waits for the outcome (a script) learns that nothing was
    // written; the alert has told the user why.
    if (!CheckCanWrite()) {
        if (options) LException::Throw(gRecorder ? kSilentErr : CDiscAE::kNoRecorderErr);
        return;
    }
    if (options && options->documentFlags[kAsynchronousWriteFlag]) {
        gApplication->AssignUrgentChore(new CDeferredWriteChore(this, *options));
        return;
    }
    if (gServerMode && options) {
        RunServerWrite(*options);
    } else {
        FailOSErr(DoWrite(options, false, TCFString()));
    }
    if (options && options->documentFlags[kQuitAfterWritingFlag]) {
        CDocument::SetSaveOption('no  ');
        gApplication->AssignUrgentChore(new CQuitAppChore);
    }
}

// Server mode has no main window to show progress in: a small dialog of its
// own carries the thermometer for the write.
void CRiduDORURDoc::RunServerWrite(tWriteOptions& options) {
    auto director = std::make_unique<CDLOGDirector>();
    CDLOGDialog::sStaticTextAsControls = true;
    try {
        director->IDLOGDirector(kServerWriteDialog, this, false);
    } catch (...) {
        CDLOGDialog::sStaticTextAsControls = false;
        throw;
    }
    CDLOGDialog::sStaticTextAsControls = false;
    CDialog* dialog = director->GetDialog();
    dialog->SetModal(true);
    auto* thermometer = dynamic_cast<CThermometerPane*>(dialog->FindViewByID(kServerWriteThermometerItem));
    if (!thermometer) Fail(paramErr);
    options.pane = thermometer;
    director->BeginDialog(0);
    FailOSErr(DoWrite(&options, false, TCFString()));
}

// --- The write

OSStatus CRiduDORURDoc::DoWrite(tWriteOptions* options, bool serverWrite, const TCFString& /*settings*/) {
    // A write that a client on the network asks for receives its disc once
    // the recorder is ready.
    if (!gRecorder || !fDisc || (!serverWrite && !HasSomethingToWrite(fDisc))) {
        if (serverWrite) CSizzlevoireHub::Get().ForcedDoWriteReset();
        return paramErr;
    }

    StDropAreaSuppressDrops noDrops;
    StDisableInlineEditing noInlineEditing;
    fNeedsBlankDisc = false;
    fCancelRequested = false;

    WriteRun run;
    run.serverWrite = serverWrite;
    run.options = WorkingOptions(options);
    CKavorPrefs* prefs = CKavorPrefs::Current();
    if (!serverWrite && ((prefs && prefs->GetDisplayRecorderSettings()) || UEvents::KeyIsDown(kOptionKey))) {
        if (!CRecorderSettingsDialog::RunRecorderSettingsDialog(fDisc, true)) LException::Throw(kSilentErr);
        // What the user confirmed in the sheet stands; a sheet skipped because
        // nobody answers leaves a script's own choices as it gave them.
        if (!options || !CurrentInteractionPolicy().RefusesInteraction()) ReadAfterWritingPrefs(run.options);
        if (!gRecorder) LException::Throw(kSilentErr);
    }

    if (auto* remote = dynamic_cast<CSizzlevoireRecorder*>(gRecorder); remote && !serverWrite) {
        DoSizzlevoireBurn(remote);
        return noErr;
    }

    StAcquireDeviceWithMessage device(gRecorder->GetDeviceRef());

    run.disc = fDisc;
    std::optional<StLeaseAudioTracks> lease;
    CDisc* dataDisc = !serverWrite && fDisc->GetDiscSubtype() == 9 ? GetKeptDisc(kDataDiscType) : nullptr;
    if (dataDisc) {
        run.disc = dataDisc;
        short type = dataDisc->GetDiscType();
        if (fDisc->GetNumAudioTracks() > 0 && type != 6 && type != 15 && type != 14) lease.emplace(fDisc, dataDisc);
    }
    if (run.disc->GetNumTracks() > kMaxTracks) {
        if (run.options.interactive && gError) gError->PostAlert(kDocumentMessages, kMessageTooManyTracks);
        LException::Throw(kSilentErr);
    }
    // Tracks read from a CD in the recorder itself go to the hard disk
    // first; a copy then takes its source out of the drive for the blank.
    if (!serverWrite && UDisc::PreCache(run.disc) && run.disc->GetDiscType() == CCopyDisc::kDiscType)
        gRecorder->Eject();

    run.menuBarState = gBartender ? gBartender->SetMenuBarState(0) : 0;
    try {
        RunWrite(run);
    } catch (const LException& e) {
        EndServerWrite(run, false);
        FailWrite(run, e);
    } catch (const std::bad_alloc&) {
        EndServerWrite(run, false);
        FailWrite(run, LException(memFullErr));
    }
    FinishWrite(run);
    EndServerWrite(run, !fCancelRequested);
    return noErr;
}

// Steps from the disabled menu bar to the end of the copies loop; whatever
// fails here takes FailWrite's road back.
void CRiduDORURDoc::RunWrite(WriteRun& run) {
    fRecorderAcquired = false;
    // Audio extraction must not read from the drive while it writes.
    run.quiesced = gRecorder->GetDeviceRef();
    KavorDriverSwitchTime(run.quiesced, false);
    DeactivatePanesForWriting();
    DisableUIForWriting();

    fNeedsBlankDisc = run.disc->RequiresBlankMedia() || run.serverWrite || run.disc->GetNumCopies() > 1;
    if (gACurs) gACurs->StartSpinning(kPrepareCursorTicks);
    if (!PrepareToWrite(run.serverWrite)) LException::Throw(kSilentErr);
    // The system lets go of the drive only once its volumes are unmounted.
    if (!fRecorderAcquired) {
        run.volumesUnmounted |= KavorDriverUnmount(gRecorder->GetDeviceRef());
        AcquireRecorder(false);
    }
    if (!fRecorderAcquired) {
        run.volumesUnmounted |= KavorDriverUnmount(gRecorder->GetDeviceRef());
        AcquireRecorder(true);
    }
    gRecorder->MediumRemoval(1);
    if (run.serverWrite) ReceiveServerDisc(run);

    PrepareWrittenDisc(run);

    DeactivatePanesForWriting();
    if (gDesktop) gDesktop->UpdateWindows();
    fWriting = true;
    MakeProgressDisplayReady(run.options.pane);
    if (!run.options.pane) run.options.pane = fProgress;
    WriteCopies(run);
}

void CRiduDORURDoc::PrepareWrittenDisc(WriteRun& run) {
    bool canUseDAO = false;
    CRecorder::cPreferDAO = true;
    CRecorder::cPreferDAO = UseDAO(run.disc, canUseDAO);

    // Sound only the movie libraries decode is converted to files before the
    // disc is measured and written.
    if (UDisc::NeedsToConvertQTAudioTracks(run.disc)) {
        MakeProgressDisplayReady(run.options.pane);
        CProgressIndicator* pane = run.options.pane ? run.options.pane : fProgress;
        pane->SetPrefixString(TCFString(kStages, kStageConvertingSound));
        {
            CThreadSafeProgressIndicator indicator(pane);
            UDisc::ConvertQTAudioTracks(run.disc, &indicator);
        }
        pane->SetPrefixString(TCFString());
        pane->SetTotalToDo(100);
        pane->SetIndString(kProgress, kProgressPreparing);
    }

    if (run.disc->AdjustTrackPauses(true)) {
        RefreshContentsPane(false, true);
        if (fWindow) fWindow->Update();
    }
    run.disc->PrepareToWrite();
    // A medium restricted to other uses stops the write here.
    run.disc->SetDiscApplicationCode();
    RefreshContentsPane(false, false);

    bool append = false;
    if (CDiscReference* reference = run.disc->GetDiscReference(append); reference && append) {
        run.secondDisc = reference->GetDisc();
        if (run.secondDisc && run.secondDisc->CalcDiscSize(false, false) == 0) run.secondDisc = nullptr;
        if (run.secondDisc) run.secondDisc->PrepareToWrite();
    }

    short size = run.disc->CheckDiscSize(true);
    if (size == 0 && UEvents::KeyIsDown(kOptionKey) && UEvents::KeyIsDown(kForceWriteKey)) size = 1;
    if (size == 0) LException::Throw(kSilentErr);
    if (size == 1) run.disc->SetForceCloseDisc(true);

    UGreatestHits::ReportOfflineItems(run.disc);
    if (canUseDAO && run.disc->GetUseHQAudio()) CRecorder::cPreferDAO = true;
    RefreshContentsPane(false, false);
    if (gDesktop) gDesktop->UpdateWindows();

    auto* data = dynamic_cast<CFilesNFoldersDisc*>(run.disc);
    if (data && data->GetDiscSubtype() == 0 && data->GetNumAudioTracks() == 0 &&
        (data->GetCompression() || data->GetEncryption())) {
        run.madeDisc = CreateCompressedAndEncrytedDiscImageDisc(data);
        run.disc = run.madeDisc;
    }
}

void CRiduDORURDoc::WriteCopies(WriteRun& run) {
    long count = std::max(1L, run.disc->GetNumCopies());
    TCFString copyText;
    if (count > 1) {
        copyText = StageText(kStageCopy, 1, count);
        run.options.severalCopies = true;
        run.options.interactive = false;
        run.options.afterWriteOption = kAfterWritingEject;
    }
    for (long i = 1; i <= count; ++i) {
        TCFString stage = copyText;
        tWriteOptions saved = run.options;
        if (run.secondDisc) {
            run.options.severalCopies = true;
            run.options.interactive = false;
            stage = WithSecondDisc(copyText, 1);
        }
        if (fProgress) fProgress->SetStageString(stage);
        FailWriteResult(CDiscWriteThread::WriteDisc(run.disc, run.options));

        if (run.secondDisc && !fCancelRequested) {
            run.options = saved;
            if (fProgress) {
                fProgress->SetPrefixString(TCFString());
                fProgress->SetIndString(kProgress, kProgressPreparing);
                fProgress->SetStageString(WithSecondDisc(copyText, 2));
            }
            run.secondDisc->PrepareToWriteAgain();
            FailWriteResult(CDiscWriteThread::WriteDisc(run.secondDisc, run.options));
        }

        if (!fCancelRequested && i < count) {
            if (fProgress) {
                fProgress->SetPrefixString(TCFString());
                fProgress->SetIndString(kProgress, kProgressEjecting);
            }
            gRecorder->EjectSynchronous();
            copyText = StageText(kStageCopy, i + 1, count);
            if (fProgress) {
                fProgress->SetTotalToDo(100);
                fProgress->SetIndString(kProgress, kProgressPreparing);
                fProgress->SetStageString(copyText);
            }
            run.disc->SetNumCopies(count - i);
            if (RunWaitSheet(true, WaitForRecorderDirector::kOrdinary, copyText) != 0) break;
        }
        if (fCancelRequested) break;
    }
}

// The finishing steps after the copies, a cancel included.
void CRiduDORURDoc::FinishWrite(WriteRun& run) {
    fWriting = false;
    if (gBartender) gBartender->SetMenuBarState(run.menuBarState);
    if (gDesktop) gDesktop->UpdateWindows();
    if (run.options.afterWriteResult) {
        if (fProgress) fProgress->SetIndString(kProgress, kProgressEjecting);
        if (gACurs) gACurs->StartSpinning(kEjectCursorTicks);
        gRecorder->EjectSynchronous();
        CACurs::StopSpinning();
    } else {
        if (gRecorder->CanRead()) gRecorder->SelectBlockSize(2048);
        gRecorder->RezeroUnit();
        if (!DriveHasMountedVolumes(gRecorder)) gRecorder->MediumRemoval(0);
    }
    CRecorder::cPreferDAO = true;
    try {
        ReleaseWrittenDiscs(run);
        RefreshContentsPane(false, false);
        if (fProgress) fProgress->Refresh();
        DeleteWriteProgress();
    } catch (...) {
        DoneWriting();
        throw;
    }
    DoneWriting();
    CACurs::StopSpinning();
    ReleaseRecorder();
    GiveDriveBack(run);
    CleanConvertedItems();
}

void CRiduDORURDoc::GiveDriveBack(WriteRun& run) {
    if (run.quiesced) KavorDriverSwitchTime(run.quiesced, true);
    run.quiesced = 0;
}

void CRiduDORURDoc::ReleaseWrittenDiscs(WriteRun& run) {
    CDisc* written = run.madeDisc ? nullptr : run.disc;
    if (written) written->DoneWriting();
    delete run.madeDisc;
    run.madeDisc = nullptr;
    if (run.secondDisc) run.secondDisc->DoneWriting();
}

// Shows the failure once, puts everything back as it was before the write
// and stops silently, so that no caller shows a second alert.
void CRiduDORURDoc::FailWrite(WriteRun& run, const LException& e) {
    DeactivateCancelBurnButton();
    ReportBurningException(e);
    if (fProgressArea) fProgressArea->Hide();
    CRecorder::cPreferDAO = true;
    fWriting = false;
    try {
        ReleaseWrittenDiscs(run);
    } catch (...) {
    }
    RefreshContentsPane(false, false);
    DeleteWriteProgress();
    if (gBartender) gBartender->SetMenuBarState(run.menuBarState);
    DoneWriting();
    if (gRecorder) {
        if (run.volumesUnmounted)
            gRecorder->EjectSynchronous();
        else if (!DriveHasMountedVolumes(gRecorder))
            gRecorder->MediumRemoval(0);
    }
    CACurs::StopSpinning();
    GiveDriveBack(run);
    ReleaseRecorder();
    CleanConvertedItems();
    LException::Throw(kSilentErr);
}

void CRiduDORURDoc::MakeProgressDisplayReady(CProgressIndicator* optionsPane) {
    if (optionsPane) return;
    DeleteWriteProgress();
    fProgress = CreateZ5ThermometerPane();
    fProgress->SetIndString(kProgress, kProgressPreparing);
    if (fWindow) fWindow->Update();
}

void CRiduDORURDoc::DeleteWriteProgress() {
    delete fProgress;
    fProgress = nullptr;
}

void CRiduDORURDoc::ReportBurningException(const LException& e) { ErrorAlert(e, kBurningAlert); }

void CRiduDORURDoc::DoRecorderSettings() { CRecorderSettingsDialog::RunRecorderSettingsDialog(fDisc, false); }

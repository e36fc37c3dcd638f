// The window while a write runs: the disc pane and the editors go inactive
// under two covering views, the write button gives way to the abort buttons,
// and everything comes back when the write is done. Cancelling goes to
// whichever part of the write is running.
#include "src/app/document/CRiduDORURDoc.h"

#include "carbon/processes/Sound.h"
#include "src/app/controllers/CZ5UIController.h"
#include "src/app/discpanes/CDiscPane.h"
#include "src/app/drawer/CFormatsDrawer.h"
#include "src/app/scripting/CDiscAE.h"
#include "src/disc/CDisc.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/chunks/UCacheSupport.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/windows/CDesktop.h"
#include "src/recording/CRecorder.h"
#include "src/ui/progress/CThermometerPane.h"

namespace {

constexpr short kStopImportingAlert = 638;
constexpr short kStopEncodingAlert = 637;
constexpr short kStopWritingAlert = 627;
constexpr short kStopSimulationAlert = 628;
constexpr short kFirstButton = 1;
constexpr short kCancelButton = 2;

} // namespace

void CRiduDORURDoc::DeactivatePanesForWriting() {
    if (fDiscPane) fDiscPane->Deactivate();
    fWriting = true;
    HideAllBottomZ5Buttons();
    SetKavor6ControlVisible('6Abo', true);
    GetKavor6Control('6Abo').SetActive(true);
    GetKavor6Control('6Ab2').SetActive(true);
    SetKavor6ControlVisible('6Rec', false);
    UpdateRecorderPane();
}

void CRiduDORURDoc::DisableUIForWriting() {
    if (!fDisA.IsNull()) fDisA.Show();
    if (!fDisB.IsNull()) fDisB.Show();
    if (fController) fController->DisableUIForWriting();
    if (fFormatsDrawer) fFormatsDrawer->DisableFormatsDrawer();
}

void CRiduDORURDoc::EnableUIAfterWriting() {
    if (!fDisA.IsNull()) fDisA.Hide();
    if (!fDisB.IsNull()) fDisB.Hide();
    if (fProgressArea) fProgressArea->Hide();
    if (fController) fController->EnableUIAfterWriting();
    if (!fContentPane) MakeGopher(nullptr);
    if (fFormatsDrawer) fFormatsDrawer->EnableFormatsDrawer();
}

void CRiduDORURDoc::DoneWriting() {
    EnableUIAfterWriting();
    if (fDiscPane) fDiscPane->Activate();
    SetKavor6ControlVisible('6Abo', false);
    SetKavor6ControlVisible('6Ab2', false);
    SetKavor6ControlVisible('6Rec', true);
    fWriting = false;
    if (fMediaAssetTodo && fMediaAssetTodo->GetNumItems() > 0) HandleMediaAssetTodos();
    MakeGopher(fController ? fController->SwapIn() : nullptr);
    UpdateRecorderPane();
    if (gDesktop) gDesktop->UpdateWindows();
}

void CRiduDORURDoc::DeactivateCancelBurnButton() {
    GetKavor6Control('6Abo').SetActive(false);
    GetKavor6Control('6Ab2').SetActive(false);
}

// Cancelling only raises flags and asks the running parts to stop; the
// write road notices them after the current disc.
void CRiduDORURDoc::DoCancelBurn() {
    if (!IsWriting() || !fProgress) return;
    auto confirmed = [](short alert) { return UMessenger::PresentAlert(alert, kCancelButton) == kFirstButton; };
    if (fReceiving) {
        fCancelRequested = true;
        fProgress->Cancel();
    } else if (CDiscWriteThread::IsImporting()) {
        fCancelRequested = true;
        if (confirmed(kStopImportingAlert)) fProgress->Cancel();
    } else if (CDiscWriteThread::IsEncoding()) {
        fCancelRequested = true;
        if (confirmed(kStopEncodingAlert)) fProgress->Cancel();
    } else if (UCacheSupport::IsCaching()) {
        fCancelRequested = true;
        if (gRecorder) gRecorder->CancelBurn();
    } else if (gRecorder && gRecorder->IsDriveless()) {
        fCancelRequested = true;
        if (confirmed(kStopSimulationAlert)) gRecorder->CancelBurn();
    } else if (fDisc && fDisc->IsVerifying()) {
        fCancelRequested = true;
        fDisc->DoCancelVerification();
    } else {
        fCancelRequested = true;
        if (confirmed(CRecorder::GetSimulationMode() ? kStopSimulationAlert : kStopWritingAlert)) {
            DeactivateCancelBurnButton();
            if (gRecorder) gRecorder->CancelBurn();
        }
    }
}

void CRiduDORURDoc::CancelWithoutAsking() {
    if (!IsWriting()) return;
    fCancelRequested = true;
    if (fProgress) fProgress->Cancel();
    if (gRecorder) gRecorder->CancelBurn();
    if (fDisc && fDisc->IsVerifying()) fDisc->DoCancelVerification();
}

void CRiduDORURDoc::AsyncWriteEventDone(SInt32 result) {
    if (fDiscAE) fDiscAE->AsyncWriteEventDone(result);
}

// The program has no sound player of its own: the beep stands for the
// finishing sound.
void PlayBING() { SysBeep(1); }

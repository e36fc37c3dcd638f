// CDisc: the write as the disc drives it, and the question after it. The
// recorder does the device work and pulls the sectors through the chunk
// pipeline; the disc sets up the medium, the progress display and the
// verification.
#include "src/disc/CDisc.h"

#include "base/MacErrors.h"
#include "src/app/CPreferences.h"
#include "src/disc/CDiscReference.h"
#include "src/disc/CTrack.h"
#include "src/disc/CTrackData.h"
#include "src/foundation/CACurs.h"
#include "src/foundation/CThreadSafeProgressIndicator.h"
#include "src/foundation/Fail.h"
#include "src/foundation/LException.h"
#include "src/foundation/StXFreeLevel.h"
#include "src/foundation/StXTaskLevel.h"
#include "src/foundation/UMessenger.h"
#include "src/recording/CRecorder.h"

#include <memory>

namespace {
constexpr long kBusyCursorDelay = 80;
// A disc written at once ends with a lead-out the write also counts.
constexpr long kLeadOutSectors = 150;
// Sectors per second at single speed.
constexpr long kCDSectorsPerSecond = 75;
constexpr long kDVDSectorsPerSecond = 700;
constexpr short kWrittenStrings = 8117;
constexpr short kVerifyOfferItem = 27;
constexpr short kRecorderResultStrings = 206;
constexpr short kAnswerVerify = 1;
constexpr short kAnswerDone = 2;
constexpr short kAnswerDoneAndEject = 3;

void StopBusyCursor() { CACurs::StopSpinning(); }
} // namespace

void CDisc::PrepareToWriteAgain() {
    for (short i = 1; i <= GetNumTracks(); ++i)
        NthTrack(i)->GetTrackData()->PrepareToWriteAgain(nullptr);
}

void CDisc::DoneWriting() {
    for (short i = 1; i <= GetNumTracks(); ++i)
        NthTrack(i)->GetTrackData()->DoneWriting();
    fForceClose = false;
}

// The disc-written dialog belongs to the main window; a disc type that is
// written without one offers no such question.
long CDisc::DoDiscWrittenDLOG(long, const TCFString&, bool) { LException::Throw(paramErr); }

short CDisc::WriteDisc(tWriteOptions& options) {
    StXTaskLevel taskLevel;
    fVerifying = false;
    fCancelVerification = false;
    long startAddress = 0;
    if (options.verify && gRecorder->GetNextWritableAddress(&startAddress, NthTrack(1)->GetWriteTrackMode()))
        LException::Throw(1);

    short result = Write(options.pane, options.noDiscAtOnceNote);
    if (result == 0) {
        if (options.pane) options.pane->CheckCancelCondition();
        bool offer = options.verify && CanVerify() && gRecorder->CanRead() && !CRecorder::GetSimulationMode() &&
                     !IsAudioDisc();
        long answer = AnswerAfterWrite(options, offer);
        if (answer == kAnswerVerify) {
            StXFreeLevel freeLevel;
            answer = kAnswerDoneAndEject;
            result = Verify(options, startAddress, answer);
        }
        options.afterWriteResult = answer == kAnswerDoneAndEject;
    }

    fVerifying = false;
    gRecorder->MediumRemoval(0);
    if (gRecorder->CanRead()) gRecorder->SelectBlockSize(2048);
    StopBusyCursor();
    if (result >= 1 && result <= 4 && !gRecorder->IsDriveless()) UMessenger::PostMessage(kRecorderResultStrings, result);
    return result;
}

long CDisc::AnswerAfterWrite(const tWriteOptions& options, bool offer) {
    if (options.interactive) {
        TCFString message = offer ? TCFString(kWrittenStrings, kVerifyOfferItem) : TCFString();
        return DoDiscWrittenDLOG(options.afterWriteOption, message, offer);
    }
    if (offer) return kAnswerVerify;
    return options.afterWriteOption == 2 ? kAnswerDoneAndEject : kAnswerDone;
}

// Failures of the write are shown here (the silent code 1 excepted) and end
// it with -1. The disc-at-once note is a prefix of the main window's pane,
// which a plain progress indicator does not show.
short CDisc::Write(CProgressIndicator* pane, bool /*noDiscAtOnceNote*/) {
    Boolean discAtOnce = gRecorder->CanWriteDiscAtOnce(this);
    std::unique_ptr<CThreadSafeProgressIndicator> indicator;
    short result = -1;
    try {
        gRecorder->MediumRemoval(1);
        if (GetNumTracks() == 0) LException::Throw(1);
        AdjustTrackPauses(false);
        short fit = CheckDiscSize(true);
        if (fit == 0) LException::Throw(1);
        bool close = WriteCloses(fit);
        if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
        if (gRecorder->HasBurnProof())
            gRecorder->EnableBurnProof(gPrefs && gPrefs->GetEnableBurnProof() && !CRecorder::GetSimulationMode());
        if (pane) {
            ShowWriteProgress(pane, discAtOnce);
            indicator = std::make_unique<CThreadSafeProgressIndicator>(pane);
        }
        {
            StXFreeLevel freeLevel;
            result = gRecorder->WriteDisc(this, close, discAtOnce, indicator.get());
        }
        if (result < 0) LException::Throw(result);
    } catch (const LException& e) {
        ErrorAlert(e);
        result = -1;
    }
    return result;
}

// A disc is closed unless it fits with room for a further session and the
// preferences leave it open; a disc added to an earlier one never is.
bool CDisc::WriteCloses(short fit) {
    bool close = gPrefs && gPrefs->GetCloseDisc();
    if (fit != 2 || fForceClose) close = true;
    if (fDiscReference && fAppend) close = false;
    return close;
}

void CDisc::ShowWriteProgress(CProgressIndicator* pane, Boolean discAtOnce) {
    long total = CalcDiscSize(discAtOnce, false);
    if (discAtOnce) total += kLeadOutSectors;
    pane->SetTotalToDo(total);
    if (gRecorder->IsDriveless()) return;
    if (gRecorder->IsDVDMedia())
        pane->SetTimer(kDVDSectorsPerSecond * GetDVDWriteSpeed());
    else
        pane->SetTimer(kCDSectorsPerSecond * GetCDWriteSpeed());
}

// CDisc: the write as the disc drives it, and the question after it. The
// recorder does the device work and pulls the sectors through the chunk
// pipeline; the disc sets up the medium, the progress display and the
// verification.
#include "src/disc/CDisc.h"

#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "src/foundation/system/CPreferences.h"
#include "src/disc/CDiscReference.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/CThreadSafeProgressIndicator.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/MainThreadCall.h"
#include "src/foundation/threads/StXFreeLevel.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UEvents.h"
#include "src/framework/windows/CDesktop.h"
#include "src/recording/CRecorder.h"
#include "src/recording/mmc/ApplicationCode.h"

#include <atomic>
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
constexpr short kWriteStrings = 8101;
constexpr short kDVDNeedsOneTrackItem = 33;
constexpr short kDoubleDensityItem = 36;
constexpr short kWarningStrings = 224;
constexpr short kNoUPCItem = 3;
constexpr short kNoISRCItem = 5;
constexpr short kNoCopyBitItem = 6;
constexpr short kPauseNot150Item = 7;
constexpr short kNoIndexItem = 8;
constexpr short kNoPregapDataItem = 14;
constexpr short kPauseTooShortItem = 15;
constexpr short kAudioOnRewritableItem = 17;
constexpr short kDoubleDensityCD = 2;
constexpr short kRawDataTracksItem = 13;
// Feature flag of the writer description: no data tracks of 2352-byte sectors.
constexpr UInt8 kNoRawDataTracks = 0x01;
constexpr long kRawSectorSize = 2352;
constexpr short kDiscMessages = 202;
constexpr short kNoApplicationCodeItem = 8;
constexpr short kRestrictedMediumItem = 18;
// A medium whose application code is this one is meant for other uses.
constexpr unsigned char kRestrictedCode = '?';
constexpr short kPKey = 0x23;
constexpr short kProgressStrings = 204;
constexpr short kDiscAtOnceItem = 23;
constexpr short kDiscAtOnceHQItem = 27;

// Posts the warning once, for the first track that has the property.
template <typename Predicate> void WarnOnce(CDisc* disc, short item, Predicate has) {
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        if (has(disc->NthTrack(i))) {
            UMessenger::PostMessage(kWarningStrings, item);
            return;
        }
    }
}

void StopBusyCursor() { CACurs::StopSpinning(); }
} // namespace

void CDisc::PrepareToWrite() {
    if (gPrefs) {
        gPrefs->SetMarkerSetting(fMarkerSetting);
        gPrefs->SetFadeSetting(fFadeSetting);
    }
    CheckMedium();
    CheckWritability();
    WarnOfLostFeatures();
    if (!gRecorder->CanWriteDiscAtOnce(this)) WarnOfTrackAtOncePauses();
    AllowPregapData();
    if (fUPC[0] > 0 && !gRecorder->CanWriteUPC()) UMessenger::PostMessage(kWarningStrings, kNoUPCItem);
    if (IsAudioDisc() && gRecorder->DiscIsRewritable())
        UMessenger::PostMessage(kWarningStrings, kAudioOnRewritableItem);
    if (!gRecorder->CanWriteDisc(this)) LException::Throw(1);
    for (short i = 1; i <= GetNumTracks(); ++i) {
        CTrackData* content = NthTrack(i)->GetTrackData();
        content->PrepareToWrite(nullptr);
        content->CacheDescription();
    }
}

// A DVD and a double-density CD take a single Mode 1 track only.
void CDisc::CheckMedium() {
    if (IsMode1SingleTrack()) return;
    short item = 0;
    if (gRecorder->IsDVDMedia())
        item = kDVDNeedsOneTrackItem;
    else if (gRecorder->GetMediaType() == kDoubleDensityCD)
        item = kDoubleDensityItem;
    if (item == 0) return;
    UMessenger::PostMessage(kWriteStrings, item);
    LException::Throw(1);
}

// What the drive cannot write is left out; the user is told and the write
// goes on.
void CDisc::WarnOfLostFeatures() {
    if (!gRecorder->CanAudioIndexing())
        WarnOnce(this, kNoIndexItem, [](CTrack* track) { return track->GetMarkers(1, nullptr) > 0; });
    if (!gRecorder->CanWriteISRC()) {
        WarnOnce(this, kNoISRCItem, [](CTrack* track) {
            unsigned char isrc[CTrack::kMaxISRCLength + 1];
            track->GetISRC(isrc);
            return isrc[0] > 0;
        });
    }
    if (!gRecorder->CanEditCopyProhibit())
        WarnOnce(this, kNoCopyBitItem, [](CTrack* track) { return !track->IsCopyProhibited(); });
}

// Written one at a time, tracks get the drive's own pause between them.
void CDisc::WarnOfTrackAtOncePauses() {
    long minimum = gRecorder->GetMinimumTAOAudioPause();
    if (minimum >= kStandardPause) {
        WarnOnce(this, kPauseNot150Item, [](CTrack* track) { return track->GetTrackPause() != kStandardPause; });
        return;
    }
    UMessenger::ParamText(TCFString(), TCFString::Int(minimum), TCFString(), TCFString());
    WarnOnce(this, kPauseTooShortItem, [minimum](CTrack* track) { return track->GetTrackPause() < minimum; });
}

// Pregap data goes only onto a disc written at once.
void CDisc::AllowPregapData() {
    for (short i = 1; i <= GetNumTracks(); ++i)
        NthTrack(i)->SetAllowPregapData(true);
    if (gRecorder->CanWriteDiscAtOnce(this)) return;
    for (short i = 1; i <= GetNumTracks(); ++i) {
        if (!NthTrack(i)->HasPregapData()) continue;
        UMessenger::PostMessage(kWarningStrings, kNoPregapDataItem);
        for (short j = 1; j <= GetNumTracks(); ++j)
            NthTrack(j)->SetAllowPregapData(false);
        return;
    }
}

void CDisc::PrepareToWriteAgain() {
    for (short i = 1; i <= GetNumTracks(); ++i)
        NthTrack(i)->GetTrackData()->PrepareToWriteAgain(nullptr);
}

void CDisc::DoneWriting() {
    for (short i = 1; i <= GetNumTracks(); ++i)
        NthTrack(i)->GetTrackData()->DoneWriting();
    fForceClose = false;
}

namespace {
std::atomic<CDisc::DiscWrittenDialogProc> sDiscWrittenDialog{nullptr};
}

void CDisc::SetDiscWrittenDialog(DiscWrittenDialogProc dialog) { sDiscWrittenDialog.store(dialog); }

long CDisc::DoDiscWrittenDLOG(long afterWriteOption, const TCFString& message, bool offerVerify) {
    DiscWrittenDialogProc dialog = sDiscWrittenDialog.load();
    if (!dialog) LException::Throw(paramErr);
    return RunOnMainThread([&] { return SInt32(dialog(afterWriteOption, message, offerVerify)); });
}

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
    if (result == 0 && !gRecorder->IsDriveless() && fAppend && fDiscReference) RereadMedium();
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
// it with -1.
short CDisc::Write(CProgressIndicator* pane, bool noDiscAtOnceNote) {
    Boolean discAtOnce = gRecorder->CanWriteDiscAtOnce(this);
    std::unique_ptr<CThreadSafeProgressIndicator> indicator;
    short result = -1;
    try {
        gRecorder->MediumRemoval(1);
        if (GetNumTracks() == 0) LException::Throw(1);
        AdjustTrackPauses(false);
        // A disc the user chose to write although the size check refused it
        // (forced closed) is not refused here a second time.
        short fit = CheckDiscSize(!fForceClose);
        if (fit == 0 && !fForceClose) LException::Throw(1);
        bool close = WriteCloses(fit);
        if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
        if (gDesktop) gDesktop->UpdateWindows();
        if (gRecorder->HasBurnProof())
            gRecorder->EnableBurnProof(gPrefs && gPrefs->GetEnableBurnProof() && !CRecorder::GetSimulationMode());
        if (pane) {
            ShowWriteProgress(pane, discAtOnce, noDiscAtOnceNote);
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

// A disc written at once says so before every status text of the write.
void CDisc::ShowWriteProgress(CProgressIndicator* pane, Boolean discAtOnce, bool noDiscAtOnceNote) {
    long total = CalcDiscSize(discAtOnce, false);
    if (discAtOnce) total += kLeadOutSectors;
    pane->SetTotalToDo(total);
    TCFString prefix;
    if (discAtOnce && !noDiscAtOnceNote)
        prefix = TCFString(kProgressStrings, GetUseHQAudio() ? kDiscAtOnceHQItem : kDiscAtOnceItem);
    pane->SetPrefixString(prefix);
    if (gRecorder->IsDriveless()) return;
    if (gRecorder->IsDVDMedia())
        pane->SetTimer(kDVDSectorsPerSecond * GetDVDWriteSpeed());
    else
        pane->SetTimer(kCDSectorsPerSecond * GetCDWriteSpeed());
}

void CDisc::CheckWritability() {
    if (!(gRecorder->GetWriterDescription().FeatureFlags() & kNoRawDataTracks)) return;
    for (short i = 1; i <= GetNumTracks(); ++i) {
        CTrack* track = NthTrack(i);
        if (track->GetTrackType() == CTrack::kCDDA || track->GetSectorSize() != kRawSectorSize) continue;
        UMessenger::PostMessage(kWarningStrings, kRawDataTracksItem);
        LException::Throw(1);
    }
}

// A medium restricted to other uses is written only when the user holds
// Option and P to say that this one may be.
void CDisc::SetDiscApplicationCode() {
    unsigned char code = 0;
    UInt8 chosen = 0;
    if (gRecorder->GetDiscApplicationCode(&code) != 0) {
        UMessenger::PostMessage(kDiscMessages, kNoApplicationCodeItem);
    } else if (code == kRestrictedCode) {
        SysBeep(1);
        UMessenger::PostMessage(kDiscMessages, kRestrictedMediumItem);
        if (!UEvents::OptionKeyIsDown() || !UEvents::KeyIsDown(kPKey)) LException::Throw(1);
        chosen = 1;
    }
    gApplicationCode = chosen;
}

// The disc now holds one more session, which the recorder's notion of the
// medium must include before anything asks it about this disc again.
void CDisc::RereadMedium() {
    gRecorder->GetMediaInfo();
    CRecorderTOC* toc = nullptr;
    gRecorder->GetTOC(toc);
}

// The write sequences the base recorder drives: choosing one by medium and
// mode, disc at once and track at once with their track loops, the closing
// step and cancelling. The drive classes supply the steps.
#include "src/recording/CRecorder.h"

#include "base/Clock.h"
#include "carbon/events/Events.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/CDisc.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/chunks/CDiscReader.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/tracks/CTrackReader.h"
#include "src/disc/chunks/UCacheSupport.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/LXTimeStamp.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/UMessenger.h"

namespace {
constexpr short kStatusStrings = 204;
constexpr short kPreparingItem = 9;
constexpr short kClosingItem = 11;
constexpr short kClosingOpenItem = 12;
constexpr short kLeadInItem = 14;
constexpr short kLeadOutItem = 15;
constexpr short kCancellingItem = 24;

constexpr short kWriteMessages = 202;
constexpr short kUnreadableDataItem = 13;
constexpr short kUnreadableAudioItem = 14;

// A track is never shorter than this; a cancel waits until it is written.
constexpr long kMinTrackSectors = 300;
// A first transfer this long means the drive wrote the lead-in first.
constexpr UInt32 kLeadInTicks = 1200;
constexpr short kAudioTrackType = 1;
} // namespace

// Resets the state of the previous write, then hands over to the sequence for the medium. A
// cancelled write can return 0, so success alone does not mean that a complete disc was written.
short CRecorder::WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                           CProgressIndicator* progress) {
    // The sequences store the caller's progress indicator in fProgress. The destructor drops it on
    // every return and on an exception, so a later CancelBurn cannot reach an indicator that is
    // gone, and no cancel carries over to the next write.
    struct StWriteState {
        explicit StWriteState(CRecorder& recorder) : fRecorder(recorder) {}
        ~StWriteState() {
            fRecorder.fProgress = nullptr;
            fRecorder.fCancelled = false;
        }
        CRecorder& fRecorder;
    } state(*this);

    fDataWritten = false;
    fDiscAtOnce = discAtOnce != 0;
    fDiscType = GetDiscType(disc);
    fCloseDisc = closeDisc != 0;
    fCancelled = false;
    fUnreadableData = fUnreadableAudio = false;

    short media = GetMediaType();
    fWriteSpeed = IsDVDMedia(UInt8(media)) ? disc->GetDVDWriteSpeed() : disc->GetCDWriteSpeed();
    // For the three DVD kinds the medium decides the sequence and discAtOnce has no say; it
    // chooses only among the remaining media.
    switch (media) {
    case kMediaDVDMinusR:
        return DVDWriteDisc(disc, progress);
    case kMediaDVDPlusR:
        return DVDPlusRWWriteDisc(disc, progress);
    case kMediaDVDRAM:
        return DVDRAMWriteDisc(disc, progress);
    default:
        return discAtOnce ? DAOWriteDisc(disc, closeDisc, progress) : TAOWriteDisc(disc, closeDisc, progress);
    }
}

short CRecorder::DVDWriteDisc(CDisc* disc, CProgressIndicator* progress) {
    // Passes true for closeDisc, whatever WriteDisc was asked for.
    return DAOWriteDisc(disc, true, progress);
}

// ---- track at once

short CRecorder::TAOWriteDisc(CDisc* disc, unsigned char closeDisc, CProgressIndicator* progress) {
    fProgress = progress;
    fTocType = SInt8(disc->IsAudioDisc() ? 0 : disc->GetTocType());
    short count;
    {
        StXTaskLevel taskLevel;
        ReadBarcode();
        BeginWriting();
        count = disc->GetNumTracks();
        UFSSpec::FlushAllVolumes();
        UCacheSupport::CacheDisc(disc, progress);
    }

    short result = 0;
    // Stops at the first failed track or at a cancel. Unreadable chunks are counted even for a
    // track that failed.
    for (short k = 1; k <= count; ++k) {
        fLastTrack = k == count;
        fFirstTrack = k == 1;
        fTrackNumber = k;
        fUnreadableChunks = 0;
        CTrack* track = disc->NthTrack(k);
        result = WriteTrack(track);
        CountUnreadable(track);
        if (result != 0 || fCancelled) break;
    }

    // Called after a failure or cancel as well, because data already on the disc may need closing;
    // FinishWriting decides that from fDataWritten. An error from a track takes precedence over
    // one from closing.
    short closing = FinishWriting(fTocType, closeDisc);
    PostUnreadableNotes();
    return result != 0 ? result : closing;
}

short CRecorder::BeginWriting() {
    fDataWritten = false;
    return 0;
}

// Starts the reader that fills the chunks and receives the track's sector count from it, then
// writes the track from those chunks. A cancel during preparation returns 0, so the caller has to
// test fCancelled itself.
short CRecorder::WriteTrack(CTrack* track) {
    SetProgressText(kPreparingItem);
    long sectors = 0;
    CTrackReader::CreateTrackReader(track, fProgress, true, &sectors);
    if (fCancelled) return 0;
    SetProgressText(kPreparingItem);
    short result = SetupTrack(track);
    if (result != 0) return result;
    SetWritingStatus(track, fProgress);
    return RecordTrack(track, sectors);
}

short CRecorder::SetupTrack(CTrack*) {
    fUnreadableChunks = 0;
    // The track reader has just started: give it a chance to fill chunks.
    for (int i = 0; i < 10; ++i)
        LXThreadYield();
    return 0;
}

// Moves full chunks from the reader to the track until sectors are written, then adds empty ones
// for the minimum length and the pause. With 200 sectors and a pause of 150, padding is 100 and
// tail 250.
short CRecorder::RecordTrack(CTrack* track, long sectors) {
    long post = track->GetPauseAfterTrack();
    long padding = sectors < kMinTrackSectors ? kMinTrackSectors - sectors : 0;
    long tail = padding + post;
    fUnreadableChunks = 0;

    short result = 0;
    for (long written = 0; written < sectors;) {
        CChunk* chunk = NextFullChunk();
        if (chunk->Error()) ++fUnreadableChunks;
        // Read before PassOn, which clears the chunk.
        long count = chunk->Filled();
        result = track->WriteSectors(chunk->Sectors(), count);
        // Passed on before the result is tested, so a failed write does not leave the chunk at the
        // head of the queue.
        PassOn(chunk);
        if (result != 0) break;
        fDataWritten = true;
        written += count;
        if (fProgress) fProgress->UpdateProgress(count);
        // A cancel takes effect only beyond 300 written sectors. A shorter track is therefore
        // written out in full, though its empty tail is then left off.
        if (written > kMinTrackSectors && fCancelled) break;
    }
    if (result == 0 && !fCancelled && tail > 0) {
        result = RecordEmptySectors(track, tail);
        // The post-gap is not part of the progress total.
        if (result == 0 && fProgress) fProgress->UpdateProgress(padding);
    }
    // The cache is flushed after a failure or cancel too, but a flush error counts only if the
    // writing itself went well.
    short flushed = FlushCache();
    if (result == 0 && FlushFailed(flushed)) result = flushed;
    return result != 0 ? kWriteTrackFailed : 0;
}

// Closes the session or disc if there is anything to close. Clearing fDataWritten is how a cancel
// or an open test write skips Fixate, and both then return 0.
short CRecorder::FinishWriting(short tocType, unsigned char closeDisc) {
    if (fCancelled) fDataWritten = false;
    // A test write with Option or Command held leaves the session open.
    if (cSimulationMode && (GetCurrentKeyModifiers() & (optionKey | cmdKey)) != 0) {
        ResetSimulationMode();
        fDataWritten = false;
    }
    if (!fDataWritten) return 0;
    SetProgressText(closeDisc ? kClosingItem : kClosingOpenItem);
    return Fixate(char(tocType), closeDisc) != 0 ? kWriteCloseFailed : 0;
}

// ---- disc at once

short CRecorder::DAOWriteDisc(CDisc* disc, unsigned char closeDisc, CProgressIndicator* progress) {
    short speed = disc->GetCDWriteSpeed();
    fProgress = progress;
    short result;
    {
        StXTaskLevel taskLevel;
        ReadBarcode();
        fLeadInDone = false;
        TestUnitReady();
        TestUnitReady();
        SetProgressText(kPreparingItem);
        // A failure here returns at once: no reader has been started, so there is nothing to
        // finish or clean up.
        result = DAOInit(disc, closeDisc);
        if (result != 0) return result;

        UFSSpec::FlushAllVolumes();
        CDiscReader::CreateDiscReader(disc, progress, fDescription.DiscReaderFlag() != 0);
        if (fCancelled) return 0;
        SetProgressText(kPreparingItem);
        // Recorded instead of returned, so the common ending still runs. The lead-in, the tracks
        // and the lead-out are skipped because result is no longer 0.
        if (DAOPrepare(disc, closeDisc) != 0) result = kWritePrepareFailed;
    }

    if (result == 0) result = DAOWriteLeadIn(disc);
    if (result == 0 && !fCancelled) {
        short count = disc->GetNumTracks();
        for (short k = 1; k <= count; ++k) {
            CTrack* track = disc->NthTrack(k);
            fLastTrack = k == count;
            fFirstTrack = k == 1;
            fUnreadableChunks = 0;
            if (fProgress) {
                // Until the lead-in is known to be done, the text says so and the progress is held
                // back. DAORecordTrack switches to the track's own text once it notices the end of
                // the lead-in.
                if (fLeadInDone) {
                    SetWritingStatus(track, fProgress);
                } else {
                    SetProgressText(kLeadInItem);
                    fProgress->DelayProgressUpdate();
                }
            }
            // The minimum applies to the track alone and the pauses come on top: 200 sectors with
            // a pause of 150 before and none after make 300 + 150 = 450.
            long sectors = std::max(track->GetNumSectors(), kMinTrackSectors) + track->GetPauseBeforeTrack() +
                           track->GetPauseAfterTrack();
            result = DAORecordTrack(track, sectors);
            // A cancelled track updates no speed information and adds no unreadable note.
            if (fCancelled) break;
            track->UpdateSpeedInfo(speed, result == 0);
            CountUnreadable(track);
            if (result != 0) break;
        }
    }

    SetProgressText(kLeadOutItem);
    if (fCancelled) {
        DAOStopWriteSimulation();
    } else {
        // A lead-out or flush that failed leaves the disc unfinished.
        if (result == 0 && FlushFailed(DAOWriteLeadOut(disc))) result = kWriteCloseFailed;
        // FlushCache is called before result is looked at, so written data is flushed even after
        // an earlier error, which is then kept.
        if (fDataWritten && FlushFailed(FlushCache()) && result == 0) result = kWriteCloseFailed;
    }
    // Also reached after a cancel that came without an error.
    if (result == 0) DAOCleanup(disc);
    PostUnreadableNotes();
    return result;
}

// With both counts at 0, DAOWriteLeadIn and DAOWriteLeadOut write nothing. A drive class that
// needs them written has to set the counts.
short CRecorder::DAOPrepare(CDisc*, unsigned char) {
    fLeadInBlocks = 0;
    fLeadOutBlocks = 0;
    fLeadInDone = false;
    return 0;
}

// Like RecordTrack, but without padding or a flush: the caller has already included minimum length
// and pauses in sectors, and flushes once after the last track.
short CRecorder::DAORecordTrack(CTrack* track, long sectors) {
    short result = 0;
    for (long written = 0; written < sectors;) {
        CChunk* chunk = NextFullChunk();
        if (chunk->Error()) ++fUnreadableChunks;
        UInt32 started = TickCount();
        long count = chunk->Filled();
        result = track->WriteSectors(chunk->Sectors(), count);
        PassOn(chunk);
        if (result != 0) break;
        // The tick count runs at about 60 a second, so a transfer of more than 20 seconds is taken
        // as the one during which the drive wrote its lead-in.
        if (!fLeadInDone && TickCount() - started > kLeadInTicks) {
            fLeadInDone = true;
            SetWritingStatus(track, fProgress);
        }
        fDataWritten = true;
        written += count;
        if (fProgress) fProgress->UpdateProgress(count);
        if (written > kMinTrackSectors && fCancelled) break;
    }
    return result != 0 ? kWriteTrackFailed : 0;
}

short CRecorder::DAOWriteLeadIn(CDisc* disc) {
    // fLeadInDone stays false here, which leaves DAORecordTrack to detect the lead-in by its
    // timing.
    if (fLeadInBlocks == 0) return 0;
    SetProgressText(kLeadInItem);
    short result = RecordEmptySectors(disc->NthTrack(1), fLeadInBlocks);
    fLeadInDone = true;
    return result;
}

short CRecorder::DAOWriteLeadOut(CDisc* disc) {
    if (fLeadOutBlocks == 0) return 0;
    SetProgressText(kLeadOutItem);
    return RecordEmptySectors(disc->NthTrack(1), fLeadOutBlocks);
}

// Takes chunks off the queue without writing them, yet counts them as progress. The distance must
// end on a chunk boundary: 100 sectors in chunks of 50 succeed, while chunks of 60 reach 120 and
// throw.
short CRecorder::SkipSectors(long sectors) {
    long total = 0;
    while (total < sectors) {
        CChunk* chunk = NextFullChunk();
        long count = chunk->Filled();
        total += count;
        PassOn(chunk);
        if (fProgress) fProgress->UpdateProgress(count);
    }
    if (total != sectors) LException::Throw(-19823);
    return 0;
}

// ---- progress and cancel

void CRecorder::SetWritingStatus(CTrack* track, CProgressIndicator* progress) {
    // After a cancel the cancelling text is not replaced by a track description.
    if (!progress || fCancelled) return;
    TCFString description, info;
    if (CTrackData* content = track->GetTrackData()) content->GetCachedDescription(description, info);
    progress->SetString(fWritingStatusFormat.PlugParams(description));
}

// Only requests the end: the write loops look at the flag between chunks and stop when they may.
// The flag is set before the text, and the pointer is read once so that both calls reach the same
// indicator.
void CRecorder::CancelBurn() {
    fCancelled = true;
    if (CProgressIndicator* progress = fProgress) {
        progress->SetIndString(kStatusStrings, kCancellingItem);
        progress->Cancel();
    }
}

void CRecorder::SetProgressText(short item) {
    if (fProgress) fProgress->SetIndString(kStatusStrings, item);
}

// Turns the count for one track into a flag for the whole disc, so it must run before the next
// track resets fUnreadableChunks.
void CRecorder::CountUnreadable(CTrack* track) {
    if (fUnreadableChunks == 0) return;
    if (track->GetTrackType() == kAudioTrackType)
        fUnreadableAudio = true;
    else
        fUnreadableData = true;
}

// Posts at most one note of each kind, however many tracks were affected. Clearing the flags keeps
// a second call from repeating them.
void CRecorder::PostUnreadableNotes() {
    if (fUnreadableData) UMessenger::PostMessage(kWriteMessages, kUnreadableDataItem);
    if (fUnreadableAudio) UMessenger::PostMessage(kWriteMessages, kUnreadableAudioItem);
    fUnreadableData = fUnreadableAudio = false;
}

// Waits without a time limit until the reader has filled a chunk. The chunk stays in the queue, so
// the caller must give it to PassOn before asking for the next.
CChunk* CRecorder::NextFullChunk() {
    return static_cast<CChunk*>(CDiscChunks::cChunks->GetFullQueue()->Next(LXTimeStamp::sForever));
}

// Empties the chunk before it leaves the queue, so it moves on with nothing in it. Its sectors and
// count must not be used after this.
void CRecorder::PassOn(CChunk* chunk) {
    chunk->Clear();
    chunk->PopQueue();
}

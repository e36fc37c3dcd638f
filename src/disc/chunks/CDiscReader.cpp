#include "src/disc/chunks/CDiscReader.h"

#include "src/disc/chunks/CChunk.h"
#include "src/disc/CDisc.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/chunks/UCacheSupport.h"
#include "src/foundation/threads/StXTaskLevel.h"

#include <cstring>

namespace {
// The stream of a disc written at once ends with a lead-out of this length.
constexpr long kLeadOutSectors = 150;
} // namespace

CDiscReader* CDiscReader::CreateDiscReader(CDisc* disc, CProgressIndicator* progress, bool separatePregap) {
    StXTaskLevel taskLevel;
    auto* reader = new CDiscReader(disc, separatePregap);
    reader->Resume();
    UCacheSupport::FillRAMCache(progress);
    return reader;
}

CDiscReader::CDiscReader(CDisc* disc, bool separatePregap) : fDisc(disc), fSeparatePregap(separatePregap) {
    fPool = CDiscChunks::cChunks;
    fEnd = disc->CalcDiscSize(true, false) + kLeadOutSectors;
    fWanted = fPool->GetSectorsPerChunk();
}

void CDiscReader::Read() {
    for (short i = 1; i <= fDisc->GetNumTracks(); ++i)
        ReadTrack(i);
}

// Every track takes at least CDisc::kMinTrackSectors on the disc; what it
// lacks is added to its post-gap.
void CDiscReader::ReadTrack(short index) {
    fTrack = fDisc->NthTrack(index);
    fTrack->GetTrackData()->BringOnline(nullptr);
    long pregap = fTrack->GetPauseBeforeTrack();
    long size = fTrack->GetNumSectors();
    long postGap = fTrack->GetPauseAfterTrack();
    if (size < CDisc::kMinTrackSectors) postGap += CDisc::kMinTrackSectors - size;
    if (pregap > 0 && !fTrack->HasPregapData()) {
        ReadEmptySectors(pregap);
        pregap = 0;
    }
    fPosition = 0;
    fEnd = size + pregap;
    if (pregap > 0 && fSeparatePregap) ReadPregap();
    bool anyChunk = fPosition < fEnd;
    while (fPosition < fEnd)
        ReadNextChunk();
    // A content that fills its chunks on a thread of its own finishes the
    // track before the next one starts. A range with no sectors sends no
    // last chunk, so there is nothing to wait for.
    if (anyChunk) fPool->WaitLastChunkRead();
    if (postGap > 0) ReadEmptySectors(postGap);
}

void CDiscReader::ReadChunk(CChunk* chunk) {
    chunk->SetSectorSize(fTrack->GetSectorSize());
    fTrack->GetTrackData()->ReadChunk(chunk);
}

// The end given to these chunks lies beyond their range, so that none of
// them counts as the last chunk of a track.
void CDiscReader::ReadEmptySectors(long count) {
    long done = 0;
    while (done < count) {
        CChunk* chunk = TakeEmptyChunk();
        long n = SectorsForChunk(count - done, 0, chunk);
        chunk->ExpectSectors(done, n, count + 1);
        chunk->SetSectorSize(fTrack->GetSectorSize());
        std::memset(chunk->Sectors(), 0, size_t(n) * CChunk::kRawSectorSize);
        chunk->SetFilled(n);
        chunk->PopQueue();
        done += n;
    }
}

void CDiscReader::ReadPregap() {
    long pregap = fTrack->GetPauseBeforeTrack();
    while (fPosition < pregap) {
        CChunk* chunk = TakeEmptyChunk();
        long n = SectorsForChunk(pregap - fPosition, 0, chunk);
        chunk->ExpectSectors(fPosition, n, pregap + 1);
        chunk->SetSectorSize(fTrack->GetSectorSize());
        ReadChunk(chunk);
        fPosition += n;
    }
}

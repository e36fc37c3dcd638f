/*
 * Lets the sectorizer write directly into chunks taken from a queue. fBuffer and fCapacity always
 * describe the free rest of the current chunk; a full chunk is passed on and the next one fetched,
 * until the chunk that reaches End().
 */
#include "src/images/sectors/CChunkSectorizer.h"

#include "src/disc/chunks/CChunk.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "src/foundation/threads/LXTimeStamp.h"

CChunkSectorizer::CChunkSectorizer(LXSharedQueue* emptyChunks, short sectorSize)
    : CSectorizer(nullptr, 0, sectorSize), fQueue(emptyChunks) {
    GetNextChunk();
    fCurrentSector = fChunk->FirstSector();
}

void CChunkSectorizer::GetNextChunk() {
    fChunk = static_cast<CChunk*>(fQueue->Next(LXTimeStamp::sForever));
    fBuffer = fChunk->Sectors();
    fCapacity = fChunk->Count();
}

// The buffer argument is ignored because the sectors are already in the chunk.
void CChunkSectorizer::OutputSectors(char*, long count) {
    if (count == 0) return;
    fChunk->SetFilled(fChunk->Filled() + count);
    if (fChunk->Filled() < fChunk->Count()) {
        fBuffer += count * fSectorSize;
        fCapacity -= count;
        return;
    }
    CChunk* full = fChunk;
    // Worked out before PopQueue, after which the chunk is no longer used here. A chunk of 32
    // sectors from 96 with End() at 128 is the last.
    bool last = full->FirstSector() + full->Count() >= full->End();
    fChunk = nullptr;
    fBuffer = nullptr;
    fCapacity = 0;
    full->PopQueue();
    if (!last) GetNextChunk();
}

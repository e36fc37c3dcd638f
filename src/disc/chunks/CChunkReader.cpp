#include "src/disc/chunks/CChunkReader.h"

#include "src/disc/chunks/CChunk.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/foundation/threads/LXSharedQueue.h"

#include <algorithm>

CChunkReader::CChunkReader() : CThread(LXThread::Group::kFreeLevel, nullptr, true, false) {}

CChunkReader::~CChunkReader() {
    if (fOwnsPool) delete fPool;
}

// The reader counts as done however it ends, so that a writer waiting for a
// full pool never waits for ever. CThread shows the failure and makes it the
// thread's error.
void CChunkReader::RunExceptionSafe() {
    fPool->SetReaderDone(false);
    try {
        Read();
    } catch (...) {
        fPool->SetReaderDone(true);
        throw;
    }
    fPool->SetReaderDone(true);
}

void CChunkReader::Read() {
    while (fPosition < fEnd)
        ReadNextChunk();
}

CChunk* CChunkReader::TakeEmptyChunk() {
    LXSharedQueue* empty = fPool->GetEmptyQueue();
    auto* chunk = static_cast<CChunk*>(empty->Next(LXTimeStamp::sForever));
    chunk->PushQueue(empty);
    chunk->PushQueue(fPool->GetFullQueue());
    return chunk;
}

void CChunkReader::ReadNextChunk() {
    CChunk* chunk = TakeEmptyChunk();
    long count = SectorsForChunk(fEnd - fPosition, fWanted, chunk);
    chunk->ExpectSectors(fPosition, count, fEnd);
    ReadChunk(chunk);
    fPosition += count;
}

long CChunkReader::SectorsForChunk(long remaining, long wanted, const CChunk* chunk) {
    long count = remaining;
    if (wanted > 0) count = std::min(count, wanted);
    count = std::min(count, chunk->Capacity() - CDiscChunks::kSpareSectors);
    if (remaining - count == 1 && count > 2) count -= 2;
    return count;
}

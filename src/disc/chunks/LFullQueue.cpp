/*
 * Queues a filled chunk and signals the pool when that chunk reaches the end of its range.
 */
#include "src/disc/chunks/LFullQueue.h"

#include "src/disc/chunks/CChunk.h"
#include "src/disc/chunks/CChunks.h"

void LFullQueue::NextPut(LXLink* link) {
    auto* chunk = static_cast<CChunk*>(link);
    // Worked out before Append, after which another thread may already have taken the chunk.
    bool last = chunk->FirstSector() + chunk->Count() >= chunk->End();
    Append(link);
    if (last && fPool) fPool->SignalLastChunkRead();
}

// The base of the reader threads: takes empty chunks from the pool of the
// write, has a subclass fill them with the next sectors of its range and
// sends them on to the full queue.
#pragma once

#include "src/foundation/threads/CThread.h"

class CChunk;
class CDiscChunks;

class CChunkReader : public CThread {
public:
    // Group 1 (free level), for the default controller, suspended.
    CChunkReader();
    ~CChunkReader() override;

    void RunExceptionSafe() override;
    virtual void Read();
    virtual void ReadChunk(CChunk* chunk) = 0;
    virtual void ReadNextChunk();

    long GetPosition() const { return fPosition; }
    long GetEnd() const { return fEnd; }

    // How many of the remaining sectors the next chunk takes: at most wanted
    // (when above 0) and what the chunk holds, and never so many that a
    // single sector is left for the chunk after it.
    static long SectorsForChunk(long remaining, long wanted, const CChunk* chunk);

protected:
    // An empty chunk from the pool, set to come back to the empty queue after
    // the full one.
    CChunk* TakeEmptyChunk();

    long fPosition = 0;
    long fEnd = 0;
    CDiscChunks* fPool = nullptr;
    bool fOwnsPool = false;
    long fWanted = 0;
};

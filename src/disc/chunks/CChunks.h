// A pool of sector chunks with its two queues: empty chunks wait to be filled,
// filled ones wait for the writer in the order they were completed. The pool
// owns its chunks; they travel between the queues (see CChunk).
#pragma once

#include "base/MacTypes.h"

#include <atomic>

class CChunk;
class LFullQueue;
class LXSemaphore;
class LXSharedQueue;

class CChunks {
public:
    CChunks();
    virtual ~CChunks();
    CChunks(const CChunks&) = delete;
    CChunks& operator=(const CChunks&) = delete;

    virtual void DisposeChunks();
    // count chunks of sectors sectors each, all put on the empty queue; fewer
    // when memory runs out, but never fewer than 2 (-108).
    virtual void AllocateChunks(long sectors, long count);

    // Waits until a chunk holding the last sector of a range reached the full
    // queue; one wait per signal.
    void WaitLastChunkRead();
    void SignalLastChunkRead();

    // Whether the writer may start, with a percentage to show meanwhile.
    bool FullQueueIsFull(long& percent);

    LXSharedQueue* GetEmptyQueue() const { return fEmptyQueue; }
    LXSharedQueue* GetFullQueue() const;
    long GetChunkCount() const { return fChunkCount; }
    long GetSectorsPerChunk() const { return fSectorsPerChunk; }
    CChunk* NthChunk(long index) const { return fChunks[index - 1]; }

    void SetReaderDone(bool done) { fReaderDone = done; }
    bool IsReaderDone() const { return fReaderDone; }

protected:
    void SetSectorsPerChunk(long sectors) { fSectorsPerChunk = sectors; }

private:
    LXSemaphore* fLastChunkRead;
    LXSharedQueue* fEmptyQueue;
    LFullQueue* fFullQueue;
    long fChunkCount = 0;
    CChunk** fChunks = nullptr;
    long fSectorsPerChunk = 0;
    // Read by the writer's thread while the reader's thread sets it.
    std::atomic<bool> fReaderDone{false};
};

#include "src/disc/chunks/CChunks.h"

#include "base/MacErrors.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/chunks/LFullQueue.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSemaphore.h"

#include <algorithm>
#include <new>

CChunks::CChunks()
    : fLastChunkRead(new LXSemaphore), fEmptyQueue(new LXSharedQueue), fFullQueue(new LFullQueue(this)) {}

// The chunks are deleted from the table, not from the queues that may still
// list them.
CChunks::~CChunks() {
    delete fEmptyQueue;
    delete fFullQueue;
    delete fLastChunkRead;
    CChunks::DisposeChunks();
}

void CChunks::DisposeChunks() {
    for (long i = 0; i < fChunkCount; ++i)
        delete fChunks[i];
    delete[] fChunks;
    fChunks = nullptr;
    fChunkCount = 0;
}

void CChunks::AllocateChunks(long sectors, long count) {
    DisposeChunks();
    fChunks = new (std::nothrow) CChunk*[size_t(std::max(count, 0L))]();
    if (!fChunks) LException::Throw(kNilObjectErr);
    fSectorsPerChunk = sectors;
    for (long i = 0; i < count; ++i) {
        auto* chunk = new (std::nothrow) CChunk;
        if (!chunk) break;
        if (!chunk->Allocate(sectors, 0)) {
            delete chunk;
            break;
        }
        fChunks[fChunkCount++] = chunk;
        fEmptyQueue->NextPut(chunk);
    }
    if (fChunkCount < 2) LException::Throw(memFullErr);
}

void CChunks::WaitLastChunkRead() { fLastChunkRead->Wait(LXTimeStamp::sForever); }

void CChunks::SignalLastChunkRead() { fLastChunkRead->Signal(); }

LXSharedQueue* CChunks::GetFullQueue() const { return fFullQueue; }

// While the reader works the writer waits for nine tenths of the pool; once
// it is done, for every chunk that is not empty but the one being written.
bool CChunks::FullQueueIsFull(long& percent) {
    long full = fFullQueue->GetSize();
    if (!fReaderDone) {
        long mark = fChunkCount * 9 / 10 - 1;
        percent = mark > 0 ? std::min(full * 100 / mark, 100L) : 100;
        return full >= mark;
    }
    percent = 100;
    return full >= fChunkCount - fEmptyQueue->GetSize() - 1;
}

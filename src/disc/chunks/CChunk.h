// A buffer of raw sectors travelling between the write pipeline's queues. Each
// chunk carries a small stack of destinations, so that a content filling it on
// another thread can route it through its own queue and still have it arrive
// where the reader meant it to go.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXLink.h"

class LXSharedQueue;

class CChunk : public LXLink {
public:
    static constexpr long kRawSectorSize = 2352;
    static constexpr short kMaxDestinations = 10;

    CChunk() = default;
    CChunk(const CChunk&) = delete;
    CChunk& operator=(const CChunk&) = delete;
    ~CChunk() override;

    // Room for count raw sectors; false when the memory is not there.
    bool Allocate(long count, long options);

    void PushQueue(LXSharedQueue* queue);
    // Sends the chunk to its next destination (see the .cpp).
    void PopQueue();

    void ExpectSectors(long first, long count, long end);
    long FirstSector() const { return fFirstSector; }

    char* Sectors() const { return fSectors; }
    long Capacity() const { return fCapacity; }
    long Filled() const { return fFilled; }
    void SetFilled(long filled) { fFilled = filled; }
    long Count() const { return fCount; }
    long End() const { return fEnd; }
    short SectorSize() const { return fSectorSize; }
    void SetSectorSize(short size) { fSectorSize = size; }
    short Error() const { return fError; }
    void SetError(short error) { fError = error; }
    short Depth() const { return fDepth; }

    // What the consumer does before handing the chunk back to be refilled.
    void Clear();

private:
    LXSharedQueue* fDestinations[kMaxDestinations] = {};
    short fDepth = 0;
    char* fSectors = nullptr;
    long fCapacity = 0;
    long fFilled = 0;
    long fFirstSector = 0;
    long fCount = 0;
    long fEnd = 0;
    short fSectorSize = 0;
    short fError = 0;
};

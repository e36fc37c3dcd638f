// The queue of filled chunks of a pool. The chunk that holds the last sector
// of a range tells the pool, so that the disc reader can wait for a track's
// last chunk before it starts on the next track.
#pragma once

#include "src/foundation/threads/LXSharedQueue.h"

class CChunks;

class LFullQueue : public LXSharedQueue {
public:
    explicit LFullQueue(CChunks* pool) : fPool(pool) {}

    void NextPut(LXLink* link) override;

private:
    CChunks* fPool;
};

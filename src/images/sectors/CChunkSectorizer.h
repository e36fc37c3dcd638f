// A sectorizer that fills the write pipeline's chunks in place: it takes an
// empty chunk from the queue, fills it, passes it on when full and takes the
// next, until the chunk that reaches the end of the stream has gone.
#pragma once

#include "src/images/sectors/CSectorizer.h"

class CChunk;
class LXSharedQueue;

class CChunkSectorizer : public CSectorizer {
public:
    // Waits for the first chunk; numbering starts at its first sector.
    CChunkSectorizer(LXSharedQueue* emptyChunks, short sectorSize);

protected:
    void OutputSectors(char* data, long count) override;
    // Waits without limit for the next empty chunk and works in its data.
    virtual void GetNextChunk();

private:
    LXSharedQueue* fQueue;
    CChunk* fChunk = nullptr;
};

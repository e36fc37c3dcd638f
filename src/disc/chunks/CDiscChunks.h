// The chunk pool of one disc write (or extraction): the write's RAM cache.
// Only one exists at a time, as CDiscChunks::cChunks.
#pragma once

#include "src/disc/chunks/CChunks.h"

class CDisc;
class CTrack;

class CDiscChunks : public CChunks {
public:
    // The spare sectors of every chunk, never filled.
    static constexpr long kSpareSectors = 2;

    // Chunks of the disc's largest buffer, as many as cover bytes.
    CDiscChunks(CDisc* disc, long bytes);
    // count chunks of sectors usable sectors.
    CDiscChunks(long sectors, long count);
    ~CDiscChunks() override;

    long GetBufferSize() const;

    // The pool of a write, sized from the RAM cache preference; the silent
    // failure 1 when it came out too small and the user would not go on.
    static CDiscChunks* CreateDiscChunks(CDisc* disc);
    static bool CheckCacheSize(CDiscChunks* pool, long bytes);

    static short CalculateMaxChunkSize(CTrack* track);
    static short CalculateMaxChunkSize(CDisc* disc);

    static CDiscChunks* cChunks;

private:
    void Allocate(long sectors, long count);
};

// Reads one track into the current pool: for writing track by track, for
// DVDs, and for copying a track's sectors elsewhere.
#pragma once

#include "src/disc/chunks/CChunkReader.h"

class CProgressIndicator;
class CTrack;

class CTrackReader : public CChunkReader {
public:
    // Brings the track's content online and starts a reader on it; with
    // fill, returns once the pool is full enough for the writer. The reader
    // belongs to the default controller.
    static CTrackReader* CreateTrackReader(CTrack* track, CProgressIndicator* progress, bool fill,
                                           long* sectorCount);

    explicit CTrackReader(CTrack* track);

    void ReadChunk(CChunk* chunk) override;
    virtual CTrack* GetTrack() { return fTrack; }

private:
    CTrack* fTrack;
};

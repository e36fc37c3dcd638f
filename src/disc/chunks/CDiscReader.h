// Reads a whole disc in track order for writing it at once: pregaps, the
// tracks' sectors, post-gaps and padding as one stream of chunks.
#pragma once

#include "src/disc/chunks/CChunkReader.h"

class CDisc;
class CProgressIndicator;
class CTrack;

class CDiscReader : public CChunkReader {
public:
    // Starts a reader on the current pool and returns once the pool is full
    // enough for the writer. The reader belongs to the default controller
    // and may be gone by the time the caller looks at it.
    static CDiscReader* CreateDiscReader(CDisc* disc, CProgressIndicator* progress, bool separatePregap);

    CDiscReader(CDisc* disc, bool separatePregap);

    void Read() override;
    void ReadChunk(CChunk* chunk) override;
    virtual CDisc* GetDisc() { return fDisc; }
    virtual void ReadEmptySectors(long count);
    virtual void ReadPregap();

private:
    void ReadTrack(short index);

    CDisc* fDisc;
    CTrack* fTrack = nullptr;
    bool fSeparatePregap;
};

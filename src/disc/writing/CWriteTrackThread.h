// Drains the current pool into a file: the consumer of a track copied to a
// file.
#pragma once

#include "src/foundation/threads/CThread.h"

class CBigFile;
class CProgressIndicator;
class CTrack;

class CWriteTrackThread : public CThread {
public:
    // Group 1 (free level), for the default controller, suspended. The
    // track's size is read here, before its reader runs.
    CWriteTrackThread(CTrack* track, CBigFile* file, CProgressIndicator* progress);

    // Writes each chunk's sectors at the file's mark; a chunk's error ends
    // the copy.
    void RunExceptionSafe() override;

private:
    CTrack* fTrack;
    CBigFile* fFile;
    CProgressIndicator* fProgress;
    long fTotal;
    short fSectorSize;
};

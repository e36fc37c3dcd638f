// Copying one track's sectors into a file, through a pool of its own.
#pragma once

class CBigFile;
class CProgressIndicator;
class CTrack;

class UTrackWriter {
public:
    // The file receives the track's sectors from its mark on. A failed
    // thread ends the copy with the silent failure 1: that thread has
    // already shown its error.
    static void WriteTrack(CTrack& track, CBigFile& file, CProgressIndicator* progress);
    // "Reading ^0" on the indicator, with the track's name.
    static void SetReadingStatus(CTrack& track, CProgressIndicator* progress);
};

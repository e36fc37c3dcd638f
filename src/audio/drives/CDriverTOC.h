// The table of contents of a source drive, read again whenever the disc in
// the drive may have changed.
#pragma once

#include "src/audio/CTOC.h"
#include "src/recording/devices/TDriver.h"

class CDriverTOC : public CTOC {
public:
    explicit CDriverTOC(TDriver& drive);

    // Reads the TOC again when the disc changed; true when it did.
    bool UpdateTOC();
    void GetTOC();
    // The full TOC against the older TOC types, where the drive has them.
    void VerifyTOC6(char* buffer);
    // Builds the table from the older TOC types: the lead-out, the track
    // count and the 5-byte track entries from offset 16 of buffer.
    void ProcessTOC124(long leadOut, short tracks, char* buffer);

    static constexpr long kTOCBufferSize = 4096;

private:
    // The disc's extent as the drive tells it now, without reading the whole TOC.
    long CurrentDiscSize();
    void SplitSessionsByGaps();

    TDriver fDriver;
};

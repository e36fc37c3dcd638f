// Blocks of the disc in the current recorder's drive, 2048 or 2056 bytes a
// block, as the drive delivers them. Every read goes through the current
// recorder (gRecorder), the one path to a drive on this system; with the
// recorder flag the drive is also told the block size at the start.
#pragma once

#include "src/images/readers/CReader.h"

class CCDReader : public CReader {
public:
    CCDReader(bool throughRecorder, long blockSize);

    // The drive delivers either size natively: the size becomes the
    // preferred one too. Others throw -50.
    void SetBlocksize(long size) override;
    bool SupportsBlocksize(long size) override;

protected:
    // A failed read, or no recorder, throws -36.
    void ReadPreferred(long block, long count, char* buffer) override;
};

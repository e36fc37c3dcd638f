// Blocks of an image file of 2048-byte sectors, read straight from the
// (open) file. The base of the readers of other sector formats.
#pragma once

#include "src/images/readers/CReader.h"

class CImageFileReader : public CReader {
public:
    explicit CImageFileReader(CBigFile* file);
    ~CImageFileReader() override;

    bool SupportsBlocksize(long size) override;
    // With the flag set, the reader deletes the file object when it goes.
    void SetOwnsFile(bool owns) { fOwnsFile = owns; }

protected:
    void ReadPreferred(long block, long count, char* buffer) override;
    // The sector of the given size at block × size into the work buffer.
    void ReadSectorToWork(long block, long sectorSize);

    CBigFile* fFile = nullptr;
    bool fOwnsFile = false;
    bool fScrambled = false;
};

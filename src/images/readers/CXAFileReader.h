// Blocks of an image file of 2056-byte sectors (8-byte subheader, then the
// 2048 user bytes): whole sectors, or their user bytes alone.
#pragma once

#include "src/images/readers/CImageFileReader.h"

class CXAFileReader : public CImageFileReader {
public:
    explicit CXAFileReader(CBigFile* file);

    bool SupportsBlocksize(long size) override;

protected:
    void ReadPreferred(long block, long count, char* buffer) override;
};

// Blocks of an image file of raw 2352-byte Mode 2 sectors, possibly
// scrambled: whole raw sectors as stored, or (descrambled) the 2056 bytes
// from the subheader on, or the 2048 user bytes.
#pragma once

#include "src/images/readers/CXAFileReader.h"

class C2352FileReader : public CXAFileReader {
public:
    explicit C2352FileReader(CBigFile* file);

    bool SupportsBlocksize(long size) override;
    void SetIsScrambled(unsigned char scrambled) override;

protected:
    void ReadPreferred(long block, long count, char* buffer) override;
};

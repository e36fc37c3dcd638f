// The 2048 user bytes of each sector of an image file of raw 2352-byte
// Mode 1 sectors, descrambled when the file is scrambled.
#pragma once

#include "src/images/readers/CImageFileReader.h"

class C2352Mode1Reader : public CImageFileReader {
public:
    // Throws -50 when the file is no raw Mode 1 image.
    explicit C2352Mode1Reader(CBigFile* file);

    // A whole number (at least one) of 2352-byte sectors whose first sector,
    // as stored or descrambled, has a sync word and mode byte 1. scrambled
    // (when given) tells whether the first sector needed descrambling.
    static bool Is2352Mode1Image(CBigFile* file, bool* scrambled);

protected:
    void ReadPreferred(long block, long count, char* buffer) override;
};

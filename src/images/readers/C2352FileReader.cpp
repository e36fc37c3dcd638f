/*
 * Reads Mode 2 images in three block sizes from the same 2352-byte sectors. A full-size read goes
 * straight to the file and leaves scrambled data as it is; smaller sizes pass through the work
 * buffer, where each sector is descrambled if needed and cut down.
 */
#include "src/images/readers/C2352FileReader.h"

#include "src/contents/ScrambleBlock.h"

#include <cstring>

C2352FileReader::C2352FileReader(CBigFile* file) : CXAFileReader(file) {
    fBlockSize = fPreferredBlockSize = 2352;
}

bool C2352FileReader::SupportsBlocksize(long size) {
    return size == 2048 || size == 2056 || size == 2352;
}

void C2352FileReader::SetIsScrambled(unsigned char scrambled) {
    fScrambled = scrambled != 0;
}

void C2352FileReader::ReadPreferred(long block, long count, char* buffer) {
    if (fBlockSize == 2352) return CImageFileReader::ReadPreferred(block, count, buffer);
    // Both cuts end at byte 2072 of the sector: 16 + 2056 with the subheader, 24 + 2048 without
    // it.
    const long from = fBlockSize == 2056 ? 16 : 24;
    for (long i = 0; i < count; ++i, buffer += fBlockSize) {
        ReadSectorToWork(block + i, 2352);
        if (fScrambled) ScrambleBlock(fWorkBuffer);
        std::memmove(buffer, fWorkBuffer + from, fBlockSize);
    }
}

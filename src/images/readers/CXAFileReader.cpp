/*
 * Serves 2056-byte sectors whole, straight from the file, or strips each one through the work
 * buffer.
 */
#include "src/images/readers/CXAFileReader.h"

#include <cstring>

CXAFileReader::CXAFileReader(CBigFile* file) : CImageFileReader(file) {
    fBlockSize = fPreferredBlockSize = 2056;
}

bool CXAFileReader::SupportsBlocksize(long size) {
    return size == 2048 || size == 2056;
}

void CXAFileReader::ReadPreferred(long block, long count, char* buffer) {
    if (fBlockSize == 2056) return CImageFileReader::ReadPreferred(block, count, buffer);
    for (long i = 0; i < count; ++i, buffer += 2048) {
        ReadSectorToWork(block + i, 2056);
        // Skips the 8-byte subheader; the user data is bytes 8 to 2055.
        std::memmove(buffer, fWorkBuffer + 8, 2048);
    }
}

/*
 * Turns block numbers into file offsets, for whole runs or for one sector into the work buffer.
 */
#include "src/images/readers/CImageFileReader.h"

#include "src/foundation/files/CBigFile.h"

CImageFileReader::CImageFileReader(CBigFile* file) : fFile(file) {}

CImageFileReader::~CImageFileReader() {
    if (fOwnsFile) delete fFile;
}

bool CImageFileReader::SupportsBlocksize(long size) {
    return size == 2048;
}

void CImageFileReader::ReadPreferred(long block, long count, char* buffer) {
    // Multiplied as Int64 because large images pass the 32-bit range: block 1,100,000 × 2048 is
    // 2,252,800,000.
    fFile->Read(buffer, count * fBlockSize, Int64(block) * Int64(fBlockSize));
}

void CImageFileReader::ReadSectorToWork(long block, long sectorSize) {
    fFile->Read(fWorkBuffer, sectorSize, Int64(block) * Int64(sectorSize));
}

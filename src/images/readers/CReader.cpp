/*
 * Chooses a reader for an image file and holds what the readers share: block size, pregap and work
 * buffer. The public reads add the pregap and end in the subclass's ReadPreferred, which delivers
 * blocks of fBlockSize. Read512 and the sector-converting readers use the same work buffer, so one
 * reader must not serve two threads at once.
 */
#include "src/images/readers/CReader.h"

#include "base/MacErrors.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/images/readers/C2352FileReader.h"
#include "src/images/readers/C2352Mode1Reader.h"
#include "src/images/readers/CCompressedImageReader.h"
#include "src/images/readers/CXAFileReader.h"

#include <cstring>
#include <new>

CReader* CReader::CreateFileReader(CBigFile* file, short sectorSize) {
    // What the file contains goes before sectorSize: a compressed image gets its 2048-byte reader
    // even when 2352 was asked for. The Mode 1 test reads from file, so it has to be open already.
    if (CCompressedImageReader::IsCompressedImage(file, nullptr)) return new CCompressedImageReader(*file);
    if (C2352Mode1Reader::Is2352Mode1Image(file, nullptr)) return new C2352Mode1Reader(file);
    switch (sectorSize) {
    case 2048:
        return new CImageFileReader(file);
    case 2056:
        return new CXAFileReader(file);
    case 2352:
        return new C2352FileReader(file);
    default:
        Fail(paramErr);
    }
}

CReader::CReader() {
    // The nothrow form lets a lack of memory surface as the program's own exception instead of
    // std::bad_alloc.
    fWorkBuffer = new (std::nothrow) char[kWorkBufferSize]();
    if (!fWorkBuffer) LException::Throw(kNilObjectErr);
}

CReader::~CReader() {
    delete[] fWorkBuffer;
}

// The block is read into the work buffer itself, so the readers that pick the
// user data out of a larger sector move it within that buffer (memmove).
void CReader::Read512(long sector512, char* buffer) {
    // For example, sector 7 is the last quarter of block 1, at offset 1536.
    ReadBlock(sector512 / 4, fWorkBuffer);
    std::memcpy(buffer, fWorkBuffer + (sector512 % 4) * 512, 512);
}

void CReader::ReadBlock(long block, char* buffer) {
    ReadPreferred(block + fPregap, 1, buffer);
}

void CReader::ReadBlocks(long block, long count, char* buffer) {
    if (fBlockSize == fPreferredBlockSize) return ReadPreferred(block + fPregap, count, buffer);
    for (long i = 0; i < count; ++i, buffer += fBlockSize)
        ReadPreferred(block + fPregap + i, 1, buffer);
}

void CReader::SetBlocksize(long size) {
    if (!SupportsBlocksize(size)) Fail(paramErr);
    // The preferred size stays as it was, and that difference is what makes ReadBlocks go block by
    // block.
    fBlockSize = size;
}

void CReader::SetPregap(long pregap) {
    fPregap = pregap;
}

bool CReader::SupportsBlocksize(long size) {
    return size == fPreferredBlockSize;
}

long CReader::GetPreferredBlocksize() {
    return fPreferredBlockSize;
}

// Does nothing by default, so callers may set the flag on any reader; C2352FileReader overrides
// it.
void CReader::SetIsScrambled(unsigned char) {}

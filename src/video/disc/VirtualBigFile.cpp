/*
 * Serves a file's bytes from a fixed offset on; it knows no length, so the reader must stop at the
 * piece's end.
 */
#include "src/video/disc/VirtualBigFile.h"

#include "src/foundation/files/CBigFile.h"

VirtualBigFile::VirtualBigFile(const TFSSpec& file, SInt64 offset)
    : fFile(std::make_unique<CBigFile>(file, true)), fOffset(offset) {}

VirtualBigFile::~VirtualBigFile() {
    // An exception must not leave the destructor, so a failed close is dropped.
    try {
        if (fFile->IsOpen()) fFile->Close();
    } catch (...) {
    }
}

void VirtualBigFile::Open() {
    if (!fFile->IsOpen()) fFile->Open(fsRdPerm);
    // Opening again starts the piece over, even if the file was still open.
    fFile->SetMark(fOffset);
}

void VirtualBigFile::Read(void* buffer, long count) { fFile->ReadSome(buffer, count); }

void VirtualBigFile::Close() {
    if (fFile->IsOpen()) fFile->Close();
}

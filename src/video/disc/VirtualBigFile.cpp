#include "src/video/disc/VirtualBigFile.h"

#include "src/foundation/files/CBigFile.h"

VirtualBigFile::VirtualBigFile(const TFSSpec& file) : fFile(std::make_unique<CBigFile>(file, true)) {}

VirtualBigFile::~VirtualBigFile() = default;

void VirtualBigFile::Open() {
    if (!fFile->IsOpen()) fFile->Open(fsRdPerm);
    fFile->SetMark(Int64(0));
}

void VirtualBigFile::Read(void* buffer, long count) { fFile->ReadSome(buffer, count); }

void VirtualBigFile::Close() {
    if (fFile->IsOpen()) fFile->Close();
}

/*
 * Serves media reads by passing them to one owned CVOBFile, opened with permission 1 (read-only).
 * Open and Close test the current state first, so repeating either call has no effect.
 */
#include "src/media/readers/CMediaReaderRegularFile.h"

CMediaReaderRegularFile::CMediaReaderRegularFile(const TFSSpec& spec)
    : fFile(std::make_unique<CVOBFile>(spec, Int64(kSegmentSize))) {}

CMediaReaderRegularFile::~CMediaReaderRegularFile() {
    try {
        Close();
    } catch (...) {
    }
}

TCFString CMediaReaderRegularFile::GetName() { return fFile->GetName(); }

// Also works on a closed file: it is opened just for the query and closed again on both the normal
// and the throwing path.
Int64 CMediaReaderRegularFile::GetLength() {
    if (fFile->IsOpen()) return fFile->GetLength();
    fFile->Open(1);
    Int64 length;
    try {
        length = fFile->GetLength();
    } catch (...) {
        fFile->Close();
        throw;
    }
    fFile->Close();
    return length;
}

void CMediaReaderRegularFile::Open() {
    if (!fFile->IsOpen()) fFile->Open(1);
}

void CMediaReaderRegularFile::Close() {
    if (fFile->IsOpen()) fFile->Close();
}

void CMediaReaderRegularFile::SetMark(Int64 mark) { fFile->SetMark(mark); }

Int64 CMediaReaderRegularFile::GetMark() { return fFile->GetMark(); }

long CMediaReaderRegularFile::Read(void* buffer, long count, Int64 offset) {
    SetMark(offset);
    // ReadSome reports no byte count; a segmented file throws when it runs short, so count is
    // returned as asked.
    fFile->ReadSome(buffer, count);
    return count;
}

long CMediaReaderRegularFile::ReadSome(void* buffer, long count) {
    fFile->ReadSome(buffer, count);
    return count;
}

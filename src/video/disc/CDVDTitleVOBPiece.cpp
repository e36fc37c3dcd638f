/*
 * Turns the consecutive reads of one file into absolute reads of the shared title stream, which
 * stops when the file that reaches its end is closed.
 */
#include "src/video/disc/CDVDTitleVOBPiece.h"

#include "src/video/disc/CDVDTitleStream.h"

void CDVDTitleVOBPiece::Read(void* buffer, long count) {
    fStream->Read(buffer, count, fOffset + fAt);
    fAt += count;
}

void CDVDTitleVOBPiece::Close() {
    if (fOffset + fLength >= fStream->GetLength()) fStream->Stop();
}

/*
 * Each batch of finished sectors is appended at the running byte count, which advances by the same
 * amount when there is no destination.
 */
#include "src/images/sectors/CMemSectorizer.h"

#include <cstring>

CMemSectorizer::CMemSectorizer(char* destination, char* buffer, long capacity, short sectorSize)
    : CSectorizer(buffer, capacity, sectorSize), fDestination(destination) {}

void CMemSectorizer::OutputSectors(char* data, long count) {
    long bytes = count * fSectorSize;
    if (fDestination) std::memmove(fDestination + fBytesOutput, data, size_t(bytes));
    fBytesOutput += bytes;
}

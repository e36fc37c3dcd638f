#include "src/disc/chunks/CChunk.h"

#include "src/foundation/threads/LXSharedQueue.h"

#include <new>

CChunk::~CChunk() { delete[] fSectors; }

bool CChunk::Allocate(long count, long /*options*/) {
    delete[] fSectors;
    fSectors = nullptr;
    fCapacity = 0;
    if (count <= 0) return false;
    fSectors = new (std::nothrow) char[size_t(count) * kRawSectorSize];
    if (!fSectors) return false;
    fCapacity = count;
    return true;
}

// A full stack is a fault of the caller; the chunk refuses the extra entry
// rather than write past its stack.
void CChunk::PushQueue(LXSharedQueue* queue) {
    if (fDepth < kMaxDestinations) fDestinations[fDepth++] = queue;
}

// A null entry above others means "back to where the chunk started": the
// bottom entry receives it and the stack is emptied.
void CChunk::PopQueue() {
    if (fDepth == 0) return;
    LXSharedQueue* next = fDestinations[--fDepth];
    if (!next && fDepth > 0) {
        next = fDestinations[0];
        fDepth = 0;
    }
    if (next) next->NextPut(this);
}

void CChunk::ExpectSectors(long first, long count, long end) {
    fFirstSector = first;
    fCount = count;
    fEnd = end;
    fError = 0;
}

void CChunk::Clear() {
    fFilled = 0;
    fFirstSector = 0;
    fCount = 0;
    fError = 0;
}

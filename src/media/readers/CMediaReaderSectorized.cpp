/*
 * Maps byte offsets onto sector payloads and copies them out of a sector buffer. Read walks sector
 * by sector, CheckSectorBuffer decides whether the buffer still covers the wanted sector, and the
 * subclass's RefillSectors loads a new run when it does not.
 */
#include "src/media/readers/CMediaReaderSectorized.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>

CMediaReaderSectorized::CMediaReaderSectorized(const TFSSpec& spec) : fSpec(spec) {
    try {
        fSectors.assign(size_t(kRawSize) * kBufferSectors, 0);
    } catch (const std::bad_alloc&) {
        LException::Throw('nilP');
    }
}

long CMediaReaderSectorized::Read(void* buffer, long count, Int64 offset) {
    if (count < 0) LException::Throw(paramErr);
    fMark = offset.Value();
    if (fMark < 0) LException::Throw(eofErr);
    auto* out = static_cast<unsigned char*>(buffer);
    long left = count;
    while (left > 0) {
        // With 2324-byte payloads, offset 5000 falls in sector 2 at position 352.
        const SInt64 sector = fMark / fPayloadSize;
        const long position = long(fMark - sector * fPayloadSize);
        if (sector >= fSectorCount) LException::Throw(eofErr);
        CheckSectorBuffer(UInt32(sector));
        const long part = std::min<long>(left, long(fPayloadSize) - position);
        std::memcpy(out, fSectors.data() + (sector - fFirstSector) * fRawSize + fPayloadOffset + position, size_t(part));
        // The mark moves with each part, so after an eofErr midway it stands just behind the last
        // byte copied.
        fMark += part;
        out += part;
        left -= part;
    }
    return count;
}

void CMediaReaderSectorized::CheckSectorBuffer(UInt32 sector) {
    if (fBufferCount > 0 && fFirstSector >= 0 && sector >= UInt32(fFirstSector) &&
        sector < UInt32(fFirstSector) + fBufferCount)
        return;
    if (sector >= fSectorCount) LException::Throw(eofErr);
    fBufferCount = std::min<UInt32>(fSectorCount - sector, fBufferCapacity);
    // Marked empty until the refill returns: if RefillSectors throws, the next call loads again
    // instead of using a half-filled buffer.
    fFirstSector = -1;
    RefillSectors(sector);
    fFirstSector = SInt32(sector);
}

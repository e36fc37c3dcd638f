/*
 * Serves reads from pushed-back bytes first and from ReadData after them; fHeldStart marks how
 * much of fHeld has already gone out.
 */
#include "src/media/streams/CMuxerDataStream.h"

#include <algorithm>
#include <cstring>

CMuxerDataStream::CMuxerDataStream(long capacity) : fCapacity(capacity > 0 ? capacity : 1) {
    fHeld.reserve(static_cast<size_t>(fCapacity));
}

long CMuxerDataStream::GetData(void* buffer, long& count) {
    auto* out = static_cast<unsigned char*>(buffer);
    long wanted = count > 0 ? count : 0;
    long fromHeld = std::min<long>(wanted, static_cast<long>(fHeld.size() - fHeldStart));
    if (fromHeld > 0) {
        std::memcpy(out, fHeld.data() + fHeldStart, static_cast<size_t>(fromHeld));
        fHeldStart += static_cast<size_t>(fromHeld);
        if (fHeldStart == fHeld.size()) {
            fHeld.clear();
            fHeldStart = 0;
        }
    }
    count = fromHeld;
    if (fromHeld == wanted) return 0;
    // New data is limited to fCapacity per call, so a read can come up short: 5000 wanted with
    // 1000 held and a capacity of 2048 gives at most 3048.
    long more = std::min(wanted - fromHeld, fCapacity);
    long result = ReadData(out + fromHeld, more);
    if (more > 0) count += more;
    return result;
}

// Returned bytes come out before those still held: they were read before them.
void CMuxerDataStream::UngetData(const void* bytes, long count) {
    if (count <= 0) return;
    const auto* in = static_cast<const unsigned char*>(bytes);
    size_t n = static_cast<size_t>(count);
    // Reuses the space of delivered bytes: with 6 gone, returning 4 moves the start back to 2.
    if (fHeldStart >= n) {
        fHeldStart -= n;
        std::memcpy(fHeld.data() + fHeldStart, in, n);
        return;
    }
    fHeld.insert(fHeld.begin() + static_cast<std::ptrdiff_t>(fHeldStart), in, in + count);
}

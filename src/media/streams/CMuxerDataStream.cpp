#include "src/media/streams/CMuxerDataStream.h"

#include <algorithm>
#include <cstring>

CMuxerDataStream::CMuxerDataStream(long capacity) : fCapacity(capacity > 0 ? capacity : 1) {
    fHeld.reserve(static_cast<size_t>(fCapacity));
}

long CMuxerDataStream::GetData(void* buffer, long& count) {
    auto* out = static_cast<unsigned char*>(buffer);
    long wanted = count > 0 ? count : 0;
    long fromHeld = std::min<long>(wanted, static_cast<long>(fHeld.size()));
    if (fromHeld > 0) {
        std::memcpy(out, fHeld.data(), static_cast<size_t>(fromHeld));
        fHeld.erase(fHeld.begin(), fHeld.begin() + fromHeld);
    }
    count = fromHeld;
    if (fromHeld == wanted) return 0;
    long more = std::min(wanted - fromHeld, fCapacity);
    long result = ReadData(out + fromHeld, more);
    if (more > 0) count += more;
    return result;
}

void CMuxerDataStream::UngetData(const void* bytes, long count) {
    if (count <= 0) return;
    const auto* in = static_cast<const unsigned char*>(bytes);
    fHeld.insert(fHeld.end(), in, in + count);
}

/*
 * Builds the chunk pool for writing a disc, sized from the RAM cache preference and the largest
 * buffer any track asks for. CreateDiscChunks makes the pool, compares what was obtained with what
 * was requested and hands ownership to the caller. The newest pool is also reachable through
 * cChunks until it is destroyed.
 */
#include "src/disc/chunks/CDiscChunks.h"

#include "base/MacErrors.h"
#include "src/foundation/system/CPreferences.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/Int64.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/UFormatting.h"
#include "src/foundation/messages/UMessenger.h"

#include <algorithm>
#include <memory>

namespace {
constexpr short kSmallCacheAlert = 523;
}

CDiscChunks* CDiscChunks::cChunks = nullptr;

// A disc whose tracks ask for no sectors at all cannot be cut into chunks.
CDiscChunks::CDiscChunks(CDisc* disc, long bytes) {
    long sectors = CalculateMaxChunkSize(disc);
    if (sectors <= 0) LException::Throw(paramErr);
    // Both divisions round up: 1,000,000 bytes need 426 raw sectors, which at 100 sectors a chunk
    // makes 5 chunks.
    long rawSectors = (bytes + CChunk::kRawSectorSize - 1) / CChunk::kRawSectorSize;
    Allocate(sectors, (rawSectors + sectors - 1) / sectors);
}

CDiscChunks::CDiscChunks(long sectors, long count) { Allocate(sectors, count); }

CDiscChunks::~CDiscChunks() {
    // An older pool must not clear the pointer when a newer one has taken its place.
    if (cChunks == this) cChunks = nullptr;
}

void CDiscChunks::Allocate(long sectors, long count) {
    AllocateChunks(sectors + kSpareSectors, count);
    // AllocateChunks has just recorded the size with the spare sectors, so this must follow it;
    // GetBufferSize then counts usable sectors only.
    SetSectorsPerChunk(sectors);
    cChunks = this;
}

long CDiscChunks::GetBufferSize() const { return GetSectorsPerChunk() * GetChunkCount() * CChunk::kRawSectorSize; }

// Without preferences the size is 0, which gives a count of 0 and makes AllocateChunks throw
// memFullErr. If the user declines a small cache, the unique_ptr frees the pool.
CDiscChunks* CDiscChunks::CreateDiscChunks(CDisc* disc) {
    long bytes = gPrefs ? gPrefs->GetRamCacheSize() : 0;
    auto pool = std::make_unique<CDiscChunks>(disc, bytes);
    if (!CheckCacheSize(pool.get(), bytes)) LException::Throw(1);
    return pool.release();
}

// Less than four fifths of the cache asked for: the user decides.
bool CDiscChunks::CheckCacheSize(CDiscChunks* pool, long bytes) {
    // This can fall short of the request because AllocateChunks stops quietly when memory runs
    // out, provided it got two chunks.
    long obtained = pool->GetBufferSize();
    if (obtained >= 8 * bytes / 10) return true;
    UMessenger::ParamText(BytesToSmartMBString(Int64(bytes), false), BytesToSmartMBString(Int64(obtained), false),
                          TCFString(), TCFString());
    return UMessenger::PresentAlert(kSmallCacheAlert, 2) == 1;
}

short CDiscChunks::CalculateMaxChunkSize(CTrack* track) { return static_cast<short>(track->GetNumSectorsInBuffer()); }

// A disc without tracks gives 0, which the constructor turns into paramErr.
short CDiscChunks::CalculateMaxChunkSize(CDisc* disc) {
    short largest = 0;
    for (short i = 1; i <= disc->GetNumTracks(); ++i)
        largest = std::max(largest, CalculateMaxChunkSize(disc->NthTrack(i)));
    return largest;
}

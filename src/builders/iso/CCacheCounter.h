// Which forks go into the hard-disk cache before writing: every fork no
// larger than the caller's limit; beyond it, small forks only while the last
// ten forks considered were small and the cache took few of them.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"

struct tISONode;

class CCacheCounter {
public:
    static constexpr int kWindow = 10;
    static constexpr UInt32 kMaxWindowBytes = 163840;
    static constexpr UInt32 kMaxItemBytes = 16384;
    static constexpr UInt32 kMaxCachedBytes = 81920;

    // Remembers one fork considered, in place of the oldest of the ten.
    void AddItem(Int64 size, unsigned char cached);
    // Whether a fork larger than the caller's limit is cached anyway.
    bool CacheNextItem(Int64 size) const;
    // Whether the next fork is cached: always up to the limit, beyond it as
    // CacheNextItem says; the fork is remembered either way.
    bool Take(Int64 size, long limit);

private:
    UInt32 fSizes[kWindow] = {};
    UInt8 fCached[kWindow] = {};
    UInt32 fTotal = 0;
    UInt32 fCachedTotal = 0;
    short fPosition = 0;
};

// An entry whose forks can be copied into the cache: one with a file
// reference that is neither common data, a memory file nor a virtual file.
bool NodeCanBeCached(const tISONode& node);

/*
 * Decides fork by fork what goes into the cache, from running totals over a ring of the last ten
 * forks; Take judges first and records afterwards.
 */
#include "src/builders/iso/CCacheCounter.h"

#include "src/builders/iso/tISONode.h"

void CCacheCounter::AddItem(Int64 size, unsigned char cached) {
    // The slot's old fork must leave both totals before it is overwritten, or they would drift
    // from the ring.
    fTotal -= fSizes[fPosition];
    if (fCached[fPosition]) fCachedTotal -= fSizes[fPosition];
    fSizes[fPosition] = size.Lo32();
    fCached[fPosition] = cached ? 1 : 0;
    fTotal += fSizes[fPosition];
    if (cached) fCachedTotal += fSizes[fPosition];
    fPosition = short((fPosition + 1) % kWindow);
}

bool CCacheCounter::CacheNextItem(Int64 size) const {
    // The limit equals ten forks of 16384 bytes.
    if (fTotal > kMaxWindowBytes) return false;
    if (size > Int64(kMaxItemBytes)) return false;
    return fCachedTotal <= kMaxCachedBytes;
}

bool CCacheCounter::Take(Int64 size, long limit) {
    bool taken = size <= Int64(limit) || CacheNextItem(size);
    AddItem(size, taken ? 1 : 0);
    return taken;
}

bool NodeCanBeCached(const tISONode& node) {
    if (!(node.flagsC & kISONodeFileReference)) return false;
    if (node.flagsC & (kISONodeCommonData | kISONodeMemoryFile)) return false;
    return !(node.flagsA & kISONodeVirtualFile);
}

/*
 * Passes every call on to the cache object that CDiskCache::cDiskCache points to. The pointer is
 * read afresh on each call, so nothing here holds on to a cache between calls.
 */
#include "src/images/UDiskCache.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/images/CDiskCache.h"

long UDiskCache::CacheFork(FSSpec& file, long length, unsigned char resourceFork) {
    CDiskCache* cache = CDiskCache::cDiskCache;
    return cache ? cache->CacheFork(file, length, resourceFork) : 0;
}

char* UDiskCache::GetCachedItem(long index, long length) {
    CDiskCache* cache = CDiskCache::cDiskCache;
    // A missing cache ends in an exception here, unlike the 0 of CacheFork and GetMaxItemSize, so
    // this error needs its own handling by callers.
    if (!cache) LException::Throw(paramErr);
    return cache->GetCachedItem(index, length);
}

void UDiskCache::Allocate(long bytes, long items) {
    if (CDiskCache* cache = CDiskCache::cDiskCache) cache->Allocate(Int64(bytes), items);
}

void UDiskCache::Flush() {
    if (CDiskCache* cache = CDiskCache::cDiskCache) cache->Flush();
}

long UDiskCache::GetMaxItemSize() {
    CDiskCache* cache = CDiskCache::cDiskCache;
    return cache ? cache->GetMaxItemSize() : 0;
}

bool UDiskCache::SetReadAhead(CForkReadAhead* readAhead) {
    CDiskCache* cache = CDiskCache::cDiskCache;
    if (cache) cache->SetReadAhead(readAhead);
    return cache != nullptr;
}

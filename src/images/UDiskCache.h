// The current hard-disk cache as the track contents and builders reach it:
// each call forwards to CDiskCache::cDiskCache and does nothing (or answers
// 0) without one.
#pragma once

#include "base/MacTypes.h"

class CForkReadAhead;
struct FSSpec;

class UDiskCache {
public:
    // 0 without a cache.
    static long CacheFork(FSSpec& file, long length, unsigned char resourceFork);
    // -50 without a cache.
    static char* GetCachedItem(long index, long length);
    static void Allocate(long bytes, long items);
    static void Flush();
    // 0 without a cache.
    static long GetMaxItemSize();
    // Whether there is a cache that took the read-ahead (see
    // CDiskCache::SetReadAhead); null detaches it.
    static bool SetReadAhead(CForkReadAhead* readAhead);
};

// Filling the write's caches before the recorder starts: the hard-disk cache
// (the small items of the disc's file-system tracks, copied once into a
// scratch file) and the RAM cache (the chunk pool, filled until the writer
// may take from it).
#pragma once

class CDisc;
class CProgressIndicator;

class UCacheSupport {
public:
    // True while a cache is being filled.
    static bool IsCaching();
    // The bytes and items that the tracks needing the hard-disk cache put
    // into it, for items up to the current cache's largest.
    static void CalculateHardDiskCacheSize(CDisc* disc, long* bytes, long* items);
    // Copies the items into the current hard-disk cache; nothing without one.
    static void CacheDisc(CDisc* disc, CProgressIndicator* progress);
    // Yields until the current pool reports full enough, showing how far it
    // got; the silent failure 1 when the user cancels.
    static void FillRAMCache(CProgressIndicator* progress);

    static void SetCachingStatus(CProgressIndicator* progress);
    static void SetCachingStatus(CProgressIndicator* progress, long bytes, long items);
    static void SetCachingStatus(CProgressIndicator* progress, long percent);
};

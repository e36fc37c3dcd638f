// The hard-disk cache of a write: the bytes of small items (forks of files
// that would be slow to read while the recorder runs) copied once, back to
// back, into one scratch file before recording, and read back from there by
// the builders during the write. The file is first appended to, a whole
// segment at a time, then read a segment at a time; one segment buffer
// serves both phases.
//
// The constructor makes the cache the current one (cDiskCache); whoever made
// it owns it. Items are read one at a time: GetCachedItem's buffer is shared.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"

#include <memory>

class CBBArray;
class CBigFile;
class CForkReadAhead;
class CReadAheadFork;
struct FSSpec;

class CDiskCache {
public:
    // The current cache; null when the write needs none.
    static CDiskCache* cDiskCache;

    // Cache files begin with this; a file of that name that no running copy
    // holds is a leftover.
    static constexpr const char* kFilePrefix = "kavor-cache-";

    // A new, empty scratch file on the volume. Failures are thrown.
    CDiskCache(short volume, long segmentSize, long maxItemSize);
    virtual ~CDiskCache();
    CDiskCache(const CDiskCache&) = delete;
    CDiskCache& operator=(const CDiskCache&) = delete;

    // Reserves bytes (rounded up to whole segments) in the file without
    // lengthening it, and room for items entries. A full volume is told to
    // the user and thrown as the silent code 1.
    virtual void Allocate(Int64 bytes, long items);
    // Appends the segment buffer, when it holds anything, as a whole segment.
    virtual void Flush();
    // Copies the fork, which must be length bytes long (-36 otherwise), into
    // the cache and answers the item's index. A failure is told to the user
    // and thrown as the silent code 1.
    // A fork the read-ahead holds (planned with the same length) is taken
    // from there, already open or read.
    virtual long CacheFork(FSSpec& file, long length, unsigned char resourceFork);
    // The first length bytes of an open file; answers the item's index.
    virtual long CacheFile(CBigFile& file, long length);
    virtual long CacheItem(char* data, long length);
    // The item's bytes, valid until the next call; -50 when the index is not
    // an item's or the length is not the item's.
    virtual char* GetCachedItem(long index, long length);
    virtual void LoadSegment(long segment);

    // The forks CacheFork will be asked for, read ahead of their turn; null
    // ends that. The caller keeps it alive meanwhile.
    void SetReadAhead(CForkReadAhead* readAhead) { fReadAhead = readAhead; }

    long GetMaxItemSize() const { return fMaxItemSize; }
    long GetNumItems() const;
    // The scratch file as the file system names it (for tests and reports).
    CBigFile& GetFile() { return *fFile; }

    // Deletes the leftovers of runs that ended without deleting their cache.
    static long RemoveStaleCacheFiles(short volume);

private:
    struct tCacheEntry {
        UInt32 offset;
        UInt32 length;
    };

    void CreateCacheFile();
    void DeleteCacheFile();
    std::unique_ptr<CReadAheadFork> OpenFork(const FSSpec& file, bool resourceFork, long length);
    long CacheOpenFork(CReadAheadFork& fork, long length);
    long AddItem(long length, const void* bytes);
    void Append(const char* bytes, long length);
    void ReportNoRoom(Int64 bytes);

    short fVolume;
    long fSegmentSize;
    long fMaxItemSize;
    long fBytesInSegment = 0;
    long fLoadedSegment = -1;
    // Bytes of whole segments written so far: where the next one goes.
    Int64 fAppended = 0;
    std::unique_ptr<char[]> fSegment;
    std::unique_ptr<char[]> fItem;
    std::unique_ptr<CBigFile> fFile;
    std::unique_ptr<CBBArray> fItems;
    SInt32 fHold = -1;
    CForkReadAhead* fReadAhead = nullptr;
};

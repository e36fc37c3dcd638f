// The hard-disk cache of a write: which forks of the tree's files are copied
// there before recording, so that slow small reads do not starve the
// recorder; and files read into memory.
#include "src/builders/iso/CISOBuilder.h"

#include "files/catalog/FSTreePass.h"

#include "src/builders/CCachingSlices.h"
#include "src/builders/iso/CCacheCounter.h"
#include "src/builders/iso/CISOCacheReadPlan.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/images/UDiskCache.h"
#include "src/images/sectors/CForkReadAhead.h"

#include <optional>

namespace {

// The cache's read-ahead for the length of one caching.
class StCacheReadAhead {
public:
    StCacheReadAhead(CISOLayout& layout, long itemLimit, bool withResourceForks)
        : fPlan(layout, itemLimit, withResourceForks) {
        fReadAhead.emplace(nullptr, fPlan);
        if (!UDiskCache::SetReadAhead(&*fReadAhead)) fReadAhead.reset();
    }
    ~StCacheReadAhead() {
        if (fReadAhead) UDiskCache::SetReadAhead(nullptr);
    }
    StCacheReadAhead(const StCacheReadAhead&) = delete;
    StCacheReadAhead& operator=(const StCacheReadAhead&) = delete;

private:
    CISOCacheReadPlan fPlan;
    std::optional<CForkReadAhead> fReadAhead;
};

} // namespace

void CISOBuilder::DoDiskCache(long itemLimit, unsigned char calculateOnly, long* bytes, long* items) {
    Int64 total = 0;
    long count = 0;
    const bool withResourceForks = fPrivate->fUseAppleExtensions != 0;
    CCacheCounter counter;
    CCachingSlices slices(fProgress);
    // Opening each file finds it once, not once for every step of the way.
    FSTreePass pass;
    CISOLayout* layout = fPrivate->fLayout;
    // Small files are opened and read on workers while earlier ones go into
    // the cache: one look and one read a file, several at a time.
    std::optional<StCacheReadAhead> readAhead;
    if (!calculateOnly && layout && UDiskCache::GetMaxItemSize() > 0)
        readAhead.emplace(*layout, itemLimit, withResourceForks);
    for (long i = 1; layout && i <= layout->GetNumItems(); ++i) {
        tLayoutInfo item = *layout->GetItemPtr(i);
        if (item.dirID == 0) continue; // padding
        CISODir* dir = CISODir::ID2Dir(item.dirID);
        tISONode* found = dir ? dir->GetNodePtr(item.entry) : nullptr;
        if (!found || item.entry < 1 || found->subdirectory) continue;
        tISONode node = *found;
        if (!NodeCanBeCached(node)) continue;

        Int64 fileBytes = 0;
        long forks = 0;
        if (!calculateOnly) slices.BeginFile();
        if (withResourceForks && node.resourceLength >= 1) {
            Int64 length = Int64(node.resourceLength);
            if (counter.Take(length, itemLimit)) {
                if (!calculateOnly) dir->CacheResourceFork(item.entry);
                fileBytes += length;
                forks = 1;
            }
        }
        if (node.dataLength > Int64(0) && counter.Take(node.dataLength, itemLimit)) {
            if (!calculateOnly) dir->CacheDataFork(item.entry);
            fileBytes += node.dataLength;
            forks = forks + 1;
        }
        slices.EndFile(forks);
        total += fileBytes;
        count += forks;
    }
    slices.Finish();
    if (bytes) *bytes = long(total.Lo32());
    if (items) *items = count;
    SetProgressIndicator(nullptr);
}

Handle CISOBuilder::LoadFileIntoMemory(UInt32 dir, long index) {
    if (index == 0) return nullptr;
    CISODir* d = FindDir(dir, true);
    return d ? d->LoadIntoMemory(index) : nullptr;
}

Handle CISOBuilder::LoadFileIntoMemory(UInt32 dir, const TCFString& name) {
    CISODir* d = FindDir(dir, true);
    if (!d) return nullptr;
    long index = IndexOfName(d, name);
    return index > 0 ? d->LoadIntoMemory(index) : nullptr;
}

OSErr CISOBuilder::ForgetResourceFork(UInt32 dir, long index) {
    CISODir* d = FindDir(dir, true);
    if (!d) return paramErr;
    d->ForgetResourceFork(index);
    return noErr;
}

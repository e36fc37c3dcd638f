// Forks copied into the hard-disk cache before a write, so that the write
// reads them from there.
#include "src/builders/hfs/CHFSDir.h"

#include "src/images/UDiskCache.h"

// A bad index, a folder or an empty fork is skipped and leaves the stored reference as it was.
void CHFSDir::CacheDataFork(long index) {
    if (!InRange(index)) return;
    tHFSNode* node = GetNodePtr(index);
    if (node->subfolder || node->dataLength <= 0) return;
    FSSpec spec;
    GetFSSpec(index, &spec);
    // CreateLayout zeroes both references of each file it adds, so a fork has to be cached after
    // the layout is made, or the reference is lost before the write.
    node->dataCacheRef = SInt32(UDiskCache::CacheFork(spec, long(node->dataLength), 0));
}

void CHFSDir::CacheResourceFork(long index) {
    if (!InRange(index)) return;
    tHFSNode* node = GetNodePtr(index);
    if (node->subfolder || node->resourceLength <= 0) return;
    FSSpec spec;
    GetFSSpec(index, &spec);
    // The last argument picks the fork: 1 here, 0 for the data fork.
    node->resourceCacheRef = SInt32(UDiskCache::CacheFork(spec, long(node->resourceLength), 1));
}

void CHFSDir::SetCacheRef(long index, long dataRef, long resourceRef) {
    if (!InRange(index)) return;
    tHFSNode* node = GetNodePtr(index);
    node->dataCacheRef = SInt32(dataRef);
    node->resourceCacheRef = SInt32(resourceRef);
}

// Copies of an entry's data for the write: its forks in the hard-disk cache,
// or the whole file in memory.
#include "src/builders/iso/CISODir.h"

#include "base/MacMemory.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/images/UDiskCache.h"

void CISODir::CacheDataFork(long index) {
    if (!IsEntry(index)) return;
    FSSpec spec;
    GetFSSpec(index, &spec);
    long reference = UDiskCache::CacheFork(spec, long(Entry(index)->dataLength.Lo32()), 0);
    Entry(index)->dataCacheRef = UInt32(reference);
}

void CISODir::CacheResourceFork(long index) {
    if (!IsEntry(index)) return;
    FSSpec spec;
    GetFSSpec(index, &spec);
    long reference = UDiskCache::CacheFork(spec, long(Entry(index)->resourceLength), 1);
    Entry(index)->resourceCacheRef = UInt32(reference);
}

namespace {

// The whole data fork in a new handle; null when it cannot be read.
Handle ReadDataFork(const FSSpec& spec, long length) {
    Handle data = NewHandleCanFail(length);
    if (!data) return nullptr;
    try {
        CBigFile file(TFSSpec(spec), false);
        file.Open(fsRdPerm);
        HLockHi(data);
        file.Read(*data, length, Int64(0));
        HUnlock(data);
        file.Close();
    } catch (...) {
        DisposeHandle(data);
        return nullptr;
    }
    return data;
}

} // namespace

Handle CISODir::LoadIntoMemory(long index) {
    if (!IsEntry(index)) return nullptr;
    tISONode* node = Entry(index);
    if (node->flagsC & kISONodeMemoryFile) return static_cast<Handle>(node->dataSource);
    if (node->subdirectory || !(node->flagsC & kISONodeFileReference) || (node->flagsA & kISONodeVirtualFile))
        return nullptr;
    if (VerifyNode(node) != noErr) return nullptr;
    // A handle holds at most 2 GiB; a larger file cannot be held whole.
    if (node->dataLength > Int64(0x7FFFFFFF)) return nullptr;
    FSSpec spec;
    GetFSSpec(index, &spec);
    Handle data = ReadDataFork(spec, long(node->dataLength.Lo32()));
    if (!data) return nullptr;
    node = Entry(index);
    node->dataSource = data;
    node->resourceLength = 0;
    node->flagsC = UInt8((node->flagsC | kISONodeMemoryFile | kISONodeOwnedHandle) & ~kISONodeCommonData);
    return data;
}

#include "files/CFURLFileRefs.h"

#include <climits>

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
    if (!url || !fsRef) return false;
    UInt8 path[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) return false;
    return FSPathMakeRefWithOptions(path, kFSPathMakeRefDoNotFollowLeafSymlink, fsRef, nullptr) == noErr;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef) {
    UInt8 path[PATH_MAX];
    if (!fsRef || FSRefMakePath(fsRef, path, sizeof path) != noErr) return nullptr;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(fsRef, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr)
        return nullptr;
    Boolean folder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    CFIndex length = 0;
    while (path[length])
        ++length;
    return CFURLCreateFromFileSystemRepresentation(allocator, path, length, folder);
}

/*
 * Sums the logical sizes of both forks and counts items; it passes itself to the nested walk, so
 * subfolders add to the same totals.
 */
#include "src/foundation/files/DirectorySizeFunctor.h"

#include "src/foundation/files/UDirectoryWalker.h"

bool DirectorySizeFunctor::ObjectFound(const FSRef& ref, const FSCatalogInfo* info) {
    if (info->nodeFlags & kFSNodeIsDirectoryMask) {
        ++fFolderCount;
        UDirectoryWalker::WalkDirectory(ref, this);
    } else {
        fTotalBytes += Int64(info->dataLogicalSize) + Int64(info->rsrcLogicalSize);
        ++fFileCount;
    }
    return false;
}

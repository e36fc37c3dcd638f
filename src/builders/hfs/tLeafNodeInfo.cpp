/*
 * Answers questions about one catalog record by passing its index, without the thread bit, to the
 * directory that holds the item.
 */
#include "src/builders/hfs/tLeafNodeInfo.h"

#include "src/builders/hfs/CDir.h"
#include "src/foundation/core/Fail.h"

bool tLeafNodeInfo::IsFolder() const {
    return dir->IsDirectory(Index());
}

tDirItemInfo tLeafNodeInfo::ItemInfo() const {
    tDirItemInfo info{};
    FailOSErr(dir->GetDirItemInfo(Index(), info));
    return info;
}

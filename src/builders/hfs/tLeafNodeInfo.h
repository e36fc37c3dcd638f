// One record of a catalog to be built: the folder that holds the item and the
// item's index there (0: the folder itself), with the top bit set for the
// item's thread record.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/hfs/tDirItemInfo.h"

class CDir;

struct tLeafNodeInfo {
    static constexpr UInt32 kThreadFlag = 0x80000000;
    static constexpr UInt32 kIndexMask = 0x7FFFFFFF;

    CDir* dir;
    UInt32 item;

    bool IsThread() const { return (item & kThreadFlag) != 0; }
    long Index() const { return long(item & kIndexMask); }
    bool IsFolder() const;
    // The item's catalog information; a failure to get it is raised.
    tDirItemInfo ItemInfo() const;
};

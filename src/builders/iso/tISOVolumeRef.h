// One volume an ISO tree refers to, with the number of its files and folders
// in the tree; the document saver adds its own reference to the volume.
#pragma once

#include "base/MacTypes.h"

struct tISOVolumeRef {
    SInt16 vRefNum;
    SInt16 documentRef; // 0 until the document saver fills it
    UInt32 fileCount;
    UInt32 folderCount;
};

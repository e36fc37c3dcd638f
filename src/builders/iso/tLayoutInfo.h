// One item of a file layout: a file of the tree, or a run of empty sectors.
#pragma once

#include "base/MacTypes.h"

struct tLayoutInfo {
    UInt32 dirID;   // the directory holding the file; 0 for padding
    SInt32 entry;   // the file's index there; for padding the sector count
    SInt32 position; // the sort key
};

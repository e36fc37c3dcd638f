// One row of a data disc's file list. A folder row names its own directory
// (index 0); a file row names the folder holding it and its position there,
// counted from 1 among all entries, folders included. Directory id 0 is the
// place above the root, whose only content is the volume row.
#pragma once

#include "base/MacTypes.h"

enum : UInt16 {
    kNodeContainer = 0x0001,
    kNodeOpen = 0x0002,
    kNodeSpecial = 0x0004, // a Finder alias
    kNodeApplication = 0x0100,
};

struct tISOManagerNode {
    UInt16 flags = 0;
    UInt32 dirID = 0;
    SInt32 index = 0;
};

// One entry a tree check could not find or read: where it is and the file
// system's answer.
#pragma once

#include "base/MacTypes.h"

struct tISOMissingItem {
    UInt32 dirID;
    SInt32 index;
    SInt32 result;
};

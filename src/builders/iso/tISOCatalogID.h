// One item of a list of catalog IDs: a directory, an entry index (0 for
// the directory itself) and the item's catalog ID.
#pragma once

#include "base/MacTypes.h"

struct tISOCatalogID {
    UInt32 dirID;
    SInt32 index;
    UInt32 catalogID;
};

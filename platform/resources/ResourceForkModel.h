// A resource fork as plain values: what the classic layout stores, without
// its offsets. The codec turns bytes into this and back; the Resource Manager
// keeps its open files in it.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

// Resource attributes (one byte per resource).
enum : UInt8 {
    resSysRefBit = 7,
    resSysHeap = 64,
    resPurgeable = 32,
    resLocked = 16,
    resProtected = 8,
    resPreload = 4,
    resChanged = 2,
};

// Resource file (map) attributes.
enum : UInt16 {
    mapReadOnly = 128,
    mapCompact = 64,
    mapChanged = 32,
};

struct ResourceItem {
    ResType type = 0;
    SInt16 id = 0;
    // The name's bytes (Mac Roman), at most 255; empty means no name.
    std::string name;
    UInt8 attributes = 0;
    std::vector<UInt8> data;
};

struct ResourceForkModel {
    UInt16 attributes = 0;
    // Resources of one type keep their relative order; types are laid out in
    // the order in which they first appear here.
    std::vector<ResourceItem> items;
};

// An item found on disk: where the File Manager knows it (volume, node id,
// parent id and name), where POSIX finds it, and what it is.
#pragma once

#include "files/catalog/FSStat.h"
#include "files/volumes/FSVolume.h"

#include <string>

struct FSItem {
    FSVolume volume;
    UInt32 nodeID = 0;
    UInt32 parentID = 0;
    std::string name; // POSIX bytes; empty for a volume's root
    std::string path; // absolute
    FSStat st;        // of the item itself, links not followed

    bool IsRoot() const { return nodeID == 2; }
    // The path whose AppleDouble partner holds the item's Finder information
    // and resource fork: "<root>/." for the root, so that its partner lies
    // inside the volume.
    std::string MetadataPath() const;
    // The path of an item called name inside this folder.
    std::string ChildPath(const std::string& childName) const;
};

// One item of a folder read from a mounted Mac volume: its catalog details,
// its subfolder when it is a folder, and its forks once loaded.
#pragma once

#include "base/MacTypes.h"

class CHFSDir;

struct tHFSNode {
    // flags
    static constexpr UInt8 kSubfolderRead = 0x01;
    static constexpr UInt8 kHasFileID = 0x04;
    // attributes, as the catalog gives them
    static constexpr UInt8 kLocked = 0x01;
    static constexpr UInt8 kFolder = 0x10;

    CHFSDir* subfolder; // owned; null for a file
    UInt32 created;     // local time
    UInt32 modified;
    UInt8 flags;
    UInt8 attributes;
    UInt32 catalogID;
    SInt16 volume;
    UInt32 parentID;
    unsigned char name[32];  // length-prefixed, at most 31 characters
    UInt8 finderInfo[16];    // FInfo or DInfo, as stored
    UInt8 extFinderInfo[16]; // FXInfo or DXInfo
    SInt64 resourceLength;
    SInt64 dataLength;
    SInt32 position;     // order in a new volume; 0 until given
    SInt32 dataCacheRef; // hard-disk cache items; 0 for none
    SInt32 resourceCacheRef;
    Handle dataHandle; // the forks read into memory, owned
    Handle resourceHandle;
};

// Folder and file counts of a tree and the allocation blocks of its forks.
struct tHFSTreeInfo {
    long folders;
    long files;
    long allocationBlocks;
};

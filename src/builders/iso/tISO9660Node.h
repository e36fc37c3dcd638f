// The public description of one entry of an ISO tree.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"
#include "src/foundation/core/Int64.h"

// Flags of tISO9660Node.
enum : UInt16 {
    kISO9660CommonData = 0x0001,
    kISO9660ExactISOName = 0x0002,
    kISO9660Directory = 0x0004,
    kISO9660FileReference = 0x0008,
    kISO9660RealTime = 0x0010,
    kISO9660MemoryFile = 0x0040,
    kISO9660OwnedHandle = 0x0080,
    kISO9660Executable = 0x0100,
    kISO9660MixedForm = 0x0200,
    kISO9660EarlierSession = 0x0400,
    kISO9660VirtualFile = 0x0800,
};

struct tISO9660Node {
    UInt32 subdirectoryID; // 0 for a file
    UInt32 dirID;          // 0 for the root's own description
    SInt32 index;
    UInt32 creationDate;
    UInt32 modificationDate;
    UInt8 isoName[10];
    UInt8 isoExtension[4];
    UInt16 flags;
    FSSpec fileRef;
    UInt8 finderInfo[16]; // stored (big-endian) form
    UInt8 zero[16];
    UInt32 resourceStart;
    SInt32 resourceLength;
    UInt32 dataStart;
    Int64 dataLength;
    UInt32 subheader;
};

// What a scan of a session's directories carries from one directory to the
// next: where the session starts, what was seen, and the limits that keep a
// damaged or hostile volume from sending the scan out of bounds or round in
// circles.
#pragma once

#include "base/MacTypes.h"

#include <set>
#include <vector>

struct tISOScannerInfo {
    enum : UInt8 {
        kJoliet = 0x01,         // names in records are big-endian UCS-2
        kLongName = 0x02,       // 13 bytes or more without ";1", 15 or more with it
        kNoVersion = 0x04,      // a file name without ";1"
        kRealTime = 0x08,       // a form 2 file
        kXA = 0x10,             // an XA system-use field
        kApple = 0x20,          // an Apple "AA" field
        kMergeOnly = 0x40,      // old items the new tree lacks are not added
        kEarlierSession = 0x80, // items read lie in an earlier session
    };

    UInt32 start = 0;
    SInt16 sessionNumber = 0;
    UInt8 flags = 0;

    // Sector past the last one a directory or file of the session may use;
    // 0 while no descriptor has been read.
    UInt32 volumeEnd = 0;
    // Directory extents read so far: each is read once.
    std::set<UInt32> visited;
    // The block buffer the directories of one scan share.
    std::vector<char> buffer;
};

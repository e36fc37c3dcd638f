// What the File Manager needs to know of an item on disk, from one statx call:
// its identity (device, inode and mount), its kind, sizes, owner and the
// dates the catalog shows.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <sys/types.h>

struct FSStat {
    struct Time {
        SInt64 seconds = 0; // since 1970-01-01 UTC
        UInt32 nanoseconds = 0;
    };

    UInt32 mode = 0;
    UInt32 nlink = 0;
    UInt32 uid = 0;
    UInt32 gid = 0;
    UInt64 size = 0;
    UInt64 blocks = 0; // of 512 bytes
    dev_t dev = 0;
    ino_t ino = 0;
    UInt64 mountID = 0;
    bool hasMountID = false;
    Time accessTime;
    Time birthTime;
    bool hasBirthTime = false;
    Time changeTime;
    Time modifyTime;

    // The creation time in ns, 0 when the file system keeps none.
    UInt64 Birth() const;

    bool IsDirectory() const;
    bool IsRegular() const;
    bool IsSymlink() const;
    // FIFOs, sockets and devices.
    bool IsSpecial() const;

    // 0, or the errno of the failed call. follow: follow a final symbolic link.
    static int Of(const std::string& path, bool follow, FSStat& out);
    static int OfFd(int fd, FSStat& out);
};

// The block devices of the running system, from sysfs, and where they are
// mounted, from /proc/self/mountinfo: what the system's volume managers share.
#pragma once

#include "diskarbitration/DAVolumeManager.h"

class DASystemDisks : public DAVolumeManager {
public:
    bool Knows(const std::string& disk) override;
    std::string DevicePath(const std::string& disk) override;
    // From sysfs; for a name sysfs lacks, the name up to the first "s"
    // followed by a digit (the original system's partition names).
    bool WholeDisk(const std::string& disk, std::string& whole) override;
    std::vector<std::string> Partitions(const std::string& whole) override;
    std::string MountPoint(const std::string& disk) override;

    OSStatus Mount(const std::string&, std::string&) override { return kNoManager; }
    OSStatus Unmount(const std::string&) override { return kNoManager; }
    OSStatus Eject(const std::string&) override { return kNoManager; }
    OSStatus LockDoor(const std::string& whole, bool lock) override;

    // Every mount point of the disk (a disk may be mounted more than once).
    static std::vector<std::string> MountPoints(const std::string& disk);
    // The sysfs folder's "major:minor"; empty when the name is unknown.
    static std::string DeviceNumber(const std::string& disk);

protected:
    static constexpr OSStatus kNoManager = -36;
};

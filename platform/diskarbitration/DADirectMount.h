// Mounting a block device's volume with mount(2), for a program
// that runs as root without udisks2: the type and label come from the
// volume's signature (libblkid), the mount point is a new folder named after
// the label under /media/USER, as the desktop's own mounter would make it.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

class DADirectMount {
public:
    // noErr and the mount point, or an error with its text (no known volume,
    // a type the kernel lacks).
    static OSStatus MountReadOnly(const std::string& device, std::string& mountPoint,
                                  std::string& errorText) {
        return Mount(device, true, mountPoint, errorText);
    }
    // Read-write unless asked; a volume that only mounts read-only (a disc's
    // file system, a device the kernel write-protects) is mounted so.
    static OSStatus Mount(const std::string& device, bool readOnly, std::string& mountPoint,
                          std::string& errorText);
    // Unmounts and removes the folder when this program made it under /media.
    static OSStatus Unmount(const std::string& mountPoint, std::string& errorText);
    // The mount points of device, from /proc/self/mountinfo.
    static std::vector<std::string> MountPointsOf(const std::string& device);
};

// What carries out the service's requests: a volume manager of the system
// (udisks2), mount(2) itself when running as root, or a test's own.
#pragma once

#include "base/MacTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DAVolumeManager {
public:
    virtual ~DAVolumeManager() = default;

    // Short names and paths of the disks this manager knows. The system
    // managers know the block devices under /sys/class/block.
    virtual bool Knows(const std::string& disk) = 0;
    virtual std::string DevicePath(const std::string& disk) = 0;
    virtual bool WholeDisk(const std::string& disk, std::string& whole) = 0;
    virtual std::vector<std::string> Partitions(const std::string& whole) = 0;
    // Where the disk is mounted; empty when it is not.
    virtual std::string MountPoint(const std::string& disk) = 0;

    // Each answers 0 or an OSStatus; Mount fills the mount point.
    virtual OSStatus Mount(const std::string& disk, std::string& mountPoint) = 0;
    virtual OSStatus Unmount(const std::string& disk) = 0;
    // Ejects the whole disk's medium (its partitions are already unmounted).
    virtual OSStatus Eject(const std::string& whole) = 0;
    virtual OSStatus LockDoor(const std::string& whole, bool lock) = 0;

    // Whether the manager finishes its requests; a test manager may stall
    // so that its client's waits can be seen. While stalled, each receive
    // waits idleMs and yields an idle message (idleMs 0: no message at all).
    virtual bool Stalled(UInt32& idleMs) {
        idleMs = 0;
        return false;
    }
};

// The manager requests go to: a test's when installed, else udisks2 when its
// daemon answers, else mount(2) when running as root; null when none.
DAVolumeManager* DACurrentVolumeManager();
// The current manager, or one that only knows the system's disk names.
DAVolumeManager* DANamingManager();
// Installs a test's manager (null puts the system's back).
void DASetTestVolumeManager(DAVolumeManager* manager);

std::unique_ptr<DAVolumeManager> DAMakeUDisks2Manager();
// A manager tells the service's client of a disk that appeared with nothing
// on it the system can mount.
void DAPostUnrecognizedDisk(const std::string& disk, bool writable, bool removable);
std::unique_ptr<DAVolumeManager> DAMakeDirectManager();

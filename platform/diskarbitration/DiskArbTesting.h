// Testing aids: an in-memory volume manager with disks of the test's making,
// installed in place of the system's, and a way to announce a disk the
// system cannot mount. The program itself never uses them.
#pragma once

#include "diskarbitration/DAVolumeManager.h"

#include <map>
#include <set>

class DAMemoryVolumeManager : public DAVolumeManager {
public:
    // A disk; a partition names its whole disk (which must exist already).
    // devicePath is what opening the disk opens (a file the test made).
    void AddDisk(const std::string& name, const std::string& whole = "", const std::string& devicePath = "");
    // Whether mounting the disk works, and where it then goes.
    void SetMountable(const std::string& name, bool mountable);
    void SetMounted(const std::string& name, const std::string& mountPoint);
    // Unmounting or ejecting the disk fails with status.
    void SetFailure(const std::string& name, OSStatus status);
    // Requests are carried out but never reported complete; idleMs > 0 makes
    // the service send a message of no consequence every idleMs.
    void Stall(UInt32 idleMs) {
        fStalled = true;
        fIdleMs = idleMs;
    }

    bool Ejected(const std::string& whole) const { return fEjected.count(whole) != 0; }
    bool DoorLocked(const std::string& whole) const { return fLockedDoors.count(whole) != 0; }
    // What the manager was asked, one "verb disk" a line: "mount disk1s1".
    const std::vector<std::string>& Requests() const { return fRequests; }

    bool Knows(const std::string& disk) override;
    std::string DevicePath(const std::string& disk) override;
    bool WholeDisk(const std::string& disk, std::string& whole) override;
    std::vector<std::string> Partitions(const std::string& whole) override;
    std::string MountPoint(const std::string& disk) override;
    OSStatus Mount(const std::string& disk, std::string& mountPoint) override;
    OSStatus Unmount(const std::string& disk) override;
    OSStatus Eject(const std::string& whole) override;
    OSStatus LockDoor(const std::string& whole, bool lock) override;
    bool Stalled(UInt32& idleMs) override {
        idleMs = fIdleMs;
        return fStalled;
    }

private:
    struct Disk {
        std::string whole;
        std::string devicePath;
        std::string mountPoint;
        bool mountable = true;
        OSStatus failure = 0;
    };
    std::map<std::string, Disk> fDisks;
    std::vector<std::string> fOrder;
    std::set<std::string> fEjected, fLockedDoors;
    std::vector<std::string> fRequests;
    bool fStalled = false;
    UInt32 fIdleMs = 0;
};

// Makes the service tell its client of a disk it cannot mount.
void DATestingPostUnrecognizedDisk(const std::string& disk, bool writable, bool removable);
// What the client answered about that disk: 1 takes it, 0 leaves it, -1 no answer.
int DATestingUnrecognizedAnswer(const std::string& disk);
// Forgets messages and requests in flight (between tests).
void DATestingReset();

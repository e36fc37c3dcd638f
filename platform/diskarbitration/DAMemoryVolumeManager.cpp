/*
 * Plays a volume manager in memory: the setters describe disks and how they respond, and the
 * mount, unmount, eject and door calls only change these records. Those calls first log themselves
 * as text in fRequests, so refused ones show there too. AddDisk has to come before the other
 * setters for a name, because only it gives the disk a place in fOrder, and only when the name is
 * new.
 */
#include "base/MacErrors.h"
#include "diskarbitration/DiskArbTesting.h"

void DAMemoryVolumeManager::AddDisk(const std::string& name, const std::string& whole,
                                    const std::string& devicePath) {
    // Adding a known name again replaces its whole disk and path but keeps its place, mount point
    // and failure.
    if (!fDisks.count(name)) fOrder.push_back(name);
    Disk& disk = fDisks[name];
    disk.whole = whole.empty() ? name : whole;
    disk.devicePath = devicePath;
}

void DAMemoryVolumeManager::SetMountable(const std::string& name, bool mountable) {
    fDisks[name].mountable = mountable;
}

void DAMemoryVolumeManager::SetMounted(const std::string& name, const std::string& mountPoint) {
    fDisks[name].mountPoint = mountPoint;
}

void DAMemoryVolumeManager::SetFailure(const std::string& name, OSStatus status) {
    fDisks[name].failure = status;
}

bool DAMemoryVolumeManager::Knows(const std::string& disk) {
    return fDisks.count(disk) != 0;
}

std::string DAMemoryVolumeManager::DevicePath(const std::string& disk) {
    auto it = fDisks.find(disk);
    return it == fDisks.end() || it->second.devicePath.empty() ? "/dev/" + disk : it->second.devicePath;
}

bool DAMemoryVolumeManager::WholeDisk(const std::string& disk, std::string& whole) {
    auto it = fDisks.find(disk);
    if (it == fDisks.end()) return false;
    whole = it->second.whole;
    return true;
}

std::vector<std::string> DAMemoryVolumeManager::Partitions(const std::string& whole) {
    std::vector<std::string> parts;
    // fOrder yields the partitions in the order they were added; a whole disk has itself as its
    // whole, so it is skipped by name.
    for (const std::string& name : fOrder)
        if (name != whole && fDisks[name].whole == whole) parts.push_back(name);
    return parts;
}

std::string DAMemoryVolumeManager::MountPoint(const std::string& disk) {
    auto it = fDisks.find(disk);
    return it == fDisks.end() ? std::string() : it->second.mountPoint;
}

OSStatus DAMemoryVolumeManager::Mount(const std::string& disk, std::string& mountPoint) {
    fRequests.push_back("mount " + disk);
    Disk& entry = fDisks[disk];
    if (!entry.mountable) return ioErr;
    // A point set by SetMounted or an earlier mount is kept; otherwise "disk1s2" gets
    // "/Volumes/disk1s2".
    if (entry.mountPoint.empty()) entry.mountPoint = "/Volumes/" + disk;
    mountPoint = entry.mountPoint;
    // A mount means the medium is in again, so the whole disk no longer counts as ejected.
    fEjected.erase(entry.whole);
    return noErr;
}

OSStatus DAMemoryVolumeManager::Unmount(const std::string& disk) {
    fRequests.push_back("unmount " + disk);
    Disk& entry = fDisks[disk];
    // A set failure leaves the volume mounted.
    if (entry.failure) return entry.failure;
    entry.mountPoint.clear();
    return noErr;
}

OSStatus DAMemoryVolumeManager::Eject(const std::string& whole) {
    fRequests.push_back("eject " + whole);
    if (OSStatus failure = fDisks[whole].failure) return failure;
    fEjected.insert(whole);
    return noErr;
}

OSStatus DAMemoryVolumeManager::LockDoor(const std::string& whole, bool lock) {
    fRequests.push_back((lock ? "lock " : "unlock ") + whole);
    if (lock)
        fLockedDoors.insert(whole);
    else
        fLockedDoors.erase(whole);
    return noErr;
}

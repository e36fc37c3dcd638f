#include "diskarbitration/DiskNames.h"

#include "diskarbitration/DAVolumeManager.h"

std::string DiskShortName(const std::string& nameOrPath) {
    std::string name = nameOrPath;
    if (name.rfind("/dev/", 0) == 0) name = name.substr(5);
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // "/dev/rX" and "/dev/X" are one node here: callers may ask for the raw one.
    if (name.size() > 1 && name[0] == 'r' && !DiskExists(name) && DiskExists(name.substr(1)))
        name = name.substr(1);
    return name;
}

bool DiskExists(const std::string& shortName) {
    return !shortName.empty() && DANamingManager()->Knows(shortName);
}

std::string DiskDevicePath(const std::string& shortName) {
    return DANamingManager()->DevicePath(shortName);
}

bool DiskWholeDiskName(const std::string& shortName, std::string& whole) {
    return DANamingManager()->WholeDisk(shortName, whole);
}

bool DiskListPartitions(const std::string& wholeShortName, std::vector<std::string>& partitions) {
    DAVolumeManager* manager = DANamingManager();
    if (!manager->Knows(wholeShortName)) return false;
    partitions = manager->Partitions(wholeShortName);
    return true;
}

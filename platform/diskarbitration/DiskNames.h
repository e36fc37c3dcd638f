// Names of disks as the system knows them: a short name ("sdb1") for each
// block device, its path under /dev, and the whole disk it is part of.
// "/dev/rX" names the same node as "/dev/X": there are no separate raw nodes.
#pragma once

#include <string>
#include <vector>

// The short name in a name or path ("/dev/rsr0", "/dev/sr0", "rsr0", "sr0"
// all give "sr0"); empty when the name holds none.
std::string DiskShortName(const std::string& nameOrPath);
// Whether a device of that short name exists.
bool DiskExists(const std::string& shortName);
// The device path to open for the short name ("/dev/sr0"; a test manager's
// disks have files of their own).
std::string DiskDevicePath(const std::string& shortName);
// The whole disk of a partition ("sdb1" gives "sdb", "nvme0n1p2" "nvme0n1",
// a whole disk itself); false when the system does not know the name.
bool DiskWholeDiskName(const std::string& shortName, std::string& whole);
// The partitions of a whole disk known to the system, in order.
bool DiskListPartitions(const std::string& wholeShortName, std::vector<std::string>& partitions);

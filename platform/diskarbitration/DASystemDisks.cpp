/*
 * Answers questions about block devices by name from sysfs, and finds where they are mounted by
 * matching device numbers. A short name such as "sda1" must be a single path element before it is
 * looked up under /sys/class/block; whole disks, partitions and numbers come from the entries
 * there. For mount points, the "major:minor" read from sysfs is compared with the device column of
 * /proc/self/mountinfo. No state is held between calls, so each answer reflects the system at that
 * moment.
 */
#include "diskarbitration/DASystemDisks.h"

#include "base/MacErrors.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/cdrom.h>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kSysBlock = "/sys/class/block";

bool SafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string FirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// A whole disk has no "partition" file, so 0 means not a partition, which WholeDisk and Partitions
// rely on.
long PartitionNumber(const std::string& disk) {
    std::string text = FirstLine(kSysBlock / disk / "partition");
    return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

// Undoes the kernel's octal escapes of mountinfo ("\040" for a space).
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit((unsigned char)field[i + 1])) {
            out.push_back(char(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

} // namespace

bool DASystemDisks::Knows(const std::string& disk) {
    std::error_code error;
    return SafeName(disk) && fs::exists(kSysBlock / disk, error);
}

std::string DASystemDisks::DevicePath(const std::string& disk) {
    return "/dev/" + disk;
}

bool DASystemDisks::WholeDisk(const std::string& disk, std::string& whole) {
    if (Knows(disk)) {
        if (PartitionNumber(disk) == 0) {
            whole = disk;
            return true;
        }
        std::error_code error;
        // The sysfs entry is a link into the device tree, where a partition's folder lies inside
        // its disk's: .../block/sda/sda1 gives "sda".
        fs::path parent = fs::canonical(kSysBlock / disk, error).parent_path();
        if (error) return false;
        whole = parent.filename().string();
        return true;
    }
    // Starting at 1 keeps the whole name from being empty. In "disk1s2" the "s" of "disk" is
    // passed over because "k" follows it, and the cut at the next one gives "disk1"; the false
    // result still tells that sysfs lacks the name.
    for (size_t i = 1; i + 1 < disk.size(); ++i)
        if (disk[i] == 's' && std::isdigit((unsigned char)disk[i + 1])) {
            whole = disk.substr(0, i);
            return false;
        }
    whole = disk;
    return false;
}

std::vector<std::string> DASystemDisks::Partitions(const std::string& whole) {
    std::vector<std::pair<long, std::string>> found;
    std::error_code error;
    if (!Knows(whole)) return {};
    for (const fs::directory_entry& entry : fs::directory_iterator(kSysBlock / whole, error)) {
        std::string name = entry.path().filename().string();
        if (long number = fs::exists(entry.path() / "partition", error) ? PartitionNumber(name) : 0)
            found.emplace_back(number, name);
    }
    // Ordered by number, since by name "sda10" would come before "sda2".
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [number, name] : found) names.push_back(name);
    return names;
}

std::string DASystemDisks::DeviceNumber(const std::string& disk) {
    if (!SafeName(disk)) return {};
    return FirstLine(kSysBlock / disk / "dev");
}

std::vector<std::string> DASystemDisks::MountPoints(const std::string& disk) {
    std::string number = DeviceNumber(disk);
    std::vector<std::string> points;
    if (number.empty()) return points;
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        if (!(fields >> id >> parent >> device >> root >> point)) continue;
        if (device == number) points.push_back(Unescape(point));
    }
    return points;
}

std::string DASystemDisks::MountPoint(const std::string& disk) {
    std::vector<std::string> points = MountPoints(disk);
    return points.empty() ? std::string() : points.front();
}

// The door of a CD or DVD drive; other disks have none to lock.
OSStatus DASystemDisks::LockDoor(const std::string& whole, bool lock) {
    if (!Knows(whole)) return -36;
    // O_NONBLOCK opens a drive even with no disc in it.
    int fd = ::open(DevicePath(whole).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return noErr;
    int drive = ::ioctl(fd, CDROM_GET_CAPABILITY, 0);
    OSStatus status = noErr;
    // Other disks fail the capability query with a negative result; they and drives without a lock
    // report success.
    if (drive >= 0 && (drive & CDC_LOCK) && ::ioctl(fd, CDROM_LOCKDOOR, lock ? 1 : 0) < 0) status = -36;
    ::close(fd);
    return status;
}

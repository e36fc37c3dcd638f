/*
 * Tells whether the running system uses a whole disk, by reducing each path of interest to the
 * disk beneath it and comparing names. A path goes through stat to a device number, through the
 * /sys/dev/block link to a short name, and from there to its whole disk; an empty string means no
 * disk was found. A separate function makes the kernel drop what it cached of a disk.
 */
#include "diskarbitration/DASystemUse.h"

#include "diskarbitration/DiskNames.h"

#include <climits>
#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The short name of the block device with these numbers, from sysfs.
std::string BlockDeviceName(dev_t device) {
    // Major 0 marks file systems with no block device of their own, such as tmpfs.
    if (major(device) == 0) return std::string();
    std::string link = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    char target[PATH_MAX];
    ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) return std::string();
    std::string path(target, size_t(length));
    return path.substr(path.rfind('/') + 1);
}

std::string WholeOf(const std::string& name) {
    std::string whole;
    return !name.empty() && DiskWholeDiskName(name, whole) ? whole : std::string();
}

// The swap areas the kernel uses, as paths.
std::vector<std::string> SwapAreas() {
    std::vector<std::string> areas;
    std::ifstream swaps("/proc/swaps");
    std::string line;
    std::getline(swaps, line); // the column titles
    while (std::getline(swaps, line)) {
        std::istringstream fields(line);
        std::string path;
        if (fields >> path) areas.push_back(path);
    }
    return areas;
}

} // namespace

std::string DiskHoldingPath(const std::string& path) {
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0) return std::string();
    // A device node, such as a swap partition, stands for the device it names (st_rdev), not for
    // the file system the node lies in.
    if (S_ISBLK(info.st_mode)) return WholeOf(BlockDeviceName(info.st_rdev));
    return WholeOf(BlockDeviceName(info.st_dev));
}

DASystemUse DiskSystemUse(const std::string& wholeDisk, const std::vector<std::string>& paths, std::string* file) {
    // DiskHoldingPath gives an empty string for no disk, which an empty name would match.
    if (wholeDisk.empty()) return DASystemUse::kNone;
    if (DiskHoldingPath("/") == wholeDisk) return DASystemUse::kRoot;
    if (DiskHoldingPath("/proc/self/exe") == wholeDisk) return DASystemUse::kProgram;
    for (const std::string& path : paths)
        if (DiskHoldingPath(path) == wholeDisk) {
            if (file) *file = path;
            return DASystemUse::kFile;
        }
    for (const std::string& area : SwapAreas())
        if (DiskHoldingPath(area) == wholeDisk) return DASystemUse::kSwap;
    return DASystemUse::kNone;
}

void DiskForgetCachedBlocks(const std::string& wholeDisk) {
    if (wholeDisk.empty()) return;
    int fd = open(("/dev/" + wholeDisk).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    // The order matters: pending writes go out first, then the cache is dropped, so that the
    // partition table is read from the disk itself. Failures are ignored.
    fsync(fd);
    ioctl(fd, BLKFLSBUF, 0);
    ioctl(fd, BLKRRPART, 0);
    close(fd);
}

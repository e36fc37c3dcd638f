// Mounting without a volume manager, as root: mount(2) on a folder of our own
// under /run, trying the block file systems the kernel offers; ejecting with
// the CD-ROM ioctl.
#include "base/MacErrors.h"
#include "diskarbitration/DASystemDisks.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kMountRoot = "/run/kavor/volumes";

// The kernel's block file systems, the usual ones first.
std::vector<std::string> FileSystemTypes() {
    std::vector<std::string> types{"ext4", "ext3", "ext2", "vfat", "iso9660", "udf", "hfsplus", "hfs", "squashfs"};
    std::ifstream in("/proc/filesystems");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("nodev", 0) == 0) continue;
        std::string type = line.substr(line.find_first_not_of(" \t"));
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    }
    return types;
}

class DADirectManager : public DASystemDisks {
public:
    OSStatus Mount(const std::string& disk, std::string& mountPoint) override {
        if (!Knows(disk)) return ioErr;
        std::error_code error;
        fs::path folder = kMountRoot / disk;
        fs::create_directories(folder, error);
        if (error) return ioErr;
        std::string device = DevicePath(disk);
        for (const std::string& type : FileSystemTypes()) {
            if (::mount(device.c_str(), folder.c_str(), type.c_str(), MS_NOSUID | MS_NODEV, nullptr) == 0 ||
                (errno == EROFS &&
                 ::mount(device.c_str(), folder.c_str(), type.c_str(), MS_NOSUID | MS_NODEV | MS_RDONLY, nullptr) == 0)) {
                mountPoint = folder.string();
                return noErr;
            }
        }
        fs::remove(folder, error);
        return ioErr;
    }

    OSStatus Unmount(const std::string& disk) override {
        for (const std::string& point : MountPoints(disk)) {
            if (::umount2(point.c_str(), 0) != 0) return errno == EBUSY ? fBsyErr : ioErr;
            // Our own mount folders go with their mounts.
            if (fs::path(point).parent_path() == kMountRoot) ::rmdir(point.c_str());
        }
        return noErr;
    }

    // A CD or DVD drive opens its tray; a disk without one has nothing more
    // to do once its volumes are unmounted.
    OSStatus Eject(const std::string& whole) override {
        if (!Knows(whole)) return ioErr;
        int fd = ::open(DevicePath(whole).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return ioErr;
        OSStatus status = noErr;
        if (::ioctl(fd, CDROM_GET_CAPABILITY, 0) >= 0 && ::ioctl(fd, CDROMEJECT, 0) < 0) status = fBsyErr;
        ::close(fd);
        return status;
    }
};

} // namespace

std::unique_ptr<DAVolumeManager> DAMakeDirectManager() {
    return std::make_unique<DADirectManager>();
}

/*
 * Binds files to loop devices through ioctls on /dev/loop-control and the device nodes, and reads
 * their state back from /sys/block. Attach asks for a free number, opens that device and lets
 * Configure bind it, trying again when the device turns out busy. Detach clears the binding, then
 * polls sysfs until the backing file is gone. No state is kept between calls; the kernel's view is
 * read anew each time.
 */
#include "diskarbitration/DALoopDevices.h"

#include "base/MacErrors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A file that is missing or cannot be read gives an empty line. List and WaitUntilFree count on
// that: a loop device without a readable backing_file passes for unbound.
std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

OSStatus ErrnoStatus(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return permErr;
    case ENOENT:
        return fnfErr;
    default:
        return ioErr;
    }
}

// Binds loop to file; the older two-step form where the kernel lacks
// LOOP_CONFIGURE.
int Configure(int loop, int file, UInt64 offset, UInt64 size, bool readOnly, UInt32 blockSize) {
    // The struct starts zeroed. A blockSize of 0 leaves the kernel's default, and a size of 0 sets
    // no limit.
    struct loop_config config {};
    config.fd = UInt32(file);
    config.block_size = blockSize;
    config.info.lo_offset = offset;
    config.info.lo_sizelimit = size;
    config.info.lo_flags = (readOnly ? LO_FLAGS_READ_ONLY : 0) | LO_FLAGS_AUTOCLEAR;
    if (ioctl(loop, LOOP_CONFIGURE, &config) == 0) return 0;
    // These two errors lead to the older calls; another one, such as EBUSY, goes back in errno to
    // Attach, which decides whether to try again.
    if (errno != EINVAL && errno != ENOTTY) return -1;
    if (ioctl(loop, LOOP_SET_FD, file) != 0) return -1;
    if (ioctl(loop, LOOP_SET_STATUS64, &config.info) != 0 ||
        (blockSize && ioctl(loop, LOOP_SET_BLOCK_SIZE, (unsigned long)blockSize) != 0)) {
        // The file is already bound here, so it is unbound again; errno is saved first because
        // LOOP_CLR_FD may overwrite it.
        int error = errno;
        ioctl(loop, LOOP_CLR_FD, 0);
        errno = error;
        return -1;
    }
    return 0;
}

bool ValidBlockSize(UInt32 size) {
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1536 & 1535
    // is 1024 and is refused.
    return size >= 512 && size <= 4096 && (size & (size - 1)) == 0;
}

} // namespace

OSStatus DALoopDevices::Attach(int file, UInt64 offset, UInt64 size, std::string& device, int& loopFd,
                               std::string& errorText, bool readOnly, UInt32 blockSize) {
    loopFd = -1;
    if (blockSize && !ValidBlockSize(blockSize)) {
        errorText = "a device cannot have blocks of " + std::to_string(blockSize) + " bytes";
        return paramErr;
    }
    int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
        errorText = std::string("cannot open /dev/loop-control: ") + std::strerror(errno);
        return ErrnoStatus(errno);
    }
    // Another program may take the free device between asking and binding.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int number = ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            errorText = std::string("no free loop device: ") + std::strerror(errno);
            close(control);
            return ioErr;
        }
        device = "/dev/loop" + std::to_string(number);
        // The kernel makes a device read-only that was not opened for writing.
        int loop = open(device.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (loop < 0) continue;
        if (Configure(loop, file, offset, size, readOnly, blockSize) == 0) {
            close(control);
            loopFd = loop;
            return noErr;
        }
        // Kept before close can change errno. EBUSY means the device was bound since
        // LOOP_CTL_GET_FREE named it, so the next attempt asks for a number again.
        int error = errno;
        close(loop);
        if (error != EBUSY) {
            errorText = "cannot bind " + device + ": " + std::strerror(error);
            close(control);
            return ErrnoStatus(error);
        }
    }
    close(control);
    errorText = "every free loop device was taken by another program";
    return ioErr;
}

OSStatus DALoopDevices::Detach(const std::string& device) {
    int loop = open(device.c_str(), O_RDONLY | O_CLOEXEC);
    if (loop < 0) return errno == ENOENT ? noErr : ErrnoStatus(errno);
    int result = ioctl(loop, LOOP_CLR_FD, 0);
    int error = errno;
    // Our own descriptor must go before the wait, since the kernel may hold the unbinding back
    // until the last opener closes. ENXIO says that nothing was bound, which counts as success.
    close(loop);
    if (result != 0 && error != ENXIO) return ErrnoStatus(error);
    WaitUntilFree(device);
    return noErr;
}

// While another program (a disk scanner, udev's prober) holds the device
// open, the kernel only marks it to be freed at that program's close. Wait
// a little for that, so an image ejected is no longer attached when Eject
// returns and can be attached again at once.
void DALoopDevices::WaitUntilFree(const std::string& device) {
    // "/dev/loop3" becomes "loop3"; a name without a slash is kept whole, as npos + 1 is 0. After
    // 200 waits of 10 ms the loop gives up silently, and Detach still returns noErr.
    const std::string backing = "/sys/block/" + device.substr(device.rfind('/') + 1) + "/loop/backing_file";
    for (int tries = 0; tries < 200 && !ReadLine(backing).empty(); ++tries)
        usleep(10 * 1000);
}

std::vector<DALoopDevice> DALoopDevices::List() {
    std::vector<DALoopDevice> devices;
    DIR* folder = opendir("/sys/block");
    if (!folder) return devices;
    while (struct dirent* entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, "loop", 4) != 0) continue;
        std::string backing = ReadLine(std::string("/sys/block/") + entry->d_name + "/loop/backing_file");
        if (backing.empty()) continue;
        devices.push_back({std::string("/dev/") + entry->d_name, backing});
    }
    closedir(folder);
    return devices;
}

bool DALoopDevices::IsReadOnly(const std::string& device) {
    const std::string name = device.substr(device.rfind('/') + 1);
    return ReadLine("/sys/block/" + name + "/ro") == "1";
}

UInt32 DALoopDevices::BlockSize(const std::string& device) {
    const std::string name = device.substr(device.rfind('/') + 1);
    return UInt32(
        std::strtoul(ReadLine("/sys/block/" + name + "/queue/logical_block_size").c_str(), nullptr, 10));
}

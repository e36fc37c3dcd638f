/*
 * Opens the block device under a mounted volume, or a test's image file in its place, and reads
 * byte ranges from it. FSOpenVolumeDevice finds the path through FSVolumeTable, measures the
 * device once and hands out a handle that later reads are checked against. The caller owns that
 * handle until FSCloseVolumeDevice, which closes the descriptor and frees it. The testing maps are
 * consulted only while opening, so a change to them does not reach a handle already open.
 */
#include "files/volumes/FSVolumeDevice.h"

#include "files/volumes/FSMountInfo.h"
#include "files/volumes/FSVolumeTable.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

struct FSVolumeDevice {
    int fd = -1;
    UInt64 size = 0;
    dev_t rdev = 0; // 0 for a file standing in for a device
    SInt64 badByte = -1; // a test's unreadable place
};

namespace {

// Guards both testing maps below.
std::mutex sTestingMutex;
std::map<FSVolumeRefNum, std::string> sTestingDevices;
std::map<FSVolumeRefNum, SInt64> sTestingBadBytes;

// The -1 for a volume without an entry is the same "none" that FSVolumeDevice::badByte starts
// with.
SInt64 TestingBadByte(FSVolumeRefNum vRefNum) {
    std::lock_guard<std::mutex> lock(sTestingMutex);
    auto found = sTestingBadBytes.find(vRefNum);
    return found == sTestingBadBytes.end() ? -1 : found->second;
}

bool TestingDevice(FSVolumeRefNum vRefNum, std::string& path) {
    std::lock_guard<std::mutex> lock(sTestingMutex);
    auto found = sTestingDevices.find(vRefNum);
    if (found == sTestingDevices.end()) return false;
    path = found->second;
    return true;
}

OSErr OpenError(int error) {
    return error == EACCES || error == EPERM ? permErr : ioErr;
}

} // namespace

OSErr FSOpenVolumeDevice(FSVolumeRefNum vRefNum, FSVolumeDevice** device) {
    if (!device) return paramErr;
    *device = nullptr;
    std::string path;
    bool image = TestingDevice(vRefNum, path);
    if (!image) {
        FSVolume volume;
        if (!FSVolumeTable::Shared().ByRefNum(vRefNum, volume) || !volume.mounted) return nsvErr;
        if (volume.remote || volume.source.rfind("/dev/", 0) != 0) return paramErr;
        path = volume.source;
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return OpenError(errno);
    struct stat st {};
    UInt64 size = 0;
    bool ok = fstat(fd, &st) == 0;
    if (ok && S_ISBLK(st.st_mode)) {
        // A block device's st_size does not give its capacity, so the size comes from the driver;
        // a regular file's st_size does, and it is accepted only for a test's image.
        ok = ioctl(fd, BLKGETSIZE64, &size) == 0;
    } else if (ok && image && S_ISREG(st.st_mode)) {
        size = UInt64(st.st_size);
    } else {
        ok = false;
    }
    // No handle exists yet to own the descriptor, so it must be closed here.
    if (!ok) {
        close(fd);
        return paramErr;
    }
    *device = new FSVolumeDevice{fd, size, S_ISBLK(st.st_mode) ? st.st_rdev : 0, TestingBadByte(vRefNum)};
    return noErr;
}

OSErr FSReadVolumeDevice(FSVolumeDevice* device, UInt64 offset, ByteCount count, void* buffer) {
    if (!device || (!buffer && count)) return paramErr;
    // The offset is checked first so that the subtraction cannot wrap, and offset + count is never
    // formed, as it could overflow. With size 1000, offset 900 and count 200, 200 > 100 gives
    // eofErr.
    if (offset > device->size || count > device->size - offset) return eofErr;
    // The same order keeps this subtraction from wrapping: bad byte 1000 in a read of 512 bytes at
    // 512 gives 488 < 512, so ioErr. A read of 0 bytes cannot hit it.
    if (device->badByte >= 0 && UInt64(device->badByte) >= offset && UInt64(device->badByte) - offset < count)
        return ioErr;
    char* at = static_cast<char*>(buffer);
    while (count > 0) {
        // pread may return fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        ssize_t n = pread(device->fd, at, count, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes means the data ended before the size measured at opening. The buffer may
        // already be partly filled when an error is returned.
        if (n <= 0) return n == 0 ? eofErr : ioErr;
        at += n;
        offset += UInt64(n);
        count -= ByteCount(n);
    }
    return noErr;
}

UInt64 FSGetVolumeDeviceSize(const FSVolumeDevice* device) {
    return device ? device->size : 0;
}

void FSCloseVolumeDevice(FSVolumeDevice* device) {
    if (!device) return;
    close(device->fd);
    delete device;
}

bool FSVolumeDeviceMountedWritable(const FSVolumeDevice* device) {
    if (!device || !device->rdev) return false;
    // One device may be mounted at several places, and a single mount without "ro" is enough.
    for (const FSMountEntry& mount : FSMountInfo::ReadSelf())
        if (mount.dev == device->rdev && !mount.HasOption("ro")) return true;
    return false;
}

void FSTestingSetVolumeDevice(FSVolumeRefNum vRefNum, const char* path) {
    std::lock_guard<std::mutex> lock(sTestingMutex);
    if (path && *path)
        sTestingDevices[vRefNum] = path;
    else
        sTestingDevices.erase(vRefNum);
}

void FSTestingSetVolumeDeviceBadByte(FSVolumeRefNum vRefNum, SInt64 offset) {
    std::lock_guard<std::mutex> lock(sTestingMutex);
    if (offset >= 0)
        sTestingBadBytes[vRefNum] = offset;
    else
        sTestingBadBytes.erase(vRefNum);
}

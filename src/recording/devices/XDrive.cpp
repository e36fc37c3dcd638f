/*
 * Mounts, unmounts, ejects and reads one medium of the I/O Registry, which the object keeps
 * retained for its whole life. Mount, Eject and the volume lookup first turn the registry object
 * into its BSD name, and an empty name means there is nothing to work on. Reads go through a
 * device file that the first Read opens and later ones reuse, until Mount, CloseDeviceFile or the
 * destructor ends it. The reference count starts at zero, so a holder must call Retain before its
 * matching Release.
 */
#include "src/recording/devices/XDrive.h"

#include "base/MacErrors.h"
#include "iokit/BlockStorage.h"
#include "iokit/CDDeviceFile.h"
#include "src/recording/devices/AuthOpen.h"
#include "src/recording/devices/TDrive.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UDiskArb.h"
#include "src/recording/devices/UXDriver.h"

#include <cerrno>
#include <fcntl.h>

namespace {
constexpr int kAuthOpenReadOnly = 0;
} // namespace

XDrive::XDrive(io_object_t medium) : fRegistryObject(medium) {
    IOObjectRetain(fRegistryObject);
}

XDrive::~XDrive() {
    CloseDeviceFile();
    IOObjectRelease(fRegistryObject);
}

void XDrive::Retain() {
    fReferences.fetch_add(1, std::memory_order_relaxed);
}

void XDrive::Release() {
    // The old value 1 means this was the last reference. Acquire-release order makes the other
    // holders' earlier writes visible before the delete.
    if (fReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

short XDrive::GetVolumeInDrive() {
    std::string name = fRegistryObject ? UXDriver::GetObjectBSDName(fRegistryObject) : std::string();
    return name.empty() ? 0 : UXDriver::GetVRefNumForBSDName(name);
}

SInt64 XDrive::GetSize() {
    SInt64 size = 0;
    if (fRegistryObject) IORegistryEntryGetNumberProperty(fRegistryObject, kIOMediaSizeKey, size);
    return size;
}

OSStatus XDrive::Mount() {
    CloseDeviceFile();
    std::string name = fRegistryObject ? UXDriver::GetObjectBSDName(fRegistryObject) : std::string();
    if (name.empty() || UDiskArb::Mount(name.c_str()) != noErr) return nsvErr;
    return noErr;
}

OSStatus XDrive::Unmount(short vRefNum) {
    // Zero stands for the volume now in this drive.
    if (vRefNum == 0) vRefNum = GetVolumeInDrive();
    char name[64];
    if (UXDriver::GetVolumeBSDName(vRefNum, name) != noErr || !name[0]) return nsvErr;
    return UDiskArb::Unmount(name, 4) == noErr ? noErr : fBsyErr;
}

OSStatus XDrive::Eject() {
    std::string name = fRegistryObject ? UXDriver::GetObjectBSDName(fRegistryObject) : std::string();
    if (name.empty()) return nsvErr;
    TDriver driver;
    // The driver is looked up while the medium is still there, because its volumes are counted
    // only after the eject.
    driver.GetMediumDriver(fRegistryObject);
    if (UDiskArb::Eject(name.c_str(), 0) != noErr) return fBsyErr;
    // With its last volume gone the disc comes out of the drive as well.
    if (!driver.IsEmpty() && driver.CountDriverVolumes() == 0) driver.OpenTray();
    return noErr;
}

// Disks of 512-byte blocks are read through the raw node, discs through the
// block node (one node here, but the choice is kept for the device layer).
bool XDrive::OpenDeviceFile() {
    if (fDeviceFile >= 0) return true;
    TDriver driver;
    driver.GetMediumDriver(fRegistryObject);
    DriverGestaltMediaInfoResponse info;
    bool raw = driver.GetMediaInfo(info) == noErr && info.blockSize == 512;
    char path[64];
    if (UXDriver::GetMediaBSDPath(fRegistryObject, path, raw) != noErr) return false;
    // The test below reads errno from this call, so no other call may come between them.
    fDeviceFile = DKOpen(path, O_RDONLY);
    // A disk's node is often the system's alone: the privileged helper opens
    // it once the user allows it.
    if (fDeviceFile < 0 && (errno == EACCES || errno == EPERM)) {
        const std::string node = DKNodePath(path);
        int fd = node.empty() ? -1 : authopen(node.c_str(), kAuthOpenReadOnly);
        if (fd >= 0) fDeviceFile = fd;
    }
    return fDeviceFile >= 0;
}

void XDrive::CloseDeviceFile() {
    if (fDeviceFile >= 0) DKClose(fDeviceFile);
    // With -1 stored, a second close does nothing and the next Read opens the file again.
    fDeviceFile = -1;
}

OSStatus XDrive::Read(char* buffer, long first, long count) {
    if (!OpenDeviceFile()) return ioErr;
    return UXDriver::BlockRead(fDeviceFile, buffer, first, count);
}

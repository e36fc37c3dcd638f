// The program's client of disk arbitration: mounts, unmounts and ejects disks
// and waits until that has been done, keeps the lists of disks that may not
// be ejected or unmounted, and lets the application take disks the system
// cannot mount. Disk names may be short ("sdb1") or paths ("/dev/sdb1",
// "/dev/rsdb1").
#pragma once

#include "base/MacTypes.h"

#include <sys/types.h>

class UDiskArb {
public:
    // Answers whether the application takes the disk.
    using UnrecognizedDiskHandler = bool (*)(const char* disk, int diskType, const char* mountPoint,
                                             const char* content, const char* deviceType, bool writable,
                                             bool removable);

    static OSStatus UDiskArbInitialize();

    static OSStatus Mount(const char* disk);
    // flags 1 or 2: every mounted partition of the whole disk; 4: the one named.
    static OSStatus Unmount(const char* disk, int flags);
    static OSStatus Eject(const char* disk, int flags);
    static OSStatus UnmountAndEject(const char* disk, int flags);

    // The eject-lock list, kept by whole-disk name.
    static OSStatus LockDisk(const char* disk);
    static OSStatus UnlockDisk(const char* disk);
    static bool DiskIsLocked(const char* disk);
    // The unmount-lock list, kept by the name as given.
    static OSStatus MountLockDisk(const char* disk);
    static OSStatus MountUnlockDisk(const char* disk);
    static bool DiskIsMountLocked(const char* disk);

    static OSStatus InstallUnrecognizedDiskHandler(UnrecognizedDiskHandler handler);

    static bool DeviceExists(const char* disk);
    // out = ("/dev/" if dev) + ("r" if raw) + the disk's short name; out has
    // room for 64 bytes.
    static void ConvertDeviceName(const char* in, char* out, bool dev, bool raw);
    // The whole disk of a partition, keeping a "/dev/" prefix when in has one.
    static void GetDiskFromPartition(const char* in, char* out);
    // The mount point of the file system mounted from device (out: 1024
    // bytes); -1 when none is.
    static OSStatus GetMountPointFromPartition(const char* device, char* out);
    static void CloseDTDBConnection(const char* device);
    static void CloseAllDTDBOnDisk(const char* device);

    // Tests: forget the lists and the handler, as at start-up.
    static void ResetForTesting();

private:
    static OSStatus Request(const char* disk, int flags, UInt32 awaited, int kind);
    static OSStatus Arbitrate();
    static OSStatus InstallDiskArbCallbacks();

    static void DiskArbDiskAppeared2_callback(const char* disk, UInt32 flags, const char* mountPoint,
                                              const char* content, const char* deviceTreePath, UInt32 sequence);
    static void DiskArbUnmountPreNotification_callback(const char* disk, UInt32 reserved);
    static void DiskArbUnmountPostNotification_callback(const char* disk, int errorCode, pid_t dissenter);
    static void DiskArbEjectPreNotification_callback(const char* disk, UInt32 reserved);
    static void DiskArbEjectPostNotification_callback(const char* disk, int errorCode, pid_t dissenter);
    static void NotificationComplete_callback(int kind);
    static void DiskArbClientDisconnected_callback();
    static void DiskArbUnrecognizedDisk_callback(const char* disk, int diskType, const char* mountPoint,
                                                 const char* content, const char* deviceTreePath, int writable,
                                                 int removable);
    static void DiskArbWillClientReleaseDevice_callback(const char* device, int pid);
    static void DiskArbDeviceReservationStatus_callback(const char* device, int status, int pid);
};

// The disk arbitration service as its one client, this program, sees it.
// Requests are sent and return at once; what became of them arrives as
// messages on the service's port, which the client receives and hands to
// DiskArbHandleMsg, which calls the registered callbacks.
//
// Before the service unmounts or ejects on this program's behalf it sends a
// pre-notification for each disk concerned; the client answers each with an
// acknowledgement, 0 to agree and anything else to refuse. A refusal ends the
// request with fBsyErr in its post-notification. Other programs do not ask:
// the lock lists of a client guard only against its own requests.
//
// Disk names are short names such as "sr0", "sdb1", "loop3p2" (or, with the
// in-memory manager, whatever names the test gave its disks).
#pragma once

#include "base/MacTypes.h"

#include <cstddef>
#include <sys/types.h>

using DiskArbPort = UInt32;

// Receive results (as the platform's message layer reports them).
inline constexpr OSStatus kDiskArbReceiveTooLarge = 0x10004004;
inline constexpr OSStatus kDiskArbReceiveTimedOut = 0x10004003;
// Start failure: no volume manager answers (no udisks2 daemon and not root).
inline constexpr OSStatus kDiskArbNoService = -36;

// Notification kinds, also the kinds a notification-complete message carries.
enum : UInt32 {
    kDiskArbNotifyDiskAppeared = 1,
    kDiskArbNotifyUnmountPre = 2,
    kDiskArbNotifyUnmountPost = 4,
    kDiskArbNotifyEjectPre = 8,
    kDiskArbNotifyEjectPost = 16,
};

// Request flags.
enum : UInt32 {
    kDiskArbUnmountWholeDisk = 1,  // every mounted partition of the disk
    kDiskArbUnmountAllPartitions = 2,
    kDiskArbUnmountOne = 4,        // only the named partition
    kDiskArbEjectAfterUnmount = 8,
};

// Callback handler kinds for DiskArbAddCallbackHandler.
enum : int {
    kDA_WILL_CLIENT_RELEASE_DEVICE = 9,
    kDA_DEVICE_RESERVATION_STATUS = 10,
    kDA_DISK_UNRECOGNIZED = 11,
};

using DiskArbCallback_DiskAppeared2_t = void (*)(const char* disk, UInt32 flags, const char* mountPoint,
                                                 const char* ioContent, const char* deviceTreePath,
                                                 UInt32 sequenceNumber);
using DiskArbCallback_UnmountPreNotification_t = void (*)(const char* disk, UInt32 reserved);
using DiskArbCallback_UnmountPostNotification_t = void (*)(const char* disk, int errorCode, pid_t dissenter);
using DiskArbCallback_EjectPreNotification_t = void (*)(const char* disk, UInt32 reserved);
using DiskArbCallback_EjectPostNotification_t = void (*)(const char* disk, int errorCode, pid_t dissenter);
using DiskArbCallback_ClientDisconnectedNotification_t = void (*)();
using DiskArbCallback_NotificationComplete_t = void (*)(int messageType);
// Kind 11: a disk without a file system the system could mount (a blank or
// unreadable disc). The handler answers through
// DiskArbClientWillHandleUnrecognizedDisk.
using DiskArbCallback_UnrecognizedDisk_t = void (*)(const char* disk, int diskType, const char* mountPoint,
                                                    const char* ioContent, const char* deviceTreePath,
                                                    int isWritable, int isRemovable);
// Kind 9: another client wants a device this one holds.
using DiskArbCallback_WillClientReleaseDevice_t = void (*)(const char* device, int releaseToClientPid);
// Kind 10: what became of a reservation.
using DiskArbCallback_DeviceReservationStatus_t = void (*)(const char* device, int status, int pid);

OSStatus DiskArbInit();
// Starts the client and answers the service's port.
OSStatus DiskArbStart(DiskArbPort* port);
bool DiskArbIsActive();
OSStatus DiskArbUpdateClientFlags();
OSStatus DiskArbClientHandlesUnrecognizedDisks(int types, int priority);
OSStatus DiskArbClientWillHandleUnrecognizedDisk(const char* disk, int yesNo);
OSStatus DiskArbAddCallbackHandler(int kind, void (*handler)(), int overwrite);
OSStatus DiskArbRemoveCallbackHandler(int kind, void (*handler)());
OSStatus DiskArbIsDeviceReservedForClient(const char* device);
OSStatus DiskArbRetainClientReservationForDevice(const char* device);
OSStatus DiskArbReleaseClientReservationForDevice(const char* device);
OSStatus DiskArbClientRelinquishesReservation(const char* device, int pid, int yesNo);

void DiskArbRegisterCallback_DiskAppeared2(DiskArbCallback_DiskAppeared2_t callback);
void DiskArbRegisterCallback_UnmountPreNotification(DiskArbCallback_UnmountPreNotification_t callback);
void DiskArbRegisterCallback_UnmountPostNotification(DiskArbCallback_UnmountPostNotification_t callback);
void DiskArbRegisterCallback_EjectPreNotification(DiskArbCallback_EjectPreNotification_t callback);
void DiskArbRegisterCallback_EjectPostNotification(DiskArbCallback_EjectPostNotification_t callback);
void DiskArbRegisterCallback_ClientDisconnectedNotification(
    DiskArbCallback_ClientDisconnectedNotification_t callback);
void DiskArbRegisterCallback_NotificationComplete(DiskArbCallback_NotificationComplete_t callback);

// Requests. Each answers whether it was sent; the outcome arrives as messages.
OSStatus DiskArbRequestMount_auto(const char* disk);
OSStatus DiskArbRequestMountAndOwn_auto(const char* disk);
OSStatus DiskArbUnmountRequest_async_auto(const char* disk, UInt32 flags);
OSStatus DiskArbUnmountAndEjectRequest_async_auto(const char* disk, UInt32 flags);
OSStatus DiskArbEjectRequest_async_auto(const char* disk, UInt32 flags);
OSStatus DiskArbRefresh_auto();
OSStatus DiskArbUnmountPreNotifyAck_async_auto(const char* disk, int errorCode);
OSStatus DiskArbEjectPreNotifyAck_async_auto(const char* disk, int errorCode);

// Message transport. Receive copies the next message into buffer when it
// fits (size in, size out); when it does not, kDiskArbReceiveTooLarge and
// size gives what it needs. Without a message for timeoutMs (on the clock
// seam), kDiskArbReceiveTimedOut. port gives the port the message came on.
OSStatus DiskArbReceiveMessage(DiskArbPort* port, void* buffer, UInt32* size, UInt32 timeoutMs);
// Calls the callbacks the message is for; true when reply (at least 44 bytes)
// holds a reply to send back.
bool DiskArbHandleMsg(const void* message, void* reply);
OSStatus DiskArbSendReply(DiskArbPort port, const void* reply);

// Locks or unlocks the door of the drive that holds the disk, where the
// drive has one; 0 also where it has none.
OSStatus DiskArbLockDoor(const char* disk, bool lock);

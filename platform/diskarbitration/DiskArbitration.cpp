#include "diskarbitration/DiskArbitration.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "diskarbitration/DAAutoPlay.h"
#include "diskarbitration/DAMessages.h"
#include "diskarbitration/DAVolumeManager.h"
#include "diskarbitration/DiskNames.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

namespace {

constexpr DiskArbPort kServicePort = 0x4441;

// One request between its sending and its last notification.
struct Job {
    enum Kind { kUnmount, kEject } kind = kUnmount;
    std::string disk;
    std::string whole;
    std::vector<std::string> targets; // mounted disks to unmount
    int pendingAcks = 0;
    bool refused = false;
};

struct Callbacks {
    DiskArbCallback_DiskAppeared2_t appeared = nullptr;
    DiskArbCallback_UnmountPreNotification_t unmountPre = nullptr;
    DiskArbCallback_UnmountPostNotification_t unmountPost = nullptr;
    DiskArbCallback_EjectPreNotification_t ejectPre = nullptr;
    DiskArbCallback_EjectPostNotification_t ejectPost = nullptr;
    DiskArbCallback_ClientDisconnectedNotification_t disconnected = nullptr;
    DiskArbCallback_NotificationComplete_t complete = nullptr;
    DiskArbCallback_UnrecognizedDisk_t unrecognized = nullptr;
    DiskArbCallback_WillClientReleaseDevice_t willRelease = nullptr;
    DiskArbCallback_DeviceReservationStatus_t reservation = nullptr;
};

struct Service {
    std::mutex mutex;
    bool started = false;
    Callbacks callbacks;
    std::deque<std::vector<UInt8>> queue;
    std::optional<Job> job;
    std::string unrecognizedDisk;
    int unrecognizedAnswer = -1;
};

Service& TheService() {
    static Service service;
    return service;
}

void Post(DAMessage message) {
    message.port = kServicePort;
    Service& service = TheService();
    std::lock_guard lock(service.mutex);
    service.queue.push_back(DAEncodeMessage(message));
}

void PostNotice(UInt32 kind, const std::string& disk, SInt32 error = 0) {
    DAMessage message;
    message.kind = kind;
    message.value = error;
    message.strings = {disk};
    Post(message);
}

void PostComplete(UInt32 kind) {
    DAVolumeManager* manager = DACurrentVolumeManager();
    UInt32 idle = 0;
    if (manager && manager->Stalled(idle)) return;
    DAMessage message;
    message.kind = kDAMessageComplete;
    message.value = SInt32(kind);
    Post(message);
}

OSStatus UnmountTargets(DAVolumeManager& manager, const std::vector<std::string>& targets) {
    for (const std::string& target : targets)
        if (OSStatus status = manager.Unmount(target)) return status;
    return noErr;
}

void Finish(Job job) {
    DAVolumeManager* manager = DACurrentVolumeManager();
    OSStatus status = job.refused ? fBsyErr : manager ? UnmountTargets(*manager, job.targets) : kDiskArbNoService;
    PostNotice(kDAMessageUnmountPost, job.disk, status);
    PostComplete(kDiskArbNotifyUnmountPost);
    if (job.kind != Job::kEject) return;
    if (status == noErr) status = manager->Eject(job.whole);
    PostNotice(kDAMessageEjectPost, job.disk, status);
    PostComplete(kDiskArbNotifyEjectPost);
}

// Asks the client about each disk of the job, or finishes it at once when
// there is nothing to ask about.
void Begin(Job job) {
    job.pendingAcks = int(job.targets.size()) + (job.kind == Job::kEject ? 1 : 0);
    if (job.pendingAcks == 0) return Finish(std::move(job));
    for (const std::string& target : job.targets) PostNotice(kDAMessageUnmountPre, target);
    if (job.kind == Job::kEject) PostNotice(kDAMessageEjectPre, job.disk);
    std::lock_guard lock(TheService().mutex);
    TheService().job = std::move(job);
}

void Acknowledge(int error) {
    std::optional<Job> done;
    {
        Service& service = TheService();
        std::lock_guard lock(service.mutex);
        if (!service.job) return;
        if (error) service.job->refused = true;
        if (--service.job->pendingAcks > 0) return;
        done = std::move(service.job);
        service.job.reset();
    }
    Finish(std::move(*done));
}

// A client that stopped listening at a request's failure leaves the rest of
// its notices behind; the next request must not take them for its own.
void DropNoticesOfEarlierRequests() {
    Service& service = TheService();
    std::lock_guard lock(service.mutex);
    std::erase_if(service.queue, [](const std::vector<UInt8>& bytes) {
        DAMessage message;
        return !DADecodeMessage(bytes.data(), message) || message.kind != kDAMessageUnrecognized;
    });
    service.job.reset();
}

std::vector<std::string> MountedOf(DAVolumeManager& manager, const std::vector<std::string>& disks) {
    std::vector<std::string> mounted;
    for (const std::string& disk : disks)
        if (!manager.MountPoint(disk).empty()) mounted.push_back(disk);
    return mounted;
}

// The disk and every partition of its whole disk.
std::vector<std::string> WholeDiskFamily(DAVolumeManager& manager, const std::string& whole) {
    std::vector<std::string> family{whole};
    for (const std::string& part : manager.Partitions(whole))
        if (part != whole) family.push_back(part);
    return family;
}

OSStatus Request(const char* disk, Job::Kind kind, UInt32 flags) {
    DAVolumeManager* manager = DACurrentVolumeManager();
    if (!manager || !TheService().started) return kDiskArbNoService;
    Job job;
    job.kind = kind;
    job.disk = DiskShortName(disk ? disk : "");
    if (job.disk.empty() || !manager->Knows(job.disk)) return ioErr;
    DropNoticesOfEarlierRequests();
    if (!manager->WholeDisk(job.disk, job.whole)) job.whole = job.disk;
    bool wholeDisk = kind == Job::kEject || (flags & (kDiskArbUnmountWholeDisk | kDiskArbUnmountAllPartitions));
    job.targets = MountedOf(*manager, wholeDisk ? WholeDiskFamily(*manager, job.whole)
                                                : std::vector<std::string>{job.disk});
    Begin(std::move(job));
    return noErr;
}

} // namespace

// A program that died while the desktop's auto-play was suspended left its
// state file: the service's first start puts the desktop's choice back.
OSStatus DiskArbInit() {
    DARestoreSuspendedAutoPlay();
    return noErr;
}

OSStatus DiskArbStart(DiskArbPort* port) {
    if (!DACurrentVolumeManager()) return kDiskArbNoService;
    TheService().started = true;
    if (port) *port = kServicePort;
    return noErr;
}

bool DiskArbIsActive() {
    return TheService().started;
}

OSStatus DiskArbUpdateClientFlags() {
    return noErr;
}

OSStatus DiskArbClientHandlesUnrecognizedDisks(int, int) {
    return noErr;
}

OSStatus DiskArbClientWillHandleUnrecognizedDisk(const char* disk, int yesNo) {
    Service& service = TheService();
    std::lock_guard lock(service.mutex);
    service.unrecognizedDisk = disk ? disk : "";
    service.unrecognizedAnswer = yesNo;
    return noErr;
}

OSStatus DiskArbAddCallbackHandler(int kind, void (*handler)(), int overwrite) {
    Callbacks& callbacks = TheService().callbacks;
    auto set = [&](auto& slot) {
        if (!slot || overwrite) slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(handler);
        return noErr;
    };
    switch (kind) {
    case kDA_DISK_UNRECOGNIZED: return set(callbacks.unrecognized);
    case kDA_WILL_CLIENT_RELEASE_DEVICE: return set(callbacks.willRelease);
    case kDA_DEVICE_RESERVATION_STATUS: return set(callbacks.reservation);
    default: return paramErr;
    }
}

OSStatus DiskArbRemoveCallbackHandler(int kind, void (*)()) {
    Callbacks& callbacks = TheService().callbacks;
    switch (kind) {
    case kDA_DISK_UNRECOGNIZED: callbacks.unrecognized = nullptr; return noErr;
    case kDA_WILL_CLIENT_RELEASE_DEVICE: callbacks.willRelease = nullptr; return noErr;
    case kDA_DEVICE_RESERVATION_STATUS: callbacks.reservation = nullptr; return noErr;
    default: return paramErr;
    }
}

// Reservations of a device between clients: with one client there is no one
// to share with, so every reservation is granted.
OSStatus DiskArbIsDeviceReservedForClient(const char*) {
    return noErr;
}
OSStatus DiskArbRetainClientReservationForDevice(const char*) {
    return noErr;
}
OSStatus DiskArbReleaseClientReservationForDevice(const char*) {
    return noErr;
}
OSStatus DiskArbClientRelinquishesReservation(const char*, int, int) {
    return noErr;
}

void DiskArbRegisterCallback_DiskAppeared2(DiskArbCallback_DiskAppeared2_t callback) {
    TheService().callbacks.appeared = callback;
}
void DiskArbRegisterCallback_UnmountPreNotification(DiskArbCallback_UnmountPreNotification_t callback) {
    TheService().callbacks.unmountPre = callback;
}
void DiskArbRegisterCallback_UnmountPostNotification(DiskArbCallback_UnmountPostNotification_t callback) {
    TheService().callbacks.unmountPost = callback;
}
void DiskArbRegisterCallback_EjectPreNotification(DiskArbCallback_EjectPreNotification_t callback) {
    TheService().callbacks.ejectPre = callback;
}
void DiskArbRegisterCallback_EjectPostNotification(DiskArbCallback_EjectPostNotification_t callback) {
    TheService().callbacks.ejectPost = callback;
}
void DiskArbRegisterCallback_ClientDisconnectedNotification(
    DiskArbCallback_ClientDisconnectedNotification_t callback) {
    TheService().callbacks.disconnected = callback;
}
void DiskArbRegisterCallback_NotificationComplete(DiskArbCallback_NotificationComplete_t callback) {
    TheService().callbacks.complete = callback;
}

OSStatus DiskArbRequestMount_auto(const char* disk) {
    DAVolumeManager* manager = DACurrentVolumeManager();
    if (!manager || !TheService().started) return kDiskArbNoService;
    std::string name = DiskShortName(disk ? disk : "");
    if (name.empty() || !manager->Knows(name)) return ioErr;
    DropNoticesOfEarlierRequests();
    std::string mountPoint = manager->MountPoint(name);
    if (mountPoint.empty() && manager->Mount(name, mountPoint) != noErr) mountPoint.clear();
    DAMessage message;
    message.kind = kDAMessageDiskAppeared;
    message.strings = {name, mountPoint, "", ""};
    Post(message);
    PostComplete(kDiskArbNotifyDiskAppeared);
    return noErr;
}

OSStatus DiskArbRequestMountAndOwn_auto(const char* disk) {
    return DiskArbRequestMount_auto(disk);
}

OSStatus DiskArbUnmountRequest_async_auto(const char* disk, UInt32 flags) {
    return Request(disk, Job::kUnmount, flags);
}

OSStatus DiskArbUnmountAndEjectRequest_async_auto(const char* disk, UInt32 flags) {
    return Request(disk, Job::kEject, flags);
}

OSStatus DiskArbEjectRequest_async_auto(const char* disk, UInt32 flags) {
    return Request(disk, Job::kEject, flags);
}

OSStatus DiskArbRefresh_auto() {
    return noErr;
}

OSStatus DiskArbUnmountPreNotifyAck_async_auto(const char*, int errorCode) {
    Acknowledge(errorCode);
    return noErr;
}

OSStatus DiskArbEjectPreNotifyAck_async_auto(const char*, int errorCode) {
    Acknowledge(errorCode);
    return noErr;
}

OSStatus DiskArbReceiveMessage(DiskArbPort* port, void* buffer, UInt32* size, UInt32 timeoutMs) {
    Service& service = TheService();
    {
        std::lock_guard lock(service.mutex);
        if (!service.queue.empty()) {
            const std::vector<UInt8>& next = service.queue.front();
            if (next.size() > *size) {
                *size = UInt32(next.size());
                return kDiskArbReceiveTooLarge;
            }
            std::memcpy(buffer, next.data(), next.size());
            *size = UInt32(next.size());
            if (port) *port = kServicePort;
            service.queue.pop_front();
            return noErr;
        }
    }
    DAVolumeManager* manager = DACurrentVolumeManager();
    UInt32 idleMs = 0;
    if (manager && manager->Stalled(idleMs) && idleMs && idleMs <= timeoutMs) {
        CurrentClock().Sleep(std::int64_t(idleMs) * 1000000);
        DAMessage idle;
        idle.kind = kDAMessageIdle;
        Post(idle);
        return DiskArbReceiveMessage(port, buffer, size, timeoutMs);
    }
    CurrentClock().Sleep(std::int64_t(timeoutMs) * 1000000);
    return kDiskArbReceiveTimedOut;
}

bool DiskArbHandleMsg(const void* raw, void* reply) {
    DAMessage message;
    if (!DADecodeMessage(raw, message)) return false;
    if (reply) std::memset(reply, 0, kDAReplySize);
    const Callbacks& callbacks = TheService().callbacks;
    auto text = [&](size_t index) { return index < message.strings.size() ? message.strings[index].c_str() : ""; };
    switch (message.kind) {
    case kDAMessageDiskAppeared:
        if (callbacks.appeared) callbacks.appeared(text(0), 0, text(1), text(2), text(3), 0);
        break;
    case kDAMessageUnmountPre:
        if (callbacks.unmountPre)
            callbacks.unmountPre(text(0), 0);
        else
            Acknowledge(0);
        break;
    case kDAMessageUnmountPost:
        if (callbacks.unmountPost) callbacks.unmountPost(text(0), message.value, 0);
        break;
    case kDAMessageEjectPre:
        if (callbacks.ejectPre)
            callbacks.ejectPre(text(0), 0);
        else
            Acknowledge(0);
        break;
    case kDAMessageEjectPost:
        if (callbacks.ejectPost) callbacks.ejectPost(text(0), message.value, 0);
        break;
    case kDAMessageComplete:
        if (callbacks.complete) callbacks.complete(message.value);
        break;
    case kDAMessageUnrecognized:
        if (callbacks.unrecognized)
            callbacks.unrecognized(text(0), 0, text(1), text(2), text(3), message.value & 1, message.value & 2);
        else
            DiskArbClientWillHandleUnrecognizedDisk(text(0), 0);
        break;
    case kDAMessageDisconnected:
        if (callbacks.disconnected) callbacks.disconnected();
        break;
    default: break;
    }
    return false;
}

OSStatus DiskArbSendReply(DiskArbPort, const void*) {
    return noErr;
}

OSStatus DiskArbLockDoor(const char* disk, bool lock) {
    DAVolumeManager* manager = DACurrentVolumeManager();
    if (!manager) return kDiskArbNoService;
    std::string name = DiskShortName(disk ? disk : ""), whole;
    if (name.empty() || !manager->Knows(name)) return ioErr;
    if (!manager->WholeDisk(name, whole)) whole = name;
    return manager->LockDoor(whole, lock);
}

void DATestingPostUnrecognizedDisk(const std::string& disk, bool writable, bool removable) {
    DAPostUnrecognizedDisk(disk, writable, removable);
}

void DAPostUnrecognizedDisk(const std::string& disk, bool writable, bool removable) {
    DAMessage message;
    message.kind = kDAMessageUnrecognized;
    message.value = (writable ? 1 : 0) | (removable ? 2 : 0);
    message.strings = {disk, "", "", ""};
    Post(message);
}

int DATestingUnrecognizedAnswer(const std::string& disk) {
    Service& service = TheService();
    std::lock_guard lock(service.mutex);
    return service.unrecognizedDisk == disk ? service.unrecognizedAnswer : -1;
}

void DATestingReset() {
    Service& service = TheService();
    std::lock_guard lock(service.mutex);
    service.queue.clear();
    service.job.reset();
    service.unrecognizedDisk.clear();
    service.unrecognizedAnswer = -1;
}

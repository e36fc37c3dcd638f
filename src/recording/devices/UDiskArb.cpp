/*
 * Turns callback-driven disk arbitration into blocking calls: a request is sent, and the caller
 * waits until the matching notifications have come or an error or time limit ends the wait.
 * Request names the disk, connects on first use, resets the request state and sends; Arbitrate
 * then handles messages while the callbacks record progress in the one shared Client.
 * Notifications that ask permission are answered from the two lock lists, whichever disk they
 * concern. The mutex guards the lists but not the request state, so requests must not overlap,
 * even from different threads.
 */
#include "src/recording/devices/UDiskArb.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "diskarbitration/DiskArbitration.h"
#include "diskarbitration/DiskNames.h"
#include "src/foundation/system/UEjectKey.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t kNameSize = 64;
constexpr UInt32 kReceiveWaitMs = 10000;
// Ten seconds at sixty ticks a second. Arbitrate checks this limit only after handling a message,
// so a receive begun just before it can still wait its own full time.
constexpr UInt32 kRequestTicks = 600;

enum { kMount, kUnmount, kEject };

// One request at a time; the callbacks it sets off fill in what happened.
struct RequestState {
    std::string disk;
    // The awaited and seen members are bit masks. A callback for the request's disk sets its bit
    // in seenNotify, and NotificationComplete_callback later repeats it in seenComplete; Arbitrate
    // needs both.
    UInt32 awaitedNotify = 0;
    UInt32 awaitedComplete = 0;
    UInt32 seenNotify = 0;
    UInt32 seenComplete = 0;
    OSStatus error = 0;
};

struct Client {
    bool loaded = false;
    bool callbacksInstalled = false;
    DiskArbPort port = 0;
    RequestState request;
    std::vector<UInt8> sendBuffer;
    std::vector<UInt8> receiveBuffer;
    std::vector<std::string> ejectLocks;
    std::vector<std::string> unmountLocks;
    UDiskArb::UnrecognizedDiskHandler handler = nullptr;
};

Client& TheClient() {
    static Client client;
    return client;
}

// The lists are also asked from the threads that read and write discs.
std::mutex& ListMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string ShortName(const char* disk) {
    char out[kNameSize + 8];
    UDiskArb::ConvertDeviceName(disk, out, false, false);
    return out;
}

std::string WholeDisk(const char* disk) {
    char out[kNameSize + 8];
    UDiskArb::GetDiskFromPartition(ShortName(disk).c_str(), out);
    return out;
}

// Both sides are short names, so a notification for "/dev/sdb1" matches a request made for "sdb1".
bool IsRequestDisk(const char* disk) {
    return disk && ShortName(disk) == TheClient().request.disk;
}

// Takes no lock itself: its callers already hold ListMutex, which must not be locked twice by one
// thread.
bool Listed(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

OSStatus AddTo(std::vector<std::string>& list, const std::string& name) {
    std::lock_guard lock(ListMutex());
    // A name is kept once however often it is added, so a single unlock undoes several locks.
    if (!Listed(list, name)) list.push_back(name);
    return noErr;
}

OSStatus RemoveFrom(std::vector<std::string>& list, const std::string& name) {
    std::lock_guard lock(ListMutex());
    auto it = std::find(list.begin(), list.end(), name);
    if (it == list.end()) return paramErr;
    list.erase(it);
    return noErr;
}

// The mounted file systems as (source, mount point).
std::vector<std::pair<std::string, std::string>> MountTable() {
    std::vector<std::pair<std::string, std::string>> table;
    std::ifstream in("/proc/self/mounts");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string source, point;
        if (fields >> source >> point) table.emplace_back(source, point);
    }
    return table;
}

} // namespace

void UDiskArb::ConvertDeviceName(const char* in, char* out, bool dev, bool raw) {
    std::string name = DiskShortName(in ? in : "");
    std::string result = std::string(dev ? "/dev/" : "") + (raw ? "r" : "") + name;
    result.resize(std::min(result.size(), kNameSize - 1));
    std::memcpy(out, result.c_str(), result.size() + 1);
}

void UDiskArb::GetDiskFromPartition(const char* in, char* out) {
    std::string given = in ? in : "";
    std::string name = DiskShortName(given), whole;
    DiskWholeDiskName(name, whole);
    if (whole.empty()) whole = name;
    // Whatever precedes the short name is kept: "/dev/sdb1" has nine characters and "sdb1" four,
    // so "/dev/" remains and goes before "sdb". If the given text does not end in the short name,
    // the next line drops the prefix.
    std::string prefix = given.substr(0, given.size() - std::min(given.size(), name.size()));
    if (given.size() < name.size() || given.compare(prefix.size(), std::string::npos, name) != 0) prefix.clear();
    std::string result = prefix + whole;
    result.resize(std::min(result.size(), kNameSize - 1));
    std::memcpy(out, result.c_str(), result.size() + 1);
}

bool UDiskArb::DeviceExists(const char* disk) {
    return disk && DiskExists(DiskShortName(disk));
}

OSStatus UDiskArb::GetMountPointFromPartition(const char* device, char* out) {
    std::string name = DiskShortName(device ? device : "");
    std::string path = DiskDevicePath(name);
    struct stat wanted {};
    // Comparing device numbers as well as names finds a file system mounted through another path
    // to the same block device, such as a symbolic link.
    bool haveNode = ::stat(path.c_str(), &wanted) == 0 && S_ISBLK(wanted.st_mode);
    for (const auto& [source, point] : MountTable()) {
        struct stat node {};
        bool same = source == path || (haveNode && ::stat(source.c_str(), &node) == 0 &&
                                       S_ISBLK(node.st_mode) && node.st_rdev == wanted.st_rdev);
        // A mount point that would not fit in 1024 bytes with its terminating zero is passed over,
        // and the search goes on.
        if (!same || point.size() >= 1024) continue;
        std::memcpy(out, point.c_str(), point.size() + 1);
        return noErr;
    }
    if (out) out[0] = 0;
    return -1;
}

// Nothing here keeps a volume's desktop database open between calls, so a
// volume has nothing to let go of before it is unmounted.
void UDiskArb::CloseDTDBConnection(const char* device) {
    char point[1024];
    GetMountPointFromPartition(device, point);
}

void UDiskArb::CloseAllDTDBOnDisk(const char* device) {
    std::string whole = DiskDevicePath(WholeDisk(device));
    for (const auto& [source, point] : MountTable())
        if (source.rfind(whole, 0) == 0) CloseDTDBConnection(source.c_str());
}

OSStatus UDiskArb::UDiskArbInitialize() {
    Client& client = TheClient();
    if (client.loaded) return noErr;
    if (OSStatus status = DiskArbInit()) return status;
    OSStatus status = InstallDiskArbCallbacks();
    // Set only once the callbacks are installed too, so a failed start is tried again by the next
    // request.
    if (status == noErr) client.loaded = true;
    UEjectKey::WasEjectKeyPressed();
    return status;
}

OSStatus UDiskArb::InstallDiskArbCallbacks() {
    Client& client = TheClient();
    if (client.callbacksInstalled) return noErr;
    if (OSStatus status = DiskArbStart(&client.port)) return status;
    DiskArbRegisterCallback_DiskAppeared2(DiskArbDiskAppeared2_callback);
    DiskArbRegisterCallback_UnmountPreNotification(DiskArbUnmountPreNotification_callback);
    DiskArbRegisterCallback_UnmountPostNotification(DiskArbUnmountPostNotification_callback);
    DiskArbRegisterCallback_EjectPreNotification(DiskArbEjectPreNotification_callback);
    DiskArbRegisterCallback_EjectPostNotification(DiskArbEjectPostNotification_callback);
    DiskArbRegisterCallback_ClientDisconnectedNotification(DiskArbClientDisconnected_callback);
    DiskArbRegisterCallback_NotificationComplete(NotificationComplete_callback);
    DiskArbClientHandlesUnrecognizedDisks(0x3C0F, 1000);
    // The cast hides the parameter list from the compiler, so each handler's signature has to be
    // kept in step by hand with what its message type delivers.
    DiskArbAddCallbackHandler(kDA_DISK_UNRECOGNIZED, reinterpret_cast<void (*)()>(DiskArbUnrecognizedDisk_callback),
                              1);
    DiskArbAddCallbackHandler(kDA_WILL_CLIENT_RELEASE_DEVICE,
                              reinterpret_cast<void (*)()>(DiskArbWillClientReleaseDevice_callback), 1);
    DiskArbAddCallbackHandler(kDA_DEVICE_RESERVATION_STATUS,
                              reinterpret_cast<void (*)()>(DiskArbDeviceReservationStatus_callback), 1);
    DiskArbUpdateClientFlags();
    client.callbacksInstalled = true;
    return noErr;
}

OSStatus UDiskArb::Mount(const char* disk) {
    return Request(disk, 0, kDiskArbNotifyDiskAppeared, kMount);
}

OSStatus UDiskArb::Unmount(const char* disk, int flags) {
    return Request(disk, flags, kDiskArbNotifyUnmountPost, kUnmount);
}

// Does the same as UnmountAndEject: the kEject kind sends the combined request, so no separate
// Unmount is needed first.
OSStatus UDiskArb::Eject(const char* disk, int flags) {
    return Request(disk, flags, kDiskArbNotifyEjectPost, kEject);
}

OSStatus UDiskArb::UnmountAndEject(const char* disk, int flags) {
    return Request(disk, flags, kDiskArbNotifyEjectPost, kEject);
}

OSStatus UDiskArb::Request(const char* disk, int flags, UInt32 awaited, int kind) {
    std::string name = ShortName(disk);
    // A mount request goes out even if no such disk is found; the other kinds fail at once with
    // ioErr.
    if (kind != kMount && !DeviceExists(name.c_str())) return ioErr;
    Client& client = TheClient();
    client.request.disk = name;
    if (OSStatus status = UDiskArbInitialize()) return status;
    if (kind == kUnmount && (flags & 3))
        CloseAllDTDBOnDisk(name.c_str());
    else if (kind == kUnmount)
        CloseDTDBConnection(name.c_str());
    else if (kind == kEject)
        CloseAllDTDBOnDisk(name.c_str());
    // Reset after initialization and before sending, so nothing left from an earlier request can
    // count as the answer to this one.
    client.request.awaitedNotify = client.request.awaitedComplete = awaited;
    client.request.seenNotify = client.request.seenComplete = 0;
    client.request.error = 0;
    // A mount ignores flags, an unmount passes them on, and an eject adds 0x0A, so 1 is sent as
    // 0x0B.
    OSStatus sent = kind == kMount     ? DiskArbRequestMount_auto(name.c_str())
                    : kind == kUnmount ? DiskArbUnmountRequest_async_auto(name.c_str(), UInt32(flags))
                                       : DiskArbUnmountAndEjectRequest_async_auto(name.c_str(), UInt32(flags) | 0x0A);
    if (sent) return sent;
    return Arbitrate();
}

OSStatus UDiskArb::Arbitrate() {
    Client& client = TheClient();
    if (!client.loaded || !client.callbacksInstalled) return paramErr;
    if (client.sendBuffer.empty()) client.sendBuffer.resize(44);
    if (client.receiveBuffer.empty()) client.receiveBuffer.resize(32);
    RequestState& request = client.request;
    UInt32 start = TickCount();
    for (;;) {
        // Tested before each receive, so a request whose last notification was just handled
        // returns without waiting for another message.
        if ((request.seenNotify & request.awaitedNotify) && (request.seenComplete & request.awaitedComplete))
            return noErr;
        DiskArbPort from = 0;
        UInt32 size = UInt32(client.receiveBuffer.size());
        OSStatus received = DiskArbReceiveMessage(&from, client.receiveBuffer.data(), &size, kReceiveWaitMs);
        // The needed size is taken from size. The buffer grows to that plus 8, keeps its new size
        // for later messages, and the receive is repeated once.
        if (received == kDiskArbReceiveTooLarge) {
            client.receiveBuffer.resize(size + 8);
            size = UInt32(client.receiveBuffer.size());
            received = DiskArbReceiveMessage(&from, client.receiveBuffer.data(), &size, kReceiveWaitMs);
        }
        if (received) return request.error ? request.error : received;
        // The port is read from client each time, since the disconnect callback may have replaced
        // it. A message from any other port ends the wait with ioErr.
        if (from != client.port) return ioErr;
        if (DiskArbHandleMsg(client.receiveBuffer.data(), client.sendBuffer.data()))
            DiskArbSendReply(client.port, client.sendBuffer.data());
        // An error ends the wait at once, without the completion notice that a success needs.
        if (request.error) return request.error;
        if (TickCount() - start >= kRequestTicks) return ioErr;
    }
}

void UDiskArb::DiskArbDiskAppeared2_callback(const char* disk, UInt32, const char* mountPoint, const char*,
                                             const char*, UInt32) {
    if (!IsRequestDisk(disk)) return;
    RequestState& request = TheClient().request;
    // While a mount is awaited, a disk that appears without a mount point has not been mounted, so
    // the request fails.
    if ((request.awaitedNotify & kDiskArbNotifyDiskAppeared) && (!mountPoint || !*mountPoint)) request.error = ioErr;
    request.seenNotify |= kDiskArbNotifyDiskAppeared;
}

void UDiskArb::DiskArbUnmountPreNotification_callback(const char* disk, UInt32) {
    // Every disk gets an answer, 128 if locked and 0 if not, whether or not it is the request's
    // disk. The list is searched for the exact text of disk, so a lock set as "/dev/sdb1" does not
    // cover a notification for "sdb1".
    DiskArbUnmountPreNotifyAck_async_auto(disk, DiskIsMountLocked(disk) ? 128 : 0);
    if (IsRequestDisk(disk)) TheClient().request.seenNotify |= kDiskArbNotifyUnmountPre;
}

void UDiskArb::DiskArbUnmountPostNotification_callback(const char* disk, int errorCode, pid_t) {
    if (!IsRequestDisk(disk)) return;
    // When this arrives during an eject, a failed unmount ends that request too, while a success
    // only sets a bit it does not await, and the wait for the eject goes on.
    TheClient().request.error = errorCode;
    TheClient().request.seenNotify |= kDiskArbNotifyUnmountPost;
}

void UDiskArb::DiskArbEjectPreNotification_callback(const char* disk, UInt32) {
    // Eject locks go by whole disk, so a lock set on "sdb1" also bars the eject of "sdb".
    DiskArbEjectPreNotifyAck_async_auto(disk, DiskIsLocked(disk) ? 128 : 0);
    if (IsRequestDisk(disk)) TheClient().request.seenNotify |= kDiskArbNotifyEjectPre;
}

void UDiskArb::DiskArbEjectPostNotification_callback(const char* disk, int errorCode, pid_t) {
    if (!IsRequestDisk(disk)) return;
    TheClient().request.error = errorCode;
    TheClient().request.seenNotify |= kDiskArbNotifyEjectPost;
}

void UDiskArb::NotificationComplete_callback(int kind) {
    RequestState& request = TheClient().request;
    // Counts only if every bit of kind has already been seen for the request's disk. A completion
    // that comes before the request's own notification is ignored.
    if ((request.seenNotify & UInt32(kind)) == UInt32(kind)) request.seenComplete |= UInt32(kind);
}

void UDiskArb::DiskArbClientDisconnected_callback() {
    // Connects again and stores the new port, with which Arbitrate compares the sender of each
    // message.
    DiskArbStart(&TheClient().port);
}

void UDiskArb::DiskArbUnrecognizedDisk_callback(const char* disk, int diskType, const char* mountPoint,
                                                const char* content, const char* deviceTreePath, int writable,
                                                int removable) {
    UnrecognizedDiskHandler handler = TheClient().handler;
    // Without a handler the answer is 0, the same as when the handler declines, so a reply goes
    // out in either case.
    bool takes = handler && handler(disk, diskType, mountPoint, content, deviceTreePath, writable, removable);
    DiskArbClientWillHandleUnrecognizedDisk(disk, takes ? 1 : 0);
}

void UDiskArb::DiskArbWillClientReleaseDevice_callback(const char* device, int pid) {
    // Gives the same answer, 1, for every device and process; the lock lists are not consulted.
    DiskArbClientRelinquishesReservation(device, pid, 1);
}

void UDiskArb::DiskArbDeviceReservationStatus_callback(const char*, int, int) {}

OSStatus UDiskArb::LockDisk(const char* disk) {
    return AddTo(TheClient().ejectLocks, WholeDisk(disk));
}

OSStatus UDiskArb::UnlockDisk(const char* disk) {
    return RemoveFrom(TheClient().ejectLocks, WholeDisk(disk));
}

bool UDiskArb::DiskIsLocked(const char* disk) {
    std::lock_guard lock(ListMutex());
    return Listed(TheClient().ejectLocks, WholeDisk(disk));
}

OSStatus UDiskArb::MountLockDisk(const char* disk) {
    return AddTo(TheClient().unmountLocks, disk ? disk : "");
}

OSStatus UDiskArb::MountUnlockDisk(const char* disk) {
    return RemoveFrom(TheClient().unmountLocks, disk ? disk : "");
}

bool UDiskArb::DiskIsMountLocked(const char* disk) {
    std::lock_guard lock(ListMutex());
    return Listed(TheClient().unmountLocks, disk ? disk : "");
}

OSStatus UDiskArb::InstallUnrecognizedDiskHandler(UnrecognizedDiskHandler handler) {
    OSStatus status = UDiskArbInitialize();
    // Stored even if initialization failed, so the handler is in place once a later request
    // connects.
    TheClient().handler = handler;
    return status;
}

void UDiskArb::ResetForTesting() {
    std::lock_guard lock(ListMutex());
    // The connection state is left alone, so a client that was loaded stays loaded and does not
    // register its callbacks again.
    TheClient().ejectLocks.clear();
    TheClient().unmountLocks.clear();
    TheClient().handler = nullptr;
}

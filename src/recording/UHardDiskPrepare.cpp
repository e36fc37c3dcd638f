// Before and after a disk is written as a raw device: the user's consent,
// the disk's volumes, and the system's hold on the disk.
#include "src/recording/UHardDisk.h"

#include "diskarbitration/DASystemUse.h"
#include "diskarbitration/DAVolumeManager.h"
#include "diskarbitration/DiskNames.h"
#include "iokit/BlockStorage.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/devices/UDiskArb.h"
#include "src/recording/devices/XDeviceSupport.h"

#include <algorithm>

namespace {

constexpr short kUnmountAlert = 534;
constexpr short kOverwriteAlert = 532;
// Nobody at the screen means nobody agreed: writing over a disk needs the
// user's own click, so an alert that is refused answers Cancel.
constexpr short kCancelItem = 2;
constexpr short kFirmwareStrings = 224;
constexpr short kCannotUnmountItem = 18;
constexpr short kHardDiskMessages = 253;
constexpr short kSystemDiskItem = 7;
constexpr short kSilent = 1;
constexpr UInt8 kCDROMDevice = 5;
constexpr int kOnePartition = 4;
constexpr int kWholeDisk = 1;

// The partition is the system's name, which unmounting needs; the name is the label shown to the
// user.
struct Volume {
    std::string partition;
    std::string name;
};

// The disk's mounted volumes, the whole disk's own first, partitions in order.
std::vector<Volume> MountedVolumes(const std::string& disk) {
    std::vector<Volume> volumes;
    if (disk.empty()) return volumes;
    // The whole disk is asked about too, as a file system can lie directly on it without
    // partitions.
    std::vector<std::string> names{disk};
    std::vector<std::string> partitions;
    if (DiskListPartitions(disk, partitions)) names.insert(names.end(), partitions.begin(), partitions.end());
    for (const std::string& name : names) {
        std::string point = DANamingManager()->MountPoint(name);
        if (point.empty()) continue;
        // A mount point "/media/BACKUP" is shown as "BACKUP". The root is kept as "/", since
        // cutting after its last slash would leave nothing.
        std::string label = point == "/" ? point : point.substr(point.rfind('/') + 1);
        volumes.push_back({name, label});
        if (int(volumes.size()) == UHardDisk::kMaxVolumes) break;
    }
    return volumes;
}

TCFString Counted(const unsigned char* text) { return TCFString(text); }

} // namespace

// A registry name such as "sdb1" is brought back to its disk, "sdb". If that lookup fails the
// registry's name is returned as it is.
std::string UHardDisk::WholeDiskName(DeviceRef device) {
    io_service_t service = XDeviceSupport::GetObject(device);
    std::string name;
    if (service) IORegistryEntryGetStringProperty(service, kIOBSDNameKey, name);
    IOObjectRelease(service);
    std::string whole;
    return !name.empty() && DiskWholeDiskName(name, whole) ? whole : name;
}

// An empty result means nothing is mounted, and ConfirmAndUnmount then skips its first question.
std::string MakeVolumeList(const std::string& disk) {
    std::string list;
    for (const Volume& volume : MountedVolumes(disk))
        list += (list.empty() ? "" : ", ") + volume.name;
    return list;
}

// Returns normally only when no use of the disk is found. PrepareToWrite does not call this, so
// the check is its caller's to make.
void UHardDisk::RefuseSystemDisk(DeviceRef device, const std::vector<std::string>& paths) {
    std::string file;
    DASystemUse use = DiskSystemUse(WholeDiskName(device), paths, &file);
    if (use == DASystemUse::kNone) return;
    // The uses not named here are shown by the path that DiskSystemUse put in file.
    std::string what = use == DASystemUse::kRoot      ? "the system's root volume"
                       : use == DASystemUse::kProgram ? "this program"
                       : use == DASystemUse::kSwap    ? "the system's swap space"
                                                      : file;
    UMessenger::ParamText(TCFString(what.c_str()), TCFString(), TCFString(), TCFString());
    UMessenger::PostMessage(kHardDiskMessages, kSystemDiskItem);
    LException::Throw(kSilent);
}

void UHardDisk::UnmountAllVolumes(const std::string& disk) {
    std::vector<Volume> volumes = MountedVolumes(disk);
    // Reversed, the later partitions go first and a volume on the whole disk goes last.
    std::reverse(volumes.begin(), volumes.end());
    for (const Volume& volume : volumes) {
        // The first volume that will not unmount ends the work with a message and a throw; those
        // unmounted before it stay unmounted.
        if (UDiskArb::Unmount(volume.partition.c_str(), kOnePartition) == 0) continue;
        UMessenger::ParamText(TCFString(), TCFString(volume.name.c_str()), TCFString(), TCFString());
        UMessenger::PostMessage(kFirmwareStrings, kCannotUnmountItem);
        LException::Throw(kSilent);
    }
}

// Asks up to two questions: whether mounted volumes may be unmounted, then, for each disk, whether
// it may be overwritten. Any answer but item 1 throws the silent code, so returning means consent.
void UHardDisk::ConfirmAndUnmount(DeviceRef device, bool& prepared) {
    std::string disk = WholeDiskName(device);
    std::string volumes = MakeVolumeList(disk);
    if (!volumes.empty()) {
        UMessenger::ParamText(TCFString(volumes.c_str()), TCFString(), TCFString(), TCFString());
        if (UMessenger::PresentAlert(kUnmountAlert, kCancelItem) != 1) LException::Throw(kSilent);
        UnmountAllVolumes(disk);
        // Set before the second question, so that a caller whose user refuses there still learns
        // that the volumes are gone.
        prepared = true;
    }
    unsigned char identification[256] = {};
    unsigned char bus[256] = {};
    UDevices::GetDeviceIdentString(device, identification);
    UDevices::MakeIDString(device, bus, true);
    UMessenger::ParamText(Counted(identification), Counted(bus), TCFString(), TCFString());
    if (UMessenger::PresentAlert(kOverwriteAlert, kCancelItem) != 1) LException::Throw(kSilent);
}

// prepared goes back by reference because a refusal leaves by exception. It stays false if the
// first question is refused, and is true after a normal return even when there was nothing to
// unmount.
void UHardDisk::PrepareToWrite(DeviceRef device, bool& prepared) {
    prepared = false;
    ConfirmAndUnmount(device, prepared);
    Sleep(device, true);
    prepared = true;
}

// Never returns false: a refusal arrives as the exception from ConfirmAndUnmount.
bool UHardDisk::WarnBeforeWritingDVDRAM(DeviceRef device) {
    bool prepared = false;
    ConfirmAndUnmount(device, prepared);
    return true;
}

void UHardDisk::DoneWriting(DeviceRef device, bool eject) {
    // The cached blocks are dropped before the eject, while the disk is still in place.
    Sleep(device, false);
    if (eject) EjectAllDrives(device, WholeDiskName(device));
}

void UHardDisk::Sleep(DeviceRef device, unsigned char sleep) {
    if (!sleep) DiskForgetCachedBlocks(WholeDiskName(device));
}

// A disk the system knows goes through disk arbitration; a drive only this
// program reaches is told to eject its medium itself.
void UHardDisk::EjectAllDrives(DeviceRef device, const std::string& disk) {
    if (!disk.empty()) {
        UDiskArb::UnmountAndEject(disk.c_str(), kWholeDisk);
        return;
    }
    tDeviceInfo info;
    info.reference = device;
    // Gives up only when the call failed and the type is negative too; a failed call that still
    // filled in a type goes on to the next test.
    if (UDevices::GetDeviceInfo(info) != 0 && info.peripheralType < 0) return;
    if (info.peripheralType != kCDROMDevice || !info.removable) return;
    // START STOP UNIT with the load/eject bit set and the start bit clear, which asks the drive to
    // eject.
    unsigned char cdb[6] = {0x1B, 0, 0, 0, 0x02, 0};
    UDevices::SendCmd(device, cdb, sizeof cdb, 0, 0);
}

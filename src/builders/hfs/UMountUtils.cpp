/*
 * Links volumes to disk arbitration locks: a volume reference is turned into its partition's
 * device name, and the locks on that name are read and set as status bits. The scope classes build
 * on this by saving the status, setting their own and putting the old one back.
 */
#include "src/builders/hfs/UMountUtils.h"

#include "files/Files.h"
#include "src/builders/hfs/CMacVolume.h"
#include "src/recording/devices/UDiskArb.h"

#include <cctype>
#include <cstring>

OSErr UMountUtils::GetPartitionIDForVolume(short volume, char* id) {
    if (!id) return paramErr;
    id[0] = 0;
    HParamBlockRec pb{};
    GetVolParmsInfoBuffer parms{};
    pb.ioParam.ioVRefNum = volume;
    pb.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parms);
    pb.ioParam.ioReqCount = sizeof parms;
    if (OSErr err = PBHGetVolParmsSync(&pb)) return err;
    if (!parms.vMDeviceID) return paramErr;
    const char* name = static_cast<const char*>(parms.vMDeviceID);
    // 63 bytes and the terminating zero just fill the caller's 64.
    if (std::strlen(name) > 63) return kNameConversionErr;
    std::strcpy(id, name);
    return noErr;
}

void UMountUtils::GetWholeDiskFromPartitionID(const char* id, char* disk) {
    size_t length = std::strlen(id);
    if (length > 63) length = 63;
    size_t cut = length;
    // The digit test passes over the "s" inside "disk": "disk1s2" is cut at index 5, while "sdb2"
    // has no such place and stays whole.
    for (size_t i = 0; i + 1 < length; ++i)
        if (id[i] == 's' && std::isdigit(static_cast<unsigned char>(id[i + 1]))) {
            cut = i;
            break;
        }
    std::memcpy(disk, id, cut);
    disk[cut] = 0;
}

OSErr UMountUtils::GetVolumeStatus(short volume, short& status) {
    status = 0;
    if (volume >= 0) return paramErr;
    char id[64];
    if (OSErr err = GetPartitionIDForVolume(volume, id)) return err;
    status = GetDiskStatus(id);
    return noErr;
}

OSErr UMountUtils::SetVolumeStatus(short volume, short status) {
    if (volume >= 0) return paramErr;
    char id[64];
    if (OSErr err = GetPartitionIDForVolume(volume, id)) return err;
    return SetDiskStatus(id, status);
}

short UMountUtils::GetDiskStatus(const char* partition) {
    short status = 0;
    if (UDiskArb::DiskIsLocked(partition)) status |= kEjectLocked;
    if (UDiskArb::DiskIsMountLocked(partition)) status |= kUnmountLocked;
    return status;
}

// Unlocking what is not locked is no error.
OSErr UMountUtils::SetDiskStatus(const char* partition, short status) {
    // Only bits that differ from the present state cause a call. Going from 1 to 2 unlocks
    // ejection, then locks against unmounting.
    const short now = GetDiskStatus(partition);
    OSStatus err = noErr;
    if ((status & kEjectLocked) && !(now & kEjectLocked)) err = UDiskArb::LockDisk(partition);
    if (!(status & kEjectLocked) && (now & kEjectLocked)) err = UDiskArb::UnlockDisk(partition);
    // A failure here leaves the unmount lock untouched; a later failure does not undo the ejection
    // change.
    if (err) return OSErr(err);
    if ((status & kUnmountLocked) && !(now & kUnmountLocked)) err = UDiskArb::MountLockDisk(partition);
    if (!(status & kUnmountLocked) && (now & kUnmountLocked)) err = UDiskArb::MountUnlockDisk(partition);
    return OSErr(err);
}

StVolumeRetainer::StVolumeRetainer(short volume) : StVolumeRetainer(volume, UMountUtils::kBothLocked) {}

StVolumeRetainer::StVolumeRetainer(short volume, short status) : fVolume(volume) {
    // Without a saved status there is nothing to restore, so no lock is taken and the destructor
    // does nothing.
    if (UMountUtils::GetVolumeStatus(volume, fStatus) != noErr) return;
    fRetained = UMountUtils::SetVolumeStatus(volume, status) == noErr;
}

StVolumeRetainer::~StVolumeRetainer() {
    // Restores the status as read, so a lock that was there before survives. Nested scopes on one
    // volume must therefore end in reverse order.
    if (fRetained) UMountUtils::SetVolumeStatus(fVolume, fStatus);
}

StUnmountCDOnX::~StUnmountCDOnX() {
    // A null volume is allowed, and one that is still mounted is left alone.
    if (fVolume && !fVolume->IsMounted()) fVolume->Mount(false);
}

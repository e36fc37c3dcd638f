#include "src/builders/hfs/UMountUtils.h"

#include "files/Files.h"
#include "src/builders/hfs/CMacVolume.h"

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
    if (std::strlen(name) > 63) return kNameConversionErr;
    std::strcpy(id, name);
    return noErr;
}

void UMountUtils::GetWholeDiskFromPartitionID(const char* id, char* disk) {
    size_t length = std::strlen(id);
    if (length > 63) length = 63;
    size_t cut = length;
    for (size_t i = 0; i + 1 < length; ++i)
        if (id[i] == 's' && std::isdigit(static_cast<unsigned char>(id[i + 1]))) {
            cut = i;
            break;
        }
    std::memcpy(disk, id, cut);
    disk[cut] = 0;
}

// No disk is locked until the drive layer locks them.
OSErr UMountUtils::GetVolumeStatus(short volume, short& status) {
    status = 0;
    return volume < 0 ? noErr : paramErr;
}

OSErr UMountUtils::SetVolumeStatus(short, short) {
    return paramErr;
}

StVolumeRetainer::StVolumeRetainer(short volume) : StVolumeRetainer(volume, UMountUtils::kBothLocked) {}

StVolumeRetainer::StVolumeRetainer(short volume, short status) : fVolume(volume) {
    if (UMountUtils::GetVolumeStatus(volume, fStatus) != noErr) return;
    fRetained = UMountUtils::SetVolumeStatus(volume, status) == noErr;
}

StVolumeRetainer::~StVolumeRetainer() {
    if (fRetained) UMountUtils::SetVolumeStatus(fVolume, fStatus);
}

StUnmountCDOnX::~StUnmountCDOnX() {
    if (fVolume && !fVolume->IsMounted()) fVolume->Mount(false);
}

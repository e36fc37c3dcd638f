#include "src/recording/devices/DriveVolumes.h"

#include "files/Files.h"
#include "iokit/BlockStorage.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/devices/UXDriver.h"

#include <string>

namespace {

// The system's name of the medium in the drive; empty when the drive has no
// driver of the system (an emulated recorder) or no medium.
std::string MediumName(DeviceRef device) {
    io_object_t driver = UDevices::GetDeviceDriverObject(device);
    if (!driver) return {};
    io_object_t medium = UXDriver::SearchFor(driver, kIOMediaClass, kIORegistryIterateRecursively);
    IOObjectRelease(driver);
    if (!medium) return {};
    std::string name;
    IORegistryEntryGetStringProperty(medium, kIOBSDNameKey, name);
    IOObjectRelease(medium);
    return name;
}

bool VolumeIsOnMedium(FSVolumeRefNum volume, const std::string& medium) {
    GetVolParmsInfoBuffer parms{};
    HParamBlockRec block{};
    block.ioParam.ioVRefNum = volume;
    block.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parms);
    block.ioParam.ioReqCount = sizeof parms;
    if (PBHGetVolParmsSync(&block) != noErr || !parms.vMDeviceID) return false;
    // A partition of the medium counts as the medium.
    return std::string(static_cast<const char*>(parms.vMDeviceID)).starts_with(medium);
}

} // namespace

bool DriveHasMountedVolumes(CRecorder* recorder) {
    std::string medium = MediumName(recorder->GetDeviceRef());
    if (medium.empty()) return false;
    for (ItemCount index = 1;; ++index) {
        FSVolumeRefNum volume = kFSInvalidVolumeRefNum;
        if (FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, &volume, kFSVolInfoNone, nullptr, nullptr, nullptr) != noErr)
            return false;
        if (VolumeIsOnMedium(volume, medium)) return true;
    }
}

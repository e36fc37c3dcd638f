/*
 * Finds the source drive behind a recorder's device through a temporary TDriver and unmounts its
 * volumes or ejects its idle drives; a device without a driver counts no volumes and no drives, so
 * both calls then do nothing.
 */
#include "src/recording/devices/KavorDriverCalls.h"

#include "src/foundation/core/Fail.h"
#include "src/recording/devices/TDrive.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UDiskArb.h"

namespace {

constexpr long kDrivesToEject = 30;

TDriver SourceDriverOf(DeviceRef device) {
    TDriver driver;
    driver.GetDeviceDriver(device);
    return driver;
}

} // namespace

bool KavorDriverUnmount(DeviceRef device) {
    TDriver driver = SourceDriverOf(device);
    // Tells "nothing was mounted" from an unmount that was tried, whose own result is returned
    // below.
    if (driver.CountDriverVolumes() == 0) return false;
    return driver.UnmountAll();
}

void KavorDriverEjectUnmountedDrives(DeviceRef device) {
    TDriver driver = SourceDriverOf(device);
    TDrive drives[kDrivesToEject];
    long count = driver.GetDriverDrives(drives, kDrivesToEject);
    for (long i = 0; i < count; ++i)
        if (drives[i].GetVolumeInDrive() == 0) drives[i].Eject();
}

void UDriverLib::UDriverLibInitialize() {
    // The order of the list is the order of start-up, with the disk arbitration step last.
    for (OSStatus (*step)() : {UMachInitialize, UBSDInitialize, UIOKitInitialize, UDiskArb::UDiskArbInitialize})
        FailOSErr(step());
}

/*
 * Ties a hold on the device to the lifetime of an object: the constructor takes it, the destructor
 * gives it back, and a refusal leaves by exception.
 */
#include "src/app/document/StAcquireDeviceWithMessage.h"

#include "src/foundation/core/LException.h"
#include "src/framework/core/CError.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/DriveVolumes.h"
#include "src/recording/devices/UDevices.h"

StAcquireDeviceWithMessage::StAcquireDeviceWithMessage(DeviceRef device) : fDevice(device) {
    if (UDevices::AcquireDevice(fDevice, false) != 0) Refuse();
    unsigned char ident[256] = {};
    if (UDevices::GetDeviceIdentString(fDevice, ident) != 0 || (gRecorder && DriveHasMountedVolumes(gRecorder))) {
        // The destructor does not run when a constructor throws, so the hold must be released
        // before Refuse.
        UDevices::ReleaseDevice(fDevice, false);
        Refuse();
    }
}

StAcquireDeviceWithMessage::~StAcquireDeviceWithMessage() { UDevices::ReleaseDevice(fDevice, false); }

void StAcquireDeviceWithMessage::Refuse() {
    if (gError) gError->PostAlert(kMessageList, kMessageItem);
    LException::Throw(1);
}

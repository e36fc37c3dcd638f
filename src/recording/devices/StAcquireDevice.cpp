/*
 * Acquires in the constructor and releases in the destructor with the same flag, so the release
 * matches the kind of hold. If the constructor throws, the destructor does not run and nothing is
 * released.
 */
#include "src/recording/devices/StAcquireDevice.h"

#include "src/foundation/core/LException.h"
#include "src/recording/devices/UDevices.h"

StAcquireDevice::StAcquireDevice(DeviceRef device, bool exclusive) : fDevice(device), fExclusive(exclusive) {
    OSErr status = UDevices::AcquireDevice(device, exclusive);
    if (status != 0) LException::Throw(status);
}

StAcquireDevice::~StAcquireDevice() {
    UDevices::ReleaseDevice(fDevice, fExclusive);
}

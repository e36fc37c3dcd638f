// Holds a device, shared or exclusive, for the length of a scope.
#pragma once

#include "src/recording/devices/DeviceTypes.h"

class StAcquireDevice {
public:
    // Throws LException with the code when the device cannot be had.
    StAcquireDevice(DeviceRef device, bool exclusive);
    ~StAcquireDevice();
    StAcquireDevice(const StAcquireDevice&) = delete;
    StAcquireDevice& operator=(const StAcquireDevice&) = delete;

private:
    DeviceRef fDevice;
    bool fExclusive;
};

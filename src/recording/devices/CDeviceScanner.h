// The receiver of a bus scan: told before and after each device is looked at,
// and given the inquiry data of each device found.
#pragma once

#include "src/recording/devices/DeviceTypes.h"

class CDeviceScanner {
public:
    virtual ~CDeviceScanner() = default;
    virtual void ScanningDeviceRef(DeviceRef) {}
    virtual void DoneScanningDeviceRef(DeviceRef) {}
    virtual void FoundDevice(DeviceRef device, tDeviceInquiryData& inquiry) = 0;
};

// The scanner that fills the device list: every device found is listed.
#pragma once

#include "src/recording/devices/CDeviceScanner.h"

class CDefaultDeviceScanner : public CDeviceScanner {
public:
    void FoundDevice(DeviceRef device, tDeviceInquiryData& inquiry) override;
};

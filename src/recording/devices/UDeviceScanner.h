// Runs the device layer's bus scan with a scanner as the receiver.
#pragma once

#include "src/recording/devices/DeviceTypes.h"

class CDeviceScanner;

class UDeviceScanner {
public:
    static void Scan(CDeviceScanner& scanner, UDevScanModes mode);
};

// The device layer's callbacks; refCon is the scanner.
unsigned char FoundDeviceProc(DeviceRef device, tDeviceInquiryData* inquiry, void* refCon);
void ScanDeviceProc(DeviceRef device, bool starting, void* refCon);

/*
 * Bridges the device layer's plain callbacks to a CDeviceScanner object, which travels through the
 * scan as refCon. For each device the scanner hears that scanning starts, then of the device if it
 * answered the inquiry, then that scanning is done.
 */
#include "src/recording/devices/UDeviceScanner.h"

#include "src/recording/devices/CDeviceScanner.h"
#include "src/recording/devices/UDevices.h"

unsigned char FoundDeviceProc(DeviceRef device, tDeviceInquiryData* inquiry, void* refCon) {
    static_cast<CDeviceScanner*>(refCon)->FoundDevice(device, *inquiry);
    return 0;
}

void ScanDeviceProc(DeviceRef device, bool starting, void* refCon) {
    CDeviceScanner* scanner = static_cast<CDeviceScanner*>(refCon);
    if (starting)
        scanner->ScanningDeviceRef(device);
    else
        scanner->DoneScanningDeviceRef(device);
}

void UDeviceScanner::Scan(CDeviceScanner& scanner, UDevScanModes mode) {
    // Must come first: ScanAllBuses returns without visiting a device while the layer is not set
    // up.
    UDevices::Init(0, 0);
    UDevices::ScanAllBuses(&FoundDeviceProc, &scanner, &ScanDeviceProc, mode);
}

/*
 * Puts a new CDeviceInfo into the device list for each device reported, without filtering.
 */
#include "src/recording/devices/CDefaultDeviceScanner.h"

#include "src/recording/devices/CDeviceInfo.h"
#include "src/recording/devices/UDeviceList.h"

void CDefaultDeviceScanner::FoundDevice(DeviceRef device, tDeviceInquiryData& inquiry) {
    UDeviceList::AddDevice(new CDeviceInfo(device, inquiry));
}

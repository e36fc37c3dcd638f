/*
 * Registers each reported device with UDeviceList, wrapped in a new CDeviceInfo.
 */
#include "CDefaultDeviceScanner.h"

#include "CDeviceInfo.h"
#include "UDeviceList.h"

void CDefaultDeviceScanner::FoundDevice(DeviceRef device, tDeviceInquiryData& inquiry) {
    UDeviceList::AddDevice(new CDeviceInfo(device, inquiry));
}

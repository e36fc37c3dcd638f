/*
 * Turns inquiry data into length-prefixed strings once, at construction; the display name is
 * derived again on every call.
 */
#include "src/recording/devices/CDeviceInfo.h"

#include "src/recording/devices/UDevices.h"

#include <cstring>

CDeviceInfo::CDeviceInfo(DeviceRef device, const tDeviceInquiryData& inquiry) : fDevice(device) {
    UDevices::ExtractDeviceIdentString(inquiry, fIdentification);
    // The length byte; the text is inquiry bytes 32 to 35.
    fRevision[0] = 4;
    std::memcpy(fRevision + 1, inquiry.bytes + 32, 4);
    fPeripheral = inquiry.bytes[0];
}

void CDeviceInfo::Name(unsigned char* out) const { UDevices::DeviceNameFromDeviceID(fIdentification, out); }

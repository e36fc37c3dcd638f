// One device a bus scan found: its reference and what its inquiry data says
// of it (identification text, revision and peripheral byte).
#pragma once

#include "src/recording/devices/DeviceTypes.h"

class CDeviceInfo {
public:
    CDeviceInfo(DeviceRef device, const tDeviceInquiryData& inquiry);
    virtual ~CDeviceInfo() = default;

    virtual OSErr Update() { return 0; }

    DeviceRef Device() const { return fDevice; }
    // Length-prefixed: vendor and product without trailing blanks, at most
    // 31 characters.
    const unsigned char* Identification() const { return fIdentification; }
    // Length-prefixed, the four revision characters.
    const unsigned char* Revision() const { return fRevision; }
    UInt8 Peripheral() const { return fPeripheral; }

    // The display name made from the identification text.
    void Name(unsigned char* out) const;

private:
    DeviceRef fDevice;
    unsigned char fIdentification[32] = {};
    unsigned char fRevision[5] = {};
    UInt8 fPeripheral = 0;
};

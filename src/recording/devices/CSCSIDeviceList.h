// The devices the last bus scan found, shared by every list: up to 100
// references, and how many there are. A later list starts from them and
// re-reads them without scanning the buses again.
#pragma once

#include "src/recording/devices/CDeviceScanner.h"

class CSCSIDeviceList : public CDeviceScanner {
public:
    static constexpr short kMaxDevices = 100;

    CSCSIDeviceList();
    ~CSCSIDeviceList() override = default;

    void FoundDevice(DeviceRef device, tDeviceInquiryData& inquiry) override;

    // With no known devices a rescan; otherwise the known devices again.
    virtual void UpdateDevices();
    virtual void RescanDevices();
    virtual void FoundDeviceRef(DeviceRef) {}
    virtual void DeletedAllDeviceRefs() {}
    virtual void DeleteAllDeviceRefs();

    static short GetNumDevices() { return cNumDevices; }
    // 1-based.
    static void GetNthDeviceRef(DeviceRef* device, short n);
    static OSErr GetNthDiskInfo(tDeviceInfo* info, short n);

private:
    static DeviceRef* cIdents;
    static short cNumDevices;
};

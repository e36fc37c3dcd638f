// The devices the buses offer, as an array the device selection list shows:
// one record per device with what the device layer reads of it, its bus and
// whether it is in use. Changes to the records are announced to the array's
// dependents; while a device is looked at, reason 9000 carries its reference.
#pragma once

#include "src/foundation/collections/CArray.h"
#include "src/recording/devices/CSCSIDeviceList.h"

#include <string>

struct tSCSIDeviceInfo {
    tDeviceInfo info;
    unsigned char bus[256];
    Boolean busy;
};

class CSCSIDeviceProvider : public CArray, public CSCSIDeviceList {
public:
    static constexpr ChangeReason kScanningDevice = 9000;
    static constexpr short kStrings = 9000;
    static constexpr short kPromptItem = 3;
    static constexpr short kNoMediumItem = 4;
    static constexpr long kCheckTicks = 60;

    explicit CSCSIDeviceProvider(bool checkBusy);

    virtual void Rescan() { RescanDevices(); }
    virtual void Update() { UpdateDevices(); }
    // 1-based: ready, with blocks; in use (with check busy on).
    virtual bool GetNthReady(long index);
    virtual bool NthItemIsBusy(long index);
    // The name, the bus, and the capacity or the no-medium text.
    virtual void GetItemStrings(long index, unsigned char* name, unsigned char* second, unsigned char* third);
    virtual void GetPrompt(unsigned char* prompt);
    // The index of the device, 0 when it is not listed.
    virtual long FindData(void* device);
    // Follows each device's readiness and use; asks to be called again in 60 ticks.
    virtual void PeriodicCheck(long* sleep);

    void FoundDeviceRef(DeviceRef device) override;
    void DeletedAllDeviceRefs() override;
    void ScanningDeviceRef(DeviceRef device) override;

    static bool SCSIDeviceIsBusy(DeviceRef device);
    tSCSIDeviceInfo Item(long index);

private:
    bool fCheckBusy;
};

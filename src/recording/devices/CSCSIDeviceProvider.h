// The devices the buses offer, as an array the device selection list shows:
// one record per device with what the device layer reads of it, its bus and
// whether it is in use. Changes to the records are announced to the array's
// dependents; while a device is looked at, reason 9000 carries its reference.
#pragma once

#include "src/recording/devices/CDeviceProvider.h"
#include "src/recording/devices/CSCSIDeviceList.h"

#include <string>

struct tSCSIDeviceInfo {
    tDeviceInfo info;
    unsigned char bus[256];
    Boolean busy;
};

class CSCSIDeviceProvider : public CDeviceProvider, public CSCSIDeviceList {
public:
    static constexpr ChangeReason kScanningDevice = 9000;
    static constexpr short kPromptItem = 3;
    static constexpr short kNoMediumItem = 4;
    static constexpr long kCheckTicks = 60;

    explicit CSCSIDeviceProvider(bool checkBusy);

    void Rescan() override { RescanDevices(); }
    void Update() override { UpdateDevices(); }
    // Ready, with blocks; in use (with check busy on).
    bool GetNthReady(long index) override;
    bool NthItemIsBusy(long index) override;
    // The name, the bus, and the capacity or the no-medium text.
    void GetItemStrings(long index, unsigned char* name, unsigned char* second, unsigned char* third) override;
    void GetPrompt(unsigned char* prompt) override;
    // The index of the device, 0 when it is not listed.
    long FindData(void* device) override;
    // Follows each device's readiness and use; asks to be called again in 60 ticks.
    void PeriodicCheck(long* sleep) override;
    // The devices of the last scan are shared by every list.
    bool KnowsDevices() override { return GetNumDevices() > 0; }

    void FoundDeviceRef(DeviceRef device) override;
    void DeletedAllDeviceRefs() override;
    void ScanningDeviceRef(DeviceRef device) override;

    static bool SCSIDeviceIsBusy(DeviceRef device);
    tSCSIDeviceInfo Item(long index);

private:
    bool fCheckBusy;
};

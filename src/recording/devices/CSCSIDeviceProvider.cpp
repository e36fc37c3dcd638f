/*
 * Mirrors the shared device table as array records that hold each device's details, bus text and
 * busy flag. The base list's scan or update first clears the records, then calls FoundDeviceRef
 * for each device, which adds one. The dialog's questions are answered from those records;
 * PeriodicCheck asks the hardware again and refreshes them.
 */
#include "src/recording/devices/CSCSIDeviceProvider.h"

#include "src/foundation/text/UFormatting.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/UHardDisk.h"
#include "src/recording/devices/UDevices.h"

#include <cstring>

namespace {
constexpr short kArrayBlock = 8;

// The first byte is the length, so one more byte than that is copied.
void CopyCounted(unsigned char* out, const unsigned char* counted) { std::memcpy(out, counted, size_t(counted[0]) + 1); }
} // namespace

CSCSIDeviceProvider::CSCSIDeviceProvider(bool checkBusy)
    : CDeviceProvider(sizeof(tSCSIDeviceInfo), kArrayBlock), fCheckBusy(checkBusy) {}

tSCSIDeviceInfo CSCSIDeviceProvider::Item(long index) {
    tSCSIDeviceInfo item{};
    GetArrayItem(&item, index);
    return item;
}

bool CSCSIDeviceProvider::GetNthReady(long index) {
    tSCSIDeviceInfo item = Item(index);
    return item.info.ready && item.info.blockCount != 0;
}

bool CSCSIDeviceProvider::NthItemIsBusy(long index) {
    if (!fCheckBusy) return false;
    tSCSIDeviceInfo item = Item(index);
    return item.info.ready && item.busy;
}

void CSCSIDeviceProvider::GetItemStrings(long index, unsigned char* name, unsigned char* second,
                                         unsigned char* third) {
    tSCSIDeviceInfo item = Item(index);
    CopyCounted(name, item.info.displayName);
    CopyCounted(second, item.bus);
    // The size is computed in 64 bits: 10,000,000 blocks of 512 bytes make 5,120,000,000, too
    // large for 32.
    if (item.info.ready)
        BytesToSmartMBString(Int64(SInt64(item.info.blockCount) * SInt64(item.info.blockSize)), false).PString(third, 255);
    else
        TCFString(kStrings, kNoMediumItem).PString(third, 255);
}

void CSCSIDeviceProvider::GetPrompt(unsigned char* prompt) { TCFString(kStrings, kPromptItem).PString(prompt, 255); }

// The argument has to point to a DeviceRef, which is read before the search.
long CSCSIDeviceProvider::FindData(void* device) {
    DeviceRef wanted = *static_cast<DeviceRef*>(device);
    for (long i = 1; i <= GetNumItems(); ++i)
        if (UDevices::SameDevice(Item(i).info.reference, wanted)) return i;
    return 0;
}

// A device counts as in use when its whole-disk name yields at least one volume.
bool CSCSIDeviceProvider::SCSIDeviceIsBusy(DeviceRef device) {
    return !MakeVolumeList(UHardDisk::WholeDiskName(device)).empty();
}

void CSCSIDeviceProvider::FoundDeviceRef(DeviceRef) {
    tSCSIDeviceInfo item{};
    // The table count is already raised for this device, so it serves as its index.
    GetNthDiskInfo(&item.info, GetNumDevices());
    UDevices::MakeIDString(item.info.reference, item.bus, true);
    if (fCheckBusy && item.info.ready) item.busy = SCSIDeviceIsBusy(item.info.reference);
    Add(&item);
}

void CSCSIDeviceProvider::DeletedAllDeviceRefs() {
    for (long i = GetNumItems(); i >= 1; --i)
        DeleteItem(i);
}

// Dependents get the address of the parameter, valid only during the broadcast.
void CSCSIDeviceProvider::ScanningDeviceRef(DeviceRef device) { BroadcastChange(kScanningDevice, &device); }

void CSCSIDeviceProvider::PeriodicCheck(long* sleep) {
    *sleep = kCheckTicks;
    for (long i = 1; i <= GetNumItems(); ++i) {
        tSCSIDeviceInfo item = Item(i);
        bool ready = UDevices::TestUnitReady(item.info.reference) == 0;
        bool changed = false;
        if (ready != bool(item.info.ready)) {
            // Filled from a blank record, so no capacity of a removed medium is carried over.
            tDeviceInfo fresh;
            fresh.reference = item.info.reference;
            UDevices::GetDeviceInfo(fresh);
            item.info = fresh;
            changed = true;
        }
        bool busy = fCheckBusy && SCSIDeviceIsBusy(item.info.reference);
        if (fCheckBusy && busy != bool(item.busy)) {
            item.busy = busy;
            changed = true;
        }
        // Unchanged records are left alone, so dependents hear nothing about them.
        if (changed) SetArrayItem(&item, i);
    }
}

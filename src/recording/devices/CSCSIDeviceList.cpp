/*
 * Keeps the shared table of device references and reports its contents to derived lists through
 * the hooks. A scan empties the table and adds each device found; an update walks the old entries
 * again. cNumDevices is raised before each FoundDeviceRef call, so an override can treat the
 * current count as the new device's index.
 */
#include "src/recording/devices/CSCSIDeviceList.h"

#include "src/foundation/core/LException.h"
#include "src/recording/devices/UDeviceScanner.h"
#include "src/recording/devices/UDevices.h"

#include <new>

DeviceRef* CSCSIDeviceList::cIdents = nullptr;
short CSCSIDeviceList::cNumDevices = 0;

namespace {
constexpr short kMemoryError = -108;
} // namespace

CSCSIDeviceList::CSCSIDeviceList() {
    if (cIdents) return;
    cIdents = new (std::nothrow) DeviceRef[kMaxDevices]();
    if (!cIdents) LException::Throw(kMemoryError);
}

void CSCSIDeviceList::FoundDevice(DeviceRef device, tDeviceInquiryData&) {
    // Devices past the hundredth are dropped without a hook call.
    if (cNumDevices >= kMaxDevices) return;
    cIdents[cNumDevices++] = device;
    FoundDeviceRef(device);
}

void CSCSIDeviceList::RescanDevices() {
    DeleteAllDeviceRefs();
    UDeviceScanner::Scan(*this, kScanAllDevices);
}

void CSCSIDeviceList::DeleteAllDeviceRefs() {
    cNumDevices = 0;
    DeletedAllDeviceRefs();
}

void CSCSIDeviceList::UpdateDevices() {
    if (cNumDevices == 0) {
        RescanDevices();
        return;
    }
    short known = cNumDevices;
    // Only the count is cleared; the references stay in cIdents and are read back below.
    DeleteAllDeviceRefs();
    for (short i = 0; i < known; ++i) {
        DeviceRef device = cIdents[i];
        cNumDevices = short(i + 1);
        ScanningDeviceRef(device);
        FoundDeviceRef(device);
    }
}

void CSCSIDeviceList::GetNthDeviceRef(DeviceRef* device, short n) {
    *device = n >= 1 && n <= cNumDevices ? cIdents[n - 1] : UDevices::SafeInvalidDeviceRef();
}

OSErr CSCSIDeviceList::GetNthDiskInfo(tDeviceInfo* info, short n) {
    *info = tDeviceInfo();
    GetNthDeviceRef(&info->reference, n);
    return UDevices::GetDeviceInfo(*info);
}

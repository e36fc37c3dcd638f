#include "src/recording/devices/XDriver.h"

#include "src/recording/devices/UDevices.h"

XDriver::XDriver(io_object_t registryObject) : fRegistryObject(registryObject) {
    IOObjectRetain(fRegistryObject);
}

XDriver::~XDriver() {
    IOObjectRelease(fRegistryObject);
}

void XDriver::Retain() {
    fReferences.fetch_add(1, std::memory_order_relaxed);
}

void XDriver::Release() {
    if (fReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool XDriver::IsDeviceDriver(DeviceRef* device) const {
    return fRegistryObject && UDevices::IsDeviceDriverObject(fRegistryObject, device);
}

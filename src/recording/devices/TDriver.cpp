#include "src/recording/devices/TDriver.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/devices/XDriver.h"

TDriver::TDriver(const TDriver& other) {
    Hold(other.fDriver);
}

TDriver& TDriver::operator=(const TDriver& other) {
    Hold(other.fDriver);
    return *this;
}

TDriver::~TDriver() {
    Hold(nullptr);
}

// Takes the new reference before letting go of the old one, so that
// assigning a handle to itself keeps its driver.
void TDriver::Hold(XDriver* driver) {
    if (driver) driver->Retain();
    if (fDriver) fDriver->Release();
    fDriver = driver;
}

bool TDriver::operator==(const TDriver& other) const {
    if (fDriver == other.fDriver) return true;
    io_object_t mine = fDriver ? fDriver->RegistryObject() : nullptr;
    io_object_t theirs = other.fDriver ? other.fDriver->RegistryObject() : nullptr;
    if (!mine || !theirs) return !mine && !theirs;
    return IOObjectIsEqualTo(mine, theirs);
}

bool TDriver::IsEmpty() const {
    return *this == TDriver();
}

void TDriver::GetDeviceDriver(const DeviceRef& device) {
    io_object_t object = UDevices::GetDeviceDriverObject(device);
    Hold(object ? new XDriver(object) : nullptr);
    IOObjectRelease(object);
}

bool TDriver::IsDeviceDriver(DeviceRef* device) const {
    return fDriver && fDriver->IsDeviceDriver(device);
}
